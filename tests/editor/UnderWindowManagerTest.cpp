// The editor's window on a display with a real window manager, which gives
// it the focus and frames it as a desktop does.

#include "editor/Main.h"

#include "browser/WebBrowser.h"
#include "editor/NetConnection.h"
#include "platform/forms/Application.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/Registry.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MappedFiles.h"
#include "tests/support/QtApp.h"
#include "tests/support/RootWindow.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempEnv.h"
#include "tests/support/TestApp.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QWindow>

using namespace velvane;

namespace {

// Whether the display shows the colour at the middle of the widget, read by
// a program of its own as any screenshot would.
bool ShowsInTheMiddle(const std::string& display, const QWidget* widget, const std::string& colour)
{
    const QPoint middle = widget->mapToGlobal(widget->rect().center());
    const auto lines = test::ReadRoot(display, {std::to_string(middle.x()), std::to_string(middle.y())});
    return !lines.empty() && lines[0] == colour;
}

// The settings download opens the home page as it ends, and that first page
// starts the engine, whatever the window is doing then; the page is drawn
// where the browser sits.
void OpenTheHomePageAtEachMomentOfTheStart(const char* openGl)
{
    test::XvfbServer x("1024x768x24", true);
    if (!x.Installed()) GTEST_SKIP() << x.Problem();
    ASSERT_TRUE(x.Running()) << x.Problem();
    test::ScopedEnv display("DISPLAY", x.Display().c_str()), platform("QT_QPA_PLATFORM", "xcb"),
        gl("QT_XCB_GL_INTEGRATION", openGl);
    PrepareWebEngine();
    test::EnsureApplication();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a test program of its own (ctest runs it so)";
    test::TempEnv env;
    test::LoopbackHttpServer server;
    const String home = server.Url("/home.html");
    server.Serve("/home.html", {200, "OK", {"Content-Type: text/html"},
                                "<html><body style='background:#1e5a8c'><h1>Velvane</h1></body></html>"});
    AtomicWriteFile(GetAppFilePath() + "kestrin.net", "Velvane\r\nnetfile=" + server.Url("/kestrin.net") +
                                                          "\r\nbannerjpg=" + server.Url("/banner.jpg") +
                                                          "\r\nbannerurl=" + server.Url("/promo.html") +
                                                          "\r\nhomeurl=" + home + "\r\n");
    TMainForm::WatchConnection = false;
    for (const char* moment : {"before it shows", "as it shows", "once it has the focus"}) {
        TMainForm* form = Application->CreateForm<TMainForm>();
        const auto focused = [form] { return QApplication::activeWindow() == form->Widget(); };
        form->HTTPc->Host = "127.0.0.1";
        form->HTTPc->Port = server.Port();
        if (moment[0] != 'b') form->Show();
        if (moment[0] == 'o') {
            EXPECT_TRUE(test::ProcessEventsUntil(focused)) << moment;
        }
        form->NetConnection->Execute();
        form->Show();
        EXPECT_TRUE(test::ProcessEventsUntil([&] { return form->Nav_Url->currentText().toStdString() == home; },
                                             std::chrono::seconds(60)))
            << moment;
        EXPECT_TRUE(test::ProcessEventsUntil(focused)) << moment;
        int looks = 0;  // the screen is read now and then, not at every event
        EXPECT_TRUE(test::ProcessEventsUntil(
            [&] { return ++looks % 50 == 0 && ShowsInTheMiddle(x.Display(), form->Browser, "1e5a8c"); },
            std::chrono::seconds(60)))
            << moment;
        delete form;
    }
    TMainForm::WatchConnection = true;
}

} // namespace

TEST(EditorUnderWindowManager, TheFirstPageOpensAtAnyMomentOfTheStart)
{
    OpenTheHomePageAtEachMomentOfTheStart(nullptr);
}

// As over SSH, VNC or in a virtual machine: the display offers no OpenGL.
TEST(EditorUnderWindowManager, WithoutOpenGLTheWindowShowsAndPagesOpenAsWell)
{
    OpenTheHomePageAtEachMomentOfTheStart("none");
}

// Left at a size and place of its own, the window comes back there; left
// maximized, it comes back maximized and goes back to that size when restored.
TEST(EditorUnderWindowManager, TheWindowComesBackAsItWasLeft)
{
    test::XvfbServer x("1280x1024x24", true);
    if (!x.Installed()) GTEST_SKIP() << x.Problem();
    ASSERT_TRUE(x.Running()) << x.Problem();
    test::ScopedEnv display("DISPLAY", x.Display().c_str()), platform("QT_QPA_PLATFORM", "xcb");
    PrepareWebEngine();
    test::EnsureApplication();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a test program of its own (ctest runs it so)";
    test::TempEnv env;
    test::ScriptedResponder dialogs;  // "no document named": close all the same
    TMainForm::WatchConnection = false;
    TRegistry stored;
    ASSERT_TRUE(stored.OpenKey("Software\\Velvane", true));
    for (auto [name, value] : {std::pair{"App_Top", 80}, {"App_Left", 60}, {"App_Width", 1100}, {"App_Height", 750},
                               {"App_WindowState", 0}})
        stored.WriteInteger(name, value);
    // The document it had open comes back in front, the focus in its list.
    AtomicWriteFile(env.Path("viagem.vnx"), "1|/home/u/a.jpg\r\n");
    stored.WriteString("cfg_FileInUse", env.Path("viagem.vnx"));

    const QRect left(60, 80, 1100, 750);
    TMainForm* form = Application->CreateForm<TMainForm>();
    // Looked at once the window manager has put it on the screen.
    const auto placed = [&](auto where) {
        return test::ProcessEventsUntil([&] { return form->Widget()->windowHandle()->isExposed() && where(); },
                                        std::chrono::seconds(10));
    };
    form->Show();
    EXPECT_TRUE(placed([&] { return form->Widget()->geometry() == left; }));
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    ASSERT_TRUE(test::ProcessEventsUntil([form] { return QApplication::activeWindow() == form->Widget(); }));
    EXPECT_EQ(form->Notebook->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form->CheckList);

    form->SetWindowState(TWindowState::wsMaximized);
    ASSERT_TRUE(placed([&] { return form->Widget()->width() > 1100; }));
    form->UpdateWinRegistry(nullptr);
    EXPECT_EQ(stored.ReadInteger("App_WindowState"), 2);
    EXPECT_EQ(stored.ReadInteger("App_Width"), 1100) << "the size it is restored to";
    delete form;

    form = Application->CreateForm<TMainForm>();
    form->Show();
    EXPECT_TRUE(placed([&] { return form->Widget()->width() > 1100; }));
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    form->SetWindowState(TWindowState::wsNormal);
    EXPECT_TRUE(placed([&] { return form->Widget()->geometry() == left; }));
    delete form;
    TMainForm::WatchConnection = true;
}

// The window starts without the web engine and without OpenGL, which cost
// more than all the rest of it; the first page brings them in, in a window
// of its own inside the editor's, which stays the one the window manager
// framed and focused.
TEST(EditorUnderWindowManager, NeitherTheEngineNorOpenGLBeforeTheFirstPage)
{
    test::XvfbServer x("1024x768x24", true);
    if (!x.Installed()) GTEST_SKIP() << x.Problem();
    ASSERT_TRUE(x.Running()) << x.Problem();
    test::ScopedEnv display("DISPLAY", x.Display().c_str()), platform("QT_QPA_PLATFORM", "xcb");
    PrepareWebEngine();
    test::EnsureApplication();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a test program of its own (ctest runs it so)";
    test::TempEnv env;
    test::LoopbackHttpServer server;
    server.Serve("/page.html", {200, "OK", {"Content-Type: text/html"},
                                "<html><body style='background:#2b7a3d'></body></html>"});
    TMainForm::WatchConnection = false;
    TMainForm* form = Application->CreateForm<TMainForm>();
    form->Show();
    ASSERT_TRUE(test::ProcessEventsUntil([form] { return QApplication::activeWindow() == form->Widget(); }));
    const WId framed = form->Widget()->winId();
    for (const char* part : {"WebEngine", "Qt6Quick", "/dri/", "GLX_mesa"}) EXPECT_FALSE(test::MapsFileNamed(part)) << part;

    form->Nav_Url->setEditText(QString::fromStdString(server.Url("/page.html")));
    form->Nav_BackClick(form->Nav_Go);
    int looks = 0;
    EXPECT_TRUE(test::ProcessEventsUntil(
        [&] { return ++looks % 50 == 0 && ShowsInTheMiddle(x.Display(), form->Browser, "2b7a3d"); },
        std::chrono::seconds(60)));
    EXPECT_TRUE(test::MapsFileNamed("WebEngine"));
    EXPECT_EQ(form->Widget()->winId(), framed);
    EXPECT_EQ(QApplication::activeWindow(), form->Widget());
    delete form;
    TMainForm::WatchConnection = true;
}
