/*
 * Turns typed text into an address, finds and loads the web engine's module, and drives the page
 * it makes. TWebBrowser starts the engine lazily: Navigate calls StartEngine, which builds the
 * Events callbacks that forward the page's load and hover notifications to the control's handlers.
 * It then asks LoadWebPage for a page and adds the page's widget to the layout, or shows a label
 * with the reason. The navigation commands act only once page_ exists.
 */
#include "browser/WebBrowser.h"

#include "platform/rtl/AsciiText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QVBoxLayout>

#include <unistd.h>

#include <array>
#include <string_view>

namespace velvane {

namespace {

// Read by the engine when it starts, so setting it late (before the first
// page) is still in time.
void TurnOffSandboxForRoot()
{
    // Only for a process whose effective user id is 0, and only when the variable is unset or
    // empty, so a value already in the environment, even "0", is left as it is.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The size is passed, so the conversion does not depend on a terminating zero.
QString ToQt(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
String FromQt(const QString& s) { return s.toUtf8().toStdString(); }

} // namespace

void PrepareWebEngine() { TurnOffSandboxForRoot(); }

String BrowserAddress(const String& text)
{
    String url(TrimBlanks(text));
    if (url.empty()) return {};
    if (url.front() == '/') return FromQt(QUrl::fromLocalFile(ToQt(url)).toString());
    if (url.find("://") != String::npos) return url;
    // Schemes written without "//".
    static constexpr std::array<std::string_view, 5> bare{"about:", "mailto:", "data:", "javascript:", "file:"};
    for (auto scheme : bare)
        if (StartsWithAscii(url, scheme)) return url;
    return "http://" + url;
}

QString WebPageModulePath()
{
    // VELVANE_WEBPAGE_INSTALLED is a literal joined onto "/../" at compile time, relative to the
    // executable's directory; canonicalFilePath resolves the "..".
    const QString installed = QCoreApplication::applicationDirPath() + "/../" VELVANE_WEBPAGE_INSTALLED;
    return QFileInfo::exists(installed) ? QFileInfo(installed).canonicalFilePath() : QString(VELVANE_WEBPAGE_BUILT);
}

std::unique_ptr<WebPage> LoadWebPage(const QString& modulePath, QWidget* parent, WebPage::Events events,
                                     QString* problem)
{
    // Kept loaded for good: pages made by it may live until the end.
    auto* module = new QLibrary(modulePath);
    // resolve loads the library when it is not yet loaded, so a missing file, a library that fails
    // to load and a missing entry all end in the null branch, with errorString as the reason.
    const auto make = reinterpret_cast<MakeWebPageCall>(module->resolve(kMakeWebPage));
    if (!make) {
        *problem = module->errorString();
        delete module;
        return nullptr;
    }
    // make may return null after filling *problem itself; otherwise the unique_ptr owns the page.
    return std::unique_ptr<WebPage>(make(parent, std::move(events), problem));
}

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // No margins, so the page widget or the problem label added later fills the whole control.
    layout->setContentsMargins(0, 0, 0, 0);
}

TWebBrowser::~TWebBrowser() = default;

bool TWebBrowser::StartEngine()
{
    // Once a page exists this does nothing; after a failure page_ stays null, so each later
    // Navigate tries to load the module again.
    if (page_) return true;
    TurnOffSandboxForRoot();
    WebPage::Events events;
    events.started = [this] {
        busy_ = true;
        if (OnDownloadBegin) OnDownloadBegin(this);
    };
    events.progress = [this](int percent) {
        if (OnProgressChange) OnProgressChange(this, percent, 100);
    };
    events.finished = [this] {
        busy_ = false;
        QPointer<TWebBrowser> self(this);  // a handler may free the browser
        if (OnDownloadComplete) OnDownloadComplete(this);
        // LocationURL is read after OnDownloadComplete has run, and only if that handler left the
        // browser alive.
        if (self && OnDocumentComplete) OnDocumentComplete(this, LocationURL());
    };
    events.hovered = [this](const QString& link) {
        if (OnStatusTextChange) OnStatusTextChange(this, FromQt(link));
    };
    QString problem;
    page_ = LoadWebPage(WebPageModulePath(), this, std::move(events), &problem);
    if (!page_) {
        // Said where the pages would be, and again at the next address.
        if (!problem_) {
            // Made once and reused, so repeated failures rewrite one label rather than stacking
            // new ones.
            problem_ = new QLabel(this);
            problem_->setObjectName("BrowserProblem");
            problem_->setAlignment(Qt::AlignCenter);
            problem_->setWordWrap(true);
            layout()->addWidget(problem_);
        }
        problem_->setText("Não foi possível abrir o navegador: " + problem);
        return false;
    }
    // A label left from an earlier failed start is removed before the page widget joins the
    // layout; with no earlier failure this deletes null, which does nothing.
    delete problem_;
    problem_ = nullptr;
    layout()->addWidget(page_->Widget());
    return true;
}

void TWebBrowser::Navigate(const String& url)
{
    const String address = BrowserAddress(url);
    // An empty address returns before StartEngine, so Navigate("") never loads the engine.
    if (address.empty() || !StartEngine()) return;
    page_->Open(QUrl(ToQt(address)));
}

void TWebBrowser::GoBack()
{
    // Before a successful start there is no page, so this and the three commands below do nothing.
    if (page_) page_->Back();
}

void TWebBrowser::GoForward()
{
    if (page_) page_->Forward();
}

void TWebBrowser::Stop()
{
    if (page_) page_->Stop();
}

void TWebBrowser::Refresh()
{
    if (page_) page_->Reload();
}

String TWebBrowser::LocationURL() const { return page_ ? FromQt(page_->Url().toString()) : String(); }

} // namespace velvane
