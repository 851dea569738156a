// The web engine's module: pages in a Qt Quick window of their own, set
// into the browser control. Loaded by the program when the first page opens,
// so the engine, Qt Quick and OpenGL cost nothing before then.
//
// The engine draws into OpenGL textures that a window can show only when it
// was made for OpenGL. The program's window is not (making it so would set
// OpenGL up at start), and turning it into one once it is on screen means
// tearing its native window down and making it anew, which under a window
// manager crashed. The pages therefore get a native window of their own,
// made for them, inside the program's window.

#include "browser/WebPage.h"

#include <QtGui/private/qopenglcontext_p.h>

#include <QCoreApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QWebEngineLoadingInfo>
#include <QWidget>

namespace velvane {

namespace {

// Off the record: nothing of the pages is kept on disk.
constexpr char kPageQml[] = R"(import QtWebEngine
WebEngineView {
    profile: WebEngineProfile { offTheRecord: true }
}
)";

void ForgetSharedContext()
{
    QOpenGLContext* shared = qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
    delete shared;
}

// The engine and Qt Quick share their textures through one context made
// before the first page. Where OpenGL cannot be had (X over SSH, VNC, a
// virtual machine) Qt Quick draws the pages in software; the engine still
// asks the shared context for its format, so one stands there either way.
void PrepareGraphics()
{
    if (qt_gl_global_share_context()) return;
    auto* shared = new QOpenGLContext;
    const bool made = shared->create();
    qt_gl_set_global_share_context(shared);
    qAddPostRoutine(ForgetSharedContext);
    QQuickWindow::setGraphicsApi(made ? QSGRendererInterface::OpenGL : QSGRendererInterface::Software);
}

class QuickWebPage final : public QObject, public WebPage {
    Q_OBJECT

public:
    QuickWebPage(QQuickView* window, QObject* view, QWidget* parent, WebPage::Events events)
        : events_(std::move(events)), view_(view)
    {
        container_ = QWidget::createWindowContainer(window, parent);
        container_->setFocusPolicy(Qt::StrongFocus);
        connect(view, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(LoadingChanged(QWebEngineLoadingInfo)));
        connect(view, SIGNAL(loadProgressChanged()), this, SLOT(ProgressChanged()));
        connect(view, SIGNAL(linkHovered(QUrl)), this, SLOT(LinkHovered(QUrl)));
    }
    // The window, its page and then its profile go with the container.
    ~QuickWebPage() override { delete container_; }

    QWidget* Widget() override { return container_; }
    void Open(const QUrl& url) override { view_->setProperty("url", url); }
    void Back() override { QMetaObject::invokeMethod(view_, "goBack"); }
    void Forward() override { QMetaObject::invokeMethod(view_, "goForward"); }
    void Stop() override { QMetaObject::invokeMethod(view_, "stop"); }
    void Reload() override { QMetaObject::invokeMethod(view_, "reload"); }
    QUrl Url() const override { return view_->property("url").toUrl(); }

private slots:
    void LoadingChanged(const QWebEngineLoadingInfo& info)
    {
        const auto& handler = info.status() == QWebEngineLoadingInfo::LoadStartedStatus ? events_.started : events_.finished;
        if (handler) handler();
    }
    void ProgressChanged()
    {
        if (events_.progress) events_.progress(view_->property("loadProgress").toInt());
    }
    void LinkHovered(const QUrl& link)
    {
        if (events_.hovered) events_.hovered(link.toString());
    }

private:
    WebPage::Events events_;
    QObject* view_;
    QWidget* container_ = nullptr;
};

} // namespace

} // namespace velvane

extern "C" Q_DECL_EXPORT velvane::WebPage* VelvaneMakeWebPage(QWidget* parent, velvane::WebPage::Events events,
                                                              QString* problem)
{
    using namespace velvane;
    PrepareGraphics();
    auto* window = new QQuickView;
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(window->engine());
    component.setData(kPageQml, QUrl());
    QObject* view = component.create();
    if (!view) {
        if (problem) *problem = component.errorString().trimmed();
        delete window;
        return nullptr;
    }
    window->setContent(QUrl(), nullptr, view);
    return new QuickWebPage(window, view, parent, std::move(events));
}

#include "WebPageModule.moc"
