#pragma once
// TWebBrowser: the browser control on Qt WebEngine, with the events the
// editor's browser page handles.
//
// The engine is started on the first navigation only, from a module of its
// own that is loaded then: a window that never browses never loads the
// engine, Qt Quick or OpenGL. Until then the control is an empty page and
// back, forward, stop and refresh do nothing.

#include "browser/WebPage.h"
#include "platform/rtl/Types.h"

#include <QWidget>

#include <QString>

#include <functional>
#include <memory>

class QLabel;

namespace velvane {

// Call first thing in main: as root Chromium's sandbox cannot run, so it is
// turned off (QTWEBENGINE_DISABLE_SANDBOX=1) unless the environment already
// says.
void PrepareWebEngine();

class TWebBrowser : public QWidget {
public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // A text without a scheme is taken as a web address ("http://" added);
    // an absolute path as a local file. An empty text does nothing.
    void Navigate(const String& url);
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();

    // The current page's address; empty before any navigation.
    String LocationURL() const;
    // True from the start of a load until it finishes.
    bool Busy() const { return busy_; }
    bool EngineStarted() const { return page_ != nullptr; }

    std::function<void(QObject* sender)> OnDownloadBegin;
    std::function<void(QObject* sender)> OnDownloadComplete;
    // The progress out of progressMax (always 100 here).
    std::function<void(QObject* sender, int progress, int progressMax)> OnProgressChange;
    std::function<void(QObject* sender, const String& url)> OnDocumentComplete;
    // The address of the link under the mouse; empty when the mouse leaves it.
    std::function<void(QObject* sender, const String& text)> OnStatusTextChange;

private:
    bool StartEngine();

    std::unique_ptr<WebPage> page_;
    QLabel* problem_ = nullptr;  // why the engine could not start
    bool busy_ = false;
};

// The address Navigate opens for a text.
String BrowserAddress(const String& text);

// The engine's module: where an installed program keeps it (beside its own
// tree), else where the build made it.
QString WebPageModulePath();
// Loads the module at path and makes a page in parent; null with the reason
// in *problem when it cannot.
std::unique_ptr<WebPage> LoadWebPage(const QString& modulePath, QWidget* parent, WebPage::Events events,
                                     QString* problem);

} // namespace velvane
