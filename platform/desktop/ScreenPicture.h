#pragma once
// The picture as the desktop shows it: every desktop we hand a wallpaper to
// scales a picture to cover the screen and crops what overflows, so a
// picture that already has the screen's size is shown pixel for pixel.

#include "platform/desktop/DesktopCalls.h"
#include "platform/desktop/WallpaperChoice.h"

#include <QImage>
#include <QSize>

namespace velvane {

// The picture scaled to cover width x height and centre-cropped, as RGB32;
// one that already has that size is taken as it is.
QImage CoverPicture(const QImage& picture, int width, int height);

// The size in pixels of the screen the desktop's wallpaper fills: the X root
// window for a desktop that takes pixels, else the primary screen. Empty when
// no backend applies or the size cannot be told.
QSize WallpaperScreenSize(const DesktopEnvironment& env, DesktopCalls& calls);

// The X root window's size on the display; empty when it cannot be opened.
QSize RootWindowSize(const String& display);
// The primary screen's size in device pixels; empty without a real screen.
QSize PrimaryScreenSize();

} // namespace velvane
