/*
 * Exercises the about box as the program builds it. The fixture's Open sets the application title
 * and AppVersion, constructs a TAboutBox held in the global AboutBox, and fills its site and mail
 * labels with fixed addresses. Tests then read the box's texts, icon and size, and send synthetic
 * press/release pairs through Click to the link labels. A RecordingShellOpener records what
 * reached the shell, and the tests check that. Other tests close the box by OK, by a modal run or
 * by the window's close button, then wait until a FreeWatcher sees it freed and AboutBox back to
 * null. TearDown deletes whatever box is left, so a test must leave AboutBox either null or
 * pointing at a live box.
 */
#include "dialogs/Unt_About.h"
#include "settings/ShareMisc.h"
#include "tests/support/FreeWatcher.h"
#include "tests/support/QtApp.h"
#include "tests/support/RecordingShellOpener.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

using namespace velvane;
using velvane::test::ProcessEventsUntil;

namespace {

using test::FreeWatcher;

// Runs modal forms for real, in their own event loop.
class RealFormResponder : public test::ScriptedResponder {
public:
    // Form requests are recorded and then really run by RunFormModally, so the box's own OK button
    // is what ends the loop. Every other kind of request falls back to the scripted answers.
    ModalAnswer Answer(const ModalRequest& request) override
    {
        if (request.kind != ModalRequest::Kind::Form) return ScriptedResponder::Answer(request);
        requests.push_back(request);
        return {RunFormModally(request.form)};
    }
};

// Sends a left-button press at `at` and a release at `releaseAt`, both in widget coordinates with
// matching global positions, straight to the widget with sendEvent rather than through the queue.
// A release point outside the widget lets a test check that dragging off does not count as a
// click.
void Click(QWidget* widget, QPoint at = QPoint(2, 2), QPoint releaseAt = QPoint(2, 2))
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The release reports NoButton as the buttons held, because the left button is no longer down
    // once it is released.
    QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, widget->mapToGlobal(releaseAt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
    void TearDown() override
    {
        // Deleting null is a no-op, so tests that already freed the box still pass here. The
        // expectation checks that destroying a box also clears the global AboutBox.
        delete AboutBox;
        EXPECT_EQ(AboutBox, nullptr);
    }

    // As each program's about command makes it.
    TAboutBox* Open(const char* title, const char* version)
    {
        Application->SetTitle(title);
        AppVersion = version;
        AboutBox = new TAboutBox(nullptr);
        AboutBox->SiteDress->setText(QStringLiteral("http://www.velvane.example"));
        AboutBox->MailDress->setText(QStringLiteral("contato@velvane.example"));
        return AboutBox;
    }

    // Collects each address the box hands to the shell, in order; the link tests read its opened
    // list.
    test::RecordingShellOpener desktop;
};

} // namespace

TEST_F(AboutTest, EditorBoxShowsVelvaneItsVersionAndIcon)
{
    // A solid red 32x32 icon makes the centre pixel (16,16) of ProgramIcon checkable against a
    // single colour.
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));
    TAboutBox* box = Open("Velvane", "2.0.0.5");

    EXPECT_EQ(box->Caption(), "Velvane 2.0.   Sobre...");
    EXPECT_EQ(box->ProductNameBack->text(), "Velvane");
    EXPECT_EQ(box->ProductNameCover->text(), "Velvane");
    EXPECT_EQ(box->Label1->text(), QString::fromUtf8("Versão   "));
    EXPECT_EQ(box->Version->text(), "2.0.0.5");
    EXPECT_EQ(box->ProgramIcon->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
    // Laid out at 402 x 214 for the classic font; larger where the font needs.
    EXPECT_GE(box->Widget()->width(), 402);
    EXPECT_GE(box->Widget()->height(), 214);

    EXPECT_EQ(box->SiteDress->toolTip(), "Visite nosso site");
    EXPECT_EQ(box->MailDress->toolTip(),
              QString::fromUtf8(
                  "envio-nos sua sugestões e ajude-nos a melhorar cada vez mais nossos produtos."));
}

TEST_F(AboutTest, AgentBoxShowsLumetraAndTheAgentsVersion)
{
    TAboutBox* box = Open("Lumetra", "2.0.0.4");

    EXPECT_EQ(box->ProductNameBack->text(), "Lumetra");
    EXPECT_EQ(box->ProductNameCover->text(), "Lumetra");
    EXPECT_EQ(box->Version->text(), "2.0.0.4");
}

TEST_F(AboutTest, LinkLabelsOpenTheirAddressesThroughTheShell)
{
    TAboutBox* box = Open("Velvane", "2.0.0.5");

    // The site label opens its text as given, and the mail label opens it with mailto: in front.
    // An emptied mail label still opens a bare mailto:, while the final drag-off click adds
    // nothing, which gives exactly three entries.
    Click(box->SiteDress);
    Click(box->MailDress);
    box->MailDress->setText(QString());
    Click(box->MailDress);
    // A press that leaves the label before the release is no click.
    Click(box->SiteDress, QPoint(2, 2), QPoint(-20, 2));

    ASSERT_EQ(desktop.opened.size(), 3u);
    EXPECT_EQ(desktop.opened[0], "http://www.velvane.example");
    EXPECT_EQ(desktop.opened[1], "mailto:contato@velvane.example");
    EXPECT_EQ(desktop.opened[2], "mailto:");
}

TEST_F(AboutTest, ARefusedAddressIsNotReported)
{
    // answers records any modal request and must stay empty, so a refused address is dropped
    // without a message box.
    test::ScriptedResponder answers;
    TAboutBox* box = Open("Velvane", "2.0.0.5");
    box->SiteDress->setText(QStringLiteral("javascript:alert(1)"));

    Click(box->SiteDress);

    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_TRUE(answers.requests.empty());
}

TEST_F(AboutTest, TheSiteLinkOpensWebPagesOnly)
{
    TAboutBox* box = Open("Velvane", "2.0.0.5");
    // The host comes from the downloaded settings file.
    for (const char* host : {"/etc", "file:///etc", "~/.ssh", "mailto:a@b.example", "www.velvane.example"}) {
        box->SiteDress->setText(QString::fromUtf8(host));
        Click(box->SiteDress);
    }
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], "http://www.velvane.example");
}

TEST_F(AboutTest, ClosingFreesTheBox)
{
    TAboutBox* box = Open("Velvane", "2.0.0.5");
    // The watcher flags when the box is destroyed; the test pumps events until then, so the
    // freeing may come after the click returns.
    FreeWatcher watcher(box);
    box->Show();

    box->OKButton->click();

    // The widget may already be gone, so the visibility check is guarded by the null test.
    EXPECT_FALSE(box->Widget() && box->Widget()->isVisible());
    ASSERT_TRUE(ProcessEventsUntil([&] { return watcher.freed; }));
    EXPECT_EQ(AboutBox, nullptr);
}

TEST_F(AboutTest, ShownModallyItEndsWithOKAndFreesItself)
{
    RealFormResponder answers;
    TAboutBox* box = Open("Velvane", "2.0.0.5");
    FreeWatcher watcher(box);
    // Queued with zero delay, the click runs only once ShowModal's loop is spinning, and it ends
    // that loop. The OK button as context object drops the call if the button is destroyed first.
    QTimer::singleShot(0, box->OKButton, [box] { box->OKButton->click(); });

    box->ShowModal();

    // RealFormResponder saw exactly one form request, and it carried the box's caption.
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].caption, "Velvane 2.0.   Sobre...");
    ASSERT_TRUE(ProcessEventsUntil([&] { return watcher.freed; }));
    EXPECT_EQ(AboutBox, nullptr);
}

TEST_F(AboutTest, TheWindowsCloseButtonFreesItToo)
{
    TAboutBox* box = Open("Velvane", "2.0.0.5");
    FreeWatcher watcher(box);
    box->Show();

    // Closing the top-level widget directly, as the window's close button does, must free the box
    // just as OK does.
    box->Widget()->close();

    ASSERT_TRUE(ProcessEventsUntil([&] { return watcher.freed; }));
    EXPECT_EQ(AboutBox, nullptr);
}
