/*
 * Binds the DesktopCalls interface to the running system. SystemCalls forwards each override
 * unchanged to a free function of the desktop layer: program runner, GSettings, session D-Bus,
 * root picture and screen sizes. SystemDesktopCalls hands out one shared instance of it.
 */
#include "platform/desktop/DBusCall.h"
#include "platform/desktop/DesktopCalls.h"
#include "platform/desktop/GSettingsAccess.h"
#include "platform/desktop/ProgramRunner.h"
#include "platform/desktop/RootPicture.h"
#include "platform/desktop/ScreenPicture.h"

namespace velvane {

namespace {

class SystemCalls final : public DesktopCalls {
public:
    int RunProgram(const String& program, const std::vector<String>& args, String* output) override
    {
        // Qualified with velvane:: because the bare name would find this member itself and
        // recurse; the same holds for the two screen-size overrides.
        return velvane::RunProgram(program, args, output);
    }
    bool HasGSettingKey(const String& schema, const String& key) override { return GSettingsHasKey(schema, key); }
    bool SetGSetting(const String& schema, const String& key, const String& value) override
    {
        return GSettingsSetString(schema, key, value);
    }
    bool CallDBus(const String& service, const String& path, const String& interface, const String& method,
                  const std::vector<String>& args) override
    {
        return CallSessionBus(service, path, interface, method, args);
    }
    std::uint32_t SetRootPicture(const String& display, const QImage& picture) override
    {
        return SetRootWindowPicture(display, picture);
    }
    QSize RootWindowSize(const String& display) override { return velvane::RootWindowSize(display); }
    QSize PrimaryScreenSize() override { return velvane::PrimaryScreenSize(); }
};

} // namespace

DesktopCalls& SystemDesktopCalls()
{
    // A function-local static is built on the first call and kept until program exit. Every caller
    // gets the same object, and it outlives any backend holding a reference to it.
    static SystemCalls calls;
    return calls;
}

} // namespace velvane
