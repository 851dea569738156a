// A window holding the library's controls (buttons, edge controls, a tray
// icon, their menus and lists) read from any bytes: a read error or a window
// whose every control answers, never a crash. What reads is written, and
// that reads again into a new window to the same bytes.

#include "components/ComponentLibrary.h"
#include "components/controls/VELButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace velvane;

namespace {

std::string Stored(TComponent* root)
{
    TMemoryStream s;
    WriteComponentToStream(s, root);
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

void Read(const std::string& bytes, TComponent* root)
{
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    s.SetPosition(0);
    ReadComponentFromStream(s, root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made once and never freed, as Qt wants it.
    static TComponentLibrary* const library = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new TApplication(argc, argv);
        return new TComponentLibrary;
    }();
    (void)library;

    TForm window(nullptr);
    try {
        Read(std::string(reinterpret_cast<const char*>(data), size), &window);
    } catch (const EReadError&) {
        // Every damaged form is a read error, and nothing else escapes.
    }
    for (int i = 0; i < window.ComponentCount(); ++i) {
        FUZZ_CHECK(window.Components(i) != nullptr);
        if (auto* button = dynamic_cast<TVELButton*>(window.Components(i))) (void)button->GetDrawText();
    }
    const std::string form = Stored(&window);
    TForm again(nullptr);
    Read(form, &again);
    FUZZ_CHECK(again.ComponentCount() == window.ComponentCount());
    FUZZ_CHECK(Stored(&again) == form);
    return 0;
}
