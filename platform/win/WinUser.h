#pragma once
// SystemParametersInfoA, for the one action the programs use: setting the
// desktop wallpaper.

#include "platform/win/WinTypes.h"

#include "platform/desktop/Wallpaper.h"

#include <QImage>
#include <QSize>

namespace velvane {

constexpr UINT SPI_SETDESKWALLPAPER = 20;
constexpr UINT SPIF_UPDATEINIFILE = 1;
constexpr UINT SPIF_SENDWININICHANGE = 2;

// For SPI_SETDESKWALLPAPER pvParam is the const char* path of a BMP file.
// Other actions fail with ERROR_INVALID_PARAMETER. Failure returns FALSE
// with the last error set.
BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni);

// The size in pixels of the screen the desktop's wallpaper fills: a picture
// of this size is shown unscaled and uncropped. Empty when it cannot be told.
QSize DesktopWallpaperSize();
// The desktop shows the pixels it is given, scaled by us to fill the screen
// (the X root window), rather than a file it shows as its own settings say.
bool DesktopWallpaperTakesPixels();

// The same action with the picture itself, for a desktop that shows pixels
// and keeps no path (see SetDesktopWallpaperPixels).
TPixelsHandOver SetDesktopWallpaperPicture(const QImage& picture);

// Replaces the calls the desktop backends make (not owned); nullptr returns
// to the real ones. Tests record with it what a wallpaper change would do.
void SetDesktopCalls(DesktopCalls* calls);

} // namespace velvane
