/*
 * Forwards the wallpaper calls to the desktop code, each with the desktop environment read from
 * the process and the desktop calls in use; those calls can be swapped through SetDesktopCalls,
 * and the system's serve when none are installed.
 */
#include "platform/win/WinUser.h"

#include "platform/desktop/ScreenPicture.h"
#include "platform/desktop/Wallpaper.h"
#include "platform/win/WinError.h"

#include <atomic>

namespace velvane {

namespace {

std::atomic<DesktopCalls*> installedCalls{nullptr};

DesktopCalls& CallsInUse()
{
    DesktopCalls* calls = installedCalls.load();
    // With nothing installed, or after SetDesktopCalls(nullptr), the system's calls serve again.
    return calls ? *calls : SystemDesktopCalls();
}

} // namespace

void SetDesktopCalls(DesktopCalls* calls) { installedCalls = calls; }

TPixelsHandOver SetDesktopWallpaperPicture(const QImage& picture)
{
    return SetDesktopWallpaperPixels(picture, DesktopEnvironment::FromProcess(), CallsInUse());
}

bool DesktopWallpaperTakesPixels() { return WallpaperTakesPixels(DesktopEnvironment::FromProcess(), CallsInUse()); }

QSize DesktopWallpaperSize() { return WallpaperScreenSize(DesktopEnvironment::FromProcess(), CallsInUse()); }

BOOL SystemParametersInfoA(UINT action, UINT /*param*/, void* pvParam, UINT /*winIni*/)
{
    // Desktops keep the wallpaper themselves, so the ini flags need nothing more.
    if (action != SPI_SETDESKWALLPAPER || !pvParam) {
        // Only SPI_SETDESKWALLPAPER with a non-null path is accepted; any other action fails here.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SetDesktopWallpaper(static_cast<const char*>(pvParam), DesktopEnvironment::FromProcess(), CallsInUse())
               ? TRUE
               : FALSE;
}

} // namespace velvane
