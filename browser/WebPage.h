#pragma once
// What the browser control asks of the web engine's module, which the
// program loads when the first page is opened: neither the engine nor
// OpenGL is set up before then.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace velvane {

class WebPage {
public:
    struct Events {
        std::function<void()> started;
        std::function<void(int percent)> progress;
        std::function<void()> finished;  // loaded, failed or stopped
        std::function<void(const QString& link)> hovered;  // empty when the mouse leaves the link
    };

    virtual ~WebPage() = default;
    // The widget that shows the pages, a child of the parent it was made for.
    virtual QWidget* Widget() = 0;
    virtual void Open(const QUrl& url) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    virtual QUrl Url() const = 0;
};

// The module's one entry, by this name; null when the engine cannot start,
// with the reason in *problem.
using MakeWebPageCall = WebPage* (*)(QWidget* parent, WebPage::Events events, QString* problem);
inline constexpr char kMakeWebPage[] = "VelvaneMakeWebPage";

} // namespace velvane
