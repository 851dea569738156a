#include "platform/desktop/ScreenPicture.h"

#include <QGuiApplication>
#include <QScreen>

// Xlib last: its macros (Bool, Status, None...) clash with other headers.
#include <X11/Xlib.h>

namespace velvane {

QImage CoverPicture(const QImage& picture, int width, int height)
{
    if (picture.width() == width && picture.height() == height)
        return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // Fit the side that leaves the other overflowing, then crop the overflow.
    const bool wider = qint64(picture.width()) * height >= qint64(picture.height()) * width;
    QImage scaled = wider ? picture.scaledToHeight(height, Qt::SmoothTransformation)
                          : picture.scaledToWidth(width, Qt::SmoothTransformation);
    if (scaled.width() != width || scaled.height() != height)
        scaled = scaled.copy((scaled.width() - width) / 2, (scaled.height() - height) / 2, width, height);
    return scaled.format() == QImage::Format_RGB32 ? scaled : scaled.convertToFormat(QImage::Format_RGB32);
}

QSize WallpaperScreenSize(const DesktopEnvironment& env, DesktopCalls& calls)
{
    const auto backend = ChooseWallpaperBackend(env, calls);
    if (!backend) return {};
    // The root window spans every monitor; the desktops that keep a path
    // fill each monitor, the primary one first.
    return backend->TakesPixels() ? calls.RootWindowSize(env.display) : calls.PrimaryScreenSize();
}

QSize RootWindowSize(const String& display)
{
    if (display.empty()) return {};
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return {};
    const int screen = DefaultScreen(dpy);
    const QSize size(DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
    XCloseDisplay(dpy);
    return size;
}

QSize PrimaryScreenSize()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() * screen->devicePixelRatio() : QSize();
}

} // namespace velvane
