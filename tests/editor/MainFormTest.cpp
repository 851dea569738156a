// The editor's window driven headless, with scripted answers to its
// questions and file dialogs.

#include "editor/Main.h"

#include "components/containers/velcont.h"
#include "dialogs/Unt_About.h"
#include "editor/FileSet.h"

#include "editor/NetConnection.h"
#include "editor/WallPaper.h"
#include "platform/forms/Application.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/DateTime.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/rtl/FileUtils.h"
#include "platform/desktop/ProgramRunner.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "editor/ImageListDocument.h"
#include "settings/WinRegistry.h"
#include "tests/support/AsPlainUser.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Locales.h"
#include "tests/support/OldFile.h"
#include "tests/support/QtApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/StoredSettings.h"
#include "tests/support/TempEnv.h"
#include "tests/support/TestApp.h"
#include "tests/support/Watchdog.h"
#include "tests/support/XvfbServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

using namespace velvane;
using testing::HasSubstr;

namespace {

// Fixture for driving the main window without a screen. The temporary environment, Brazilian
// format settings and scripted dialog responder last for the whole test. `form` is the one window
// under test. Start replaces it, so a test that calls Start twice sees a second run that reads
// what the first one stored.
class MainFormTest : public testing::Test {
protected:
    // The application object must exist before any form is created, so it is ensured first.
    MainFormTest()
    {
        test::EnsureApplication();
        // This is a class-wide switch, not a per-form one. Setting it here, before any Start,
        // means every form the test creates sees it.
        TMainForm::WatchConnection = false;  // these tests drive the window by hand
    }
    // Deleting a null pointer does nothing, so a test that never called Start tears down cleanly.
    // This destructor body runs before the members are destroyed, so the window goes while the
    // responder and temporary environment still exist.
    ~MainFormTest() override { delete form; }

    // The previous window is deleted before the new one is created, so at most one form is alive
    // at a time. Its close-time work has already run if the test called Close.
    TMainForm* Start()
    {
        // Any window left from an earlier Start is destroyed first. Start then acts like a program
        // restart that reads the stored settings again.
        delete form;
        form = Application->CreateForm<TMainForm>();
        return form;
    }

    // What the store holds under the settings key.
    TRegistry& Stored()
    {
        // The key is closed first, so each call reopens it from HKEY_CURRENT_USER whatever key an
        // earlier call left open.
        raw.CloseKey();
        raw.SetRootKey(HKEY_CURRENT_USER);
        // The true argument asks for the key to be created when absent. This lets a test write
        // values into the store before the first Start has saved anything.
        raw.OpenKey("Software\\Velvane", true);
        return raw;
    }

    // Renders each row as its check mark followed by its text. A checked "/home/u/a.jpg" becomes
    // "+/home/u/a.jpg" and an unchecked one "-/home/u/a.jpg", so one vector comparison checks
    // order, checks and texts together.
    std::vector<String> Entries() const
    {
        std::vector<String> texts;
        for (int i = 0; i < form->CheckList->count(); ++i) {
            QListWidgetItem* item = form->CheckList->item(i);
            // The text goes through toStdString, so it comes out UTF-8 encoded.
            texts.push_back((item->checkState() == Qt::Checked ? "+" : "-") + item->text().toStdString());
        }
        return texts;
    }

    // Sets both the current row and the item's selection flag. Tests later read each of them
    // separately, through currentRow and isSelected.
    void Select(int row)
    {
        form->CheckList->setCurrentRow(row);
        form->CheckList->item(row)->setSelected(true);
    }

    test::TempEnv env;
    // Brazilian format settings scoped to the fixture, in force for the whole test.
    test::ScopedFormatSettings brazil{test::Brazil()};
    // Records every modal request the window makes in `requests`. It answers each one from what
    // tests queued, in order, and calls OnRequest when that is set.
    test::ScriptedResponder dialogs;
    // Owned by the fixture. It is replaced in Start and deleted in the destructor.
    TMainForm* form = nullptr;
    // Reused by Stored, which closes and reopens it on every call.
    TRegistry raw;
};

// The error handler's box for a system error.
String Box(int code, const String& message)
{
    // Builds the text the error handler shows. For example, Box(2, "x") gives "Erro Nº 2 | x | \r
    // Se este erro…" followed by the support address and a full stop. The address macro is joined
    // to the literals around it at compile time.
    return "Erro Nº " + std::to_string(code) + " | " + message +
           " | \r Se este erro ocorrer periodicamente, por favor, informe-nos através do e-mail " VELVANE_SUPPORT_MAIL
           ".";
}

// What the start does with the temporary files a killed run left.
class EditorStart : public MainFormTest {};

} // namespace

// With an empty store and no document, the first start asks nothing and shows the defaults.
TEST_F(MainFormTest, AFirstStartIsANormalStart)
{
    Start();
    // The streamed message is evaluated only when the expectation fails, that is when requests is
    // non-empty. So front() always has an element to read.
    EXPECT_TRUE(dialogs.requests.empty()) << dialogs.requests.front().text;
    EXPECT_EQ(form->Caption(), "Velvane 2.0");
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(form->Width(), 800);
    EXPECT_EQ(form->Height(), 600);
    EXPECT_EQ(form->StatusBar->Panel(0), "Procurando conexão...");
    EXPECT_EQ(form->Cfg, TConfig{});
    EXPECT_EQ(form->CheckList->count(), 0);
    EXPECT_EQ(WallPaperFile, env.DataHome() + "/velvane/wallpaper.bmp");

    // The message table is the window's, word for word.
    EXPECT_EQ(form->Constants->document()->blockCount(), 84);
    EXPECT_EQ(form->Msg(5), "Velvane 2.0 [%s]");
    EXPECT_EQ(form->Msg(14), "Tipo de imagme inválida para download.");
    EXPECT_EQ(form->Msg(67), VELVANE_PUBLISH_MAIL);
    EXPECT_EQ(form->Msg(78), "");
    EXPECT_EQ(form->Msg(81), "Download cancelado.") << "the editor's own texts follow";
    EXPECT_FALSE(form->Constants->isVisibleTo(form->Widget()));
    EXPECT_EQ(TagOf(form->AppExit), 27);
    EXPECT_EQ(form->Preview->toolTip().toStdString(), "Aplicar imagem ao papel de parede");
}

// The about box shows the program's icon: the editor's own picture, as its
// window carries it.
TEST_F(MainFormTest, TheAboutBoxShowsTheProgramIcon)
{
    // The about box is read inside OnRequest while it is still shown. It is deleted right after
    // the click returns.
    Start();
    QImage shown;
    dialogs.OnRequest = [&](const ModalRequest& r) {
        shown = static_cast<TAboutBox*>(r.form)->ProgramIcon->pixmap().toImage();
    };
    // The about box's icon is captured when the box's modal request reaches the responder.
    form->Sobre1Click(nullptr);
    delete AboutBox;
    ASSERT_EQ(shown.size(), QSize(32, 32));
    // The resource is scaled to 32×32 with smooth filtering so it can be compared cell for cell
    // with the box's pixmap. Both are compared as ARGB32 at the single point (22, 10).
    const QImage icon = QImage(":/editor/kestrin.png").scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32).pixel(22, 10), icon.pixel(22, 10)) << "the sun";
}

// The stored image list has two items: a 13-cell strip of 30×30 glyphs and a single 19-wide cell.
TEST_F(MainFormTest, TheButtonsShowThePicturesOfTheStoredImageList)
{
    Start();
    ASSERT_NE(form->ImageList, nullptr);
    ASSERT_EQ(form->ImageList->Count(), 2);
    const TVELImageListItem* bar = form->ImageList->Item(0);
    EXPECT_EQ(bar->Description, "Go Back");
    EXPECT_EQ(bar->Width(), 30);
    EXPECT_EQ(bar->Height(), 30);
    EXPECT_EQ(bar->ImageCount(), 13);
    EXPECT_FALSE(bar->Masked());
    EXPECT_EQ(form->ImageList->Item(1)->Width(), 19);
    EXPECT_EQ(form->ImageList->GetImageCount(1), 1);

    // Each button takes its cell as its glyph.
    TVELButton* buttons[] = {form->Nav_Back, form->Nav_Next, form->Nav_Stop, form->Nav_Refresh, form->Nav_Home,
                             form->File_Open, form->File_Close, form->File_Save, form->File_New, form->Preview,
                             form->File_Frame, form->SetUp, form->AppExit, form->Nav_Go, form->Nav_AddToList};
    // The first 13 buttons take cells 0 to 12 of item 0. Buttons 13 and 14, Nav_Go and
    // Nav_AddToList, both take cell 0 of item 1.
    for (int i = 0; i < 15; ++i) {
        TBitmap cell;
        form->ImageList->GetImage(i < 13 ? 0 : 1, i < 13 ? i : 0, &cell);
        EXPECT_EQ(buttons[i]->Glyph().Image(), cell.Image()) << i;
    }
}

// All three busy flags are set again on each round, so each round shows on its own that the
// handler clears them.
TEST_F(MainFormTest, TheErrorHandlerSpeaksOnlyForRealSystemErrors)
{
    Start();
    // Of these codes, only 10060 produces a box. The assertion after the loop expects exactly one
    // request, so 0, 10049, 10065 and -5 are handled silently.
    for (std::int32_t code : {0, 10049, 10065, -5, 10060}) {
        form->Busy = true;
        form->WallPaper->Busy = true;
        form->NetConnection->Busy = true;
        // -5 converted to DWORD wraps to 4294967291, so the handler sees a large unsigned code,
        // not a negative one.
        SetLastError(static_cast<DWORD>(code));
        form->ApplicationEventsException(Application, Exception("Tempo esgotado"));
        EXPECT_FALSE(form->Busy) << code;
        EXPECT_FALSE(form->WallPaper->Busy) << code;
        EXPECT_FALSE(form->NetConnection->Busy) << code;
    }
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.requests[0].buttons, mbOK);
    EXPECT_EQ(dialogs.requests[0].text,
              "Erro Nº 10060 | Tempo esgotado | \r Se este erro ocorrer periodicamente, por favor, "
              "informe-nos através do e-mail " VELVANE_SUPPORT_MAIL ".");

    // Errors reaching the event loop go to the handler too.
    form->Busy = true;
    // With last error 0 the queued exception produces no box. The request count therefore stays at
    // 1, and only the cleared Busy flag shows that the handler ran.
    SetLastError(0);
    // A queued call runs the lambda from the event loop, not inside invokeMethod. Its exception
    // therefore leaves through the loop, not through this test.
    QMetaObject::invokeMethod(form->Widget(), [] { throw EConvertError("'x' is not a valid integer value"); },
                              Qt::QueuedConnection);
    // Pumps events until the handler has cleared Busy. A false result means the exception never
    // reached it.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !form->Busy; }));
    EXPECT_EQ(dialogs.requests.size(), 1u);
}

TEST_F(MainFormTest, DocumentsAreOpenedEditedSavedAndClosed)
{
    Start();
    String path = env.Path("viagem.vnx");
    // The third entry holds a bar of its own. It comes back whole as "c|d.bmp", so only the first
    // bar on a line separates the check from the text.
    AtomicWriteFile(path, "1|/home/u/a.jpg\r\n0|http://www.example.com/b.jpg\r\n1|/home/u/c|d.bmp\r\n");
    // Answers the open-file dialog with OK and this path.
    dialogs.Queue(ModalAnswer(mrOk, path));
    form->AbrirClick(nullptr);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, ModalRequest::Kind::OpenFile);
    EXPECT_EQ(dialogs.requests[0].filter, "Velvane (*.vnx)|*.vnx");
    EXPECT_EQ(dialogs.requests[0].defaultExt, "vnx");
    EXPECT_EQ(Entries(), (std::vector<String>{"+/home/u/a.jpg", "-http://www.example.com/b.jpg", "+/home/u/c|d.bmp"}));
    EXPECT_EQ(form->Cfg.cfg_FileInUse, path);
    EXPECT_EQ(form->Caption(), "Velvane 2.0 [" + path + "]");
    EXPECT_EQ(form->Notebook->currentIndex(), 1);
    EXPECT_FALSE(form->Modified);

    // Moving past either end changes nothing.
    Select(0);
    // The sender chooses the direction: MoverParaCima moves up. Moving up from row 0, like moving
    // down from the last row at 353, leaves Modified unset.
    form->MoveToDownClick(form->MoverParaCima);
    EXPECT_FALSE(form->Modified);
    Select(2);
    form->MoveToDownClick(form->MoverParaBaixo);
    EXPECT_FALSE(form->Modified);

    // Changing the check state alone, without any command, is enough to mark the document changed.
    form->CheckList->item(1)->setCheckState(Qt::Checked);  // a click on the check box
    EXPECT_TRUE(form->Modified);
    Select(0);
    // Row 0 is swapped with row 1, and the current row follows the entry to row 1.
    form->MoveToDownClick(form->MoverParaBaixo);
    EXPECT_EQ(Entries(), (std::vector<String>{"+http://www.example.com/b.jpg", "+/home/u/a.jpg", "+/home/u/c|d.bmp"}));
    EXPECT_EQ(form->CheckList->currentRow(), 1);
    form->SalvarClick(nullptr);
    EXPECT_FALSE(form->Modified);
    // Each checked row is written as "1|text" and each unchecked one as "0|text", in the order
    // shown.
    EXPECT_EQ(ReadFileBytes(path), "1|http://www.example.com/b.jpg\r\n1|/home/u/a.jpg\r\n1|/home/u/c|d.bmp\r\n");

    // Deleting marks the document changed, so closing asks about it.
    int key = VK_DELETE;
    Select(2);
    form->CheckListKeyUp(form->CheckList, key);
    EXPECT_TRUE(form->Modified);
    dialogs.Queue(mrYes);
    form->FecharClick(nullptr);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].text, form->Msg(16));
    EXPECT_EQ(ReadFileBytes(path), "1|http://www.example.com/b.jpg\r\n1|/home/u/a.jpg\r\n");
    EXPECT_EQ(form->CheckList->count(), 0);
    EXPECT_EQ(form->Cfg.cfg_FileInUse, "");
    EXPECT_EQ(form->Caption(), "Velvane 2.0");

    form->NovoClick(nullptr);
    EXPECT_EQ(form->Caption(), "Velvane [ Sem nome ]");
}

TEST_F(MainFormTest, ChangesOfAnUnnamedDocumentAreOfferedForSaving)
{
    Start();
    form->AddEntry("a.jpg", true);
    form->Modified = true;

    dialogs.Queue(mrCancel);  // line 16: keep working
    form->AbrirClick(nullptr);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text, form->Msg(16));
    EXPECT_EQ(dialogs.requests[0].buttons, mbYesNoCancel);
    EXPECT_EQ(form->CheckList->count(), 1);

    String saved = env.Path("novo.vnx");
    dialogs.Queue(mrYes);
    dialogs.Queue(ModalAnswer(mrOk, saved));  // save as
    dialogs.Queue(mrCancel);   // then the open dialog is cancelled
    form->AbrirClick(nullptr);
    EXPECT_EQ(ReadFileBytes(saved), "1|a.jpg\r\n");
    EXPECT_EQ(form->Cfg.cfg_FileInUse, saved);
    EXPECT_FALSE(form->Modified);
}

// Fechar, Novo and Abrir on a changed, named document ask line 16: Sim saves
// it where it is and goes on, Não goes on without it, Cancelar keeps the
// document and its changes and does nothing else.
TEST_F(MainFormTest, EachDocumentCommandAsksSimNaoOrCancelar)
{
    // Each of the three commands is run against each of the three answers, nine runs in all. Every
    // run starts from a fresh window and a freshly written file.
    const String path = env.Path("viagem.vnx"), other = env.Path("outro.vnx");
    AtomicWriteFile(other, "0|/home/u/o.jpg\r\n");
    struct Command {
        const char* name;
        // A pointer to a member function, called on the current form at 441.
        void (TMainForm::*run)(QObject*);
        String caption;                // once the command went on
        std::vector<String> entries;  // the same
    };
    const Command commands[] = {
        {"Fechar", &TMainForm::FecharClick, "Velvane 2.0", {}},
        {"Novo", &TMainForm::NovoClick, "Velvane [ Sem nome ]", {}},
        {"Abrir", &TMainForm::AbrirClick, "Velvane 2.0 [" + other + "]", {"-/home/u/o.jpg"}},
    };
    for (const Command& command : commands) {
        for (int answer : {mrYes, mrNo, mrCancel}) {
            SCOPED_TRACE(std::string(command.name) + " " + std::to_string(answer));
            // The file is rewritten each round because the Yes rounds append b.jpg to it.
            AtomicWriteFile(path, "1|/home/u/a.jpg\r\n");
            Start();
            dialogs.requests.clear();
            dialogs.Queue(ModalAnswer(mrOk, path));
            form->AbrirClick(nullptr);
            form->AddEntry("/home/u/b.jpg", true);
            // Adding an entry and then passing through the check handler marks the document
            // changed, so the command that follows has something to ask about.
            form->CheckListClickCheck(form->CheckList);
            const std::vector<String> changed = Entries();

            dialogs.requests.clear();
            dialogs.Queue(answer);
            const bool opens = command.run == &TMainForm::AbrirClick && answer != mrCancel;
            if (opens) dialogs.Queue(ModalAnswer(mrOk, other));
            (form->*command.run)(nullptr);
            ASSERT_GE(dialogs.requests.size(), 1u);
            EXPECT_EQ(dialogs.requests[0].text, form->Msg(16));
            EXPECT_EQ(dialogs.requests[0].buttons, mbYesNoCancel);
            for (const ModalRequest& r : dialogs.requests)
                EXPECT_NE(r.kind, ModalRequest::Kind::SaveFile) << "a named document is saved where it is";
            // Only Yes touches the file. No and Cancel leave it with its single original line.
            EXPECT_EQ(ReadFileBytes(path), answer == mrYes ? "1|/home/u/a.jpg\r\n1|/home/u/b.jpg\r\n"
                                                           : "1|/home/u/a.jpg\r\n");
            EXPECT_EQ(dialogs.requests.size(), opens ? 2u : 1u);
            if (answer == mrCancel) {
                EXPECT_EQ(Entries(), changed);
                EXPECT_TRUE(form->Modified);
                EXPECT_EQ(form->Cfg.cfg_FileInUse, path);
                EXPECT_EQ(form->Caption(), "Velvane 2.0 [" + path + "]");
            } else {
                EXPECT_EQ(Entries(), command.entries);
                EXPECT_FALSE(form->Modified);
                EXPECT_EQ(form->Caption(), command.caption);
            }
        }
    }
}

// A file that is no document is refused with a box and the document open
// stays as it was, when opened and when reopened at start.
TEST_F(MainFormTest, AFileThatIsNoDocumentIsRefusedAndTheOpenOneKept)
{
    // A fixed seed makes the 4096 bytes of noise the same on every run.
    std::mt19937 random(4);
    String noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const String junk = env.Path("foto.vnx"), path = env.Path("viagem.vnx");
    AtomicWriteFile(junk, noise);
    // The blank entry "1|" is dropped on loading, so the list shows two rows.
    AtomicWriteFile(path, "1|/home/u/a.jpg\r\n1|\r\n0|/home/u/b.jpg\r\n");
    Start();
    dialogs.Queue(ModalAnswer(mrOk, path));
    form->AbrirClick(nullptr);
    EXPECT_EQ(Entries(), (std::vector<String>{"+/home/u/a.jpg", "-/home/u/b.jpg"})) << "the empty entry is skipped";

    dialogs.requests.clear();
    dialogs.Queue(ModalAnswer(mrOk, junk));
    form->AbrirClick(nullptr);
    // Request 0 is the open dialog and request 1 is the refusal box.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].text, "O arquivo \"" + junk + "\" não é um documento do Velvane e não foi aberto.");
    EXPECT_EQ(dialogs.requests[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(Entries(), (std::vector<String>{"+/home/u/a.jpg", "-/home/u/b.jpg"}));
    EXPECT_EQ(form->Cfg.cfg_FileInUse, path);
    EXPECT_EQ(form->Caption(), "Velvane 2.0 [" + path + "]");

    // The junk file is written into the store as the document in use, so the next Start tries to
    // reopen it.
    form->Cfg.cfg_FileInUse = junk;
    form->UpdateWinRegistry(nullptr);
    dialogs.requests.clear();
    Start();
    // Reopening at start gives one error box and leaves the window with no document and the plain
    // caption.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(form->CheckList->count(), 0);
    EXPECT_EQ(form->Caption(), "Velvane 2.0");
}

// Each close path asks before anything is written. Answers that keep the window leave the store
// without cfg_Action and the application running.
TEST_F(MainFormTest, ClosingAsksWhatTheWindowWouldLose)
{
    Start();
    // No document named: line 7, and No keeps the window and writes nothing.
    dialogs.Queue(mrNo);
    form->Close();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text, form->Msg(7));
    EXPECT_EQ(dialogs.requests[0].type, TMsgDlgType::mtWarning);
    EXPECT_FALSE(Stored().ValueExists("cfg_Action"));
    EXPECT_FALSE(Application->Terminated());

    // A changed document is offered for saving however the window closes;
    // Cancel leaves everything as it was.
    form->CheckList->addItem("a.jpg");
    form->Modified = true;
    dialogs.Queue(mrCancel);
    form->Widget()->close();  // the title bar's close button
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].text, form->Msg(20));
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->CheckList->count(), 1);

    dialogs.Queue(mrCancel);
    // Sair asks as well, making the third request, and Cancel keeps both the changes and the store
    // as they were.
    form->SairClick(nullptr);
    EXPECT_EQ(dialogs.requests.size(), 3u);
    EXPECT_TRUE(form->Modified);
    EXPECT_FALSE(Stored().ValueExists("cfg_Action"));
}

// A second start reads back what the first close wrote, the document's
// name (which holds a bar, the lines' separator) too.
TEST_F(MainFormTest, ADocumentWhoseNameHoldsABarIsReopened)
{
    // The bar in the file name matters because the settings keep the document's name while the
    // document's lines use a bar as separator.
    Start();
    String path = env.Path("lista|b.vnx");
    AtomicWriteFile(path, "1|/home/u/a.jpg\r\n0|www.example.com/b.jpg\r\n");
    // Loads the document directly, with no dialog.
    form->LoadImageList(path);
    form->SetWindowState(TWindowState::wsNormal);
    form->SetBounds(40, 50, 640, 480);
    form->FileSet->setVisible(true);
    // Designated initializers must follow TConfig's declaration order; every field is set to a
    // non-default value, so any one that fails to round-trip shows up at 562.
    const TConfig cfg{.cfg_Action = 2, .cfg_TimeLenght = 6, .cfg_Order = 1, .cfg_ProxyIP = "proxy.example.com",
                      .cfg_ProxyPort = 3128, .cfg_CurrentIMG = "www.example.com/b.jpg", .cfg_CurrentImgPos = 1,
                      .cfg_LastAplly = EncodeDate(2026, 12, 9) + EncodeTime(13, 45, 7, 0), .cfg_FileInUse = path,
                      .cfg_ConType = 4, .cfg_MailUser = "ana@example.com", .cfg_Activate = true,
                      .cfg_UseDefaultImage = true, .cfg_IEProxyAuto = false, .cfg_Silent = true, .cfg_Priority = 3};
    form->Cfg = cfg;
    // With a named, unchanged document, Close asks nothing and ends the application.
    form->Close();
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(Application->Terminated());

    // Closing stores WallPaperFile as the desktop's Wallpaper value.
    TRegistry desktop;
    ASSERT_TRUE(desktop.OpenKey("Control Panel\\Desktop", false));
    EXPECT_EQ(desktop.ReadString("Wallpaper"), WallPaperFile);

    // The second start reads back everything the first close stored: bounds, state, the file set's
    // visibility, all of Cfg and the document.
    Start();
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->Left(), 40);
    EXPECT_EQ(form->Top(), 50);
    EXPECT_EQ(form->Width(), 640);
    EXPECT_EQ(form->Height(), 480);
    EXPECT_FALSE(form->FileSet->isHidden());
    EXPECT_EQ(form->Cfg, cfg);
    EXPECT_EQ(Entries(), (std::vector<String>{"+/home/u/a.jpg", "-www.example.com/b.jpg"}));
    EXPECT_EQ(form->Caption(), "Velvane 2.0 [" + path + "]");
    EXPECT_EQ(form->Notebook->currentIndex(), 1) << "the reopened list is in front";
    EXPECT_EQ(form->Position, TPosition::poDesigned) << "where it was left";

    // A midnight change is written without a time and reads back the same.
    form->RecordApplied(EncodeDate(2026, 12, 9), -1, {});
    form->UpdateWinRegistry(nullptr);
    // Reads back equal to the bare date, with no time added on the way.
    EXPECT_EQ(Stored().ReadDateTime("cfg_LastAplly"), EncodeDate(2026, 12, 9));
}

TEST_F(MainFormTest, ClosingKeepsThePictureTheAgentRecordedMeanwhile)
{
    // A virtual display at 320×240, 24 bits deep. The test is skipped where the server program is
    // missing, and fails if it is installed but not running.
    test::XvfbServer x("320x240x24");
    if (!x.Installed()) GTEST_SKIP() << x.Problem();
    ASSERT_TRUE(x.Running()) << x.Problem();
    // The list's only entry is this 32×32 JPEG, checked.
    AtomicWriteFile(env.Path("a.jpg"), EncodeJpeg(QImage(32, 32, QImage::Format_RGB32)));
    AtomicWriteFile(env.Path("list.vnx"), "1|" + env.Path("a.jpg") + "\r\n");
    // The agent's settings, run once at start: no picture yet, an old change.
    for (const char* name : {"cfg_Action", "cfg_TimeLenght", "cfg_Order", "cfg_ProxyPort", "cfg_CurrentImgPos",
                             "cfg_ConType", "cfg_UseDefaultImage", "cfg_IEProxyAuto", "cfg_Silent", "cfg_Priority",
                             "cfg_LastImageError"})
        Stored().WriteInteger(name, 0);
    Stored().WriteBool("cfg_Activate", true);
    Stored().WriteString("cfg_FileInUse", env.Path("list.vnx"));
    // A change date far in the past, so the check at 600 can only pass if the program records a
    // later one.
    Stored().WriteDateTime("cfg_LastAplly", EncodeDate(2000, 1, 1));
    Start();
    {
        test::ScopedEnv display("DISPLAY", x.Display().c_str()), qpa("QT_QPA_PLATFORM", "xcb"),
            desktop("XDG_CURRENT_DESKTOP", nullptr);
        // Runs the program named by DORNWELL against the virtual display. It must exit with 0
        // within 60 seconds; XDG_CURRENT_DESKTOP is unset for the run.
        ASSERT_EQ(RunProgram(DORNWELL, {}, nullptr, std::chrono::seconds(60)), 0);
    }
    // The editor changed none of the agent's values: its save keeps them.
    form->Cfg.cfg_Action = 1;
    form->Close();
    EXPECT_TRUE(dialogs.requests.empty()) << dialogs.requests.front().text;
    EXPECT_EQ(Stored().ReadString("cfg_CurrentIMG"), env.Path("a.jpg"));
    EXPECT_GT(Stored().ReadDateTime("cfg_LastAplly"), EncodeDate(2000, 1, 2));
    EXPECT_EQ(Stored().ReadInteger("cfg_Action"), 1);
}

TEST_F(MainFormTest, AStartUpStepThatFailsDoesNotStopTheOthers)
{
    // Four kinds of bad start-up values: a missing document, state 5, a position at 90000 on both
    // axes, and a plain 500×500 size.
    Stored().WriteString("cfg_FileInUse", env.Path("gone.vnx"));
    Stored().WriteInteger("cfg_Priority", 1);
    Stored().WriteInteger("App_WindowState", 5);  // not a state: the stored one stays
    for (const char* name : {"App_Left", "App_Top"}) Stored().WriteInteger(name, 90000);  // no screen shows it
    for (const char* name : {"App_Width", "App_Height"}) Stored().WriteInteger(name, 500);
    Start();
    // A position no screen shows makes the window centre itself.
    EXPECT_EQ(form->Position, TPosition::poScreenCenter);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // The missing document is reported with code 2 and its name, and the later steps still run.
    EXPECT_THAT(dialogs.requests[0].text, HasSubstr("Erro Nº 2 | Não foi possível abrir o arquivo"));
    EXPECT_THAT(dialogs.requests[0].text, HasSubstr("gone.vnx"));
    EXPECT_EQ(form->Cfg.cfg_Priority, 1);
    // A stored priority of 1 sets the wallpaper thread to tpLower even though opening the document
    // failed.
    EXPECT_EQ(form->WallPaper->Priority(), TThreadPriority::tpLower);
    // State 5 is ignored and the default maximized state stays.
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(form->Caption(), "Velvane 2.0");
}

TEST_F(MainFormTest, ADamagedSettingsStoreIsReportedOnceAndTheWindowStillWorks)
{
    // The store file is filled with 4096 'x' bytes. The first value read, App_Top, fails with code
    // 1009; that is the only box, and Cfg stays at its defaults.
    String file = RegistryStore::CurrentUserFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    AtomicWriteFile(file, std::string(4096, 'x'));
    Start();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text,
              Box(1009, "Falha ao obter os dados de 'App_Top': O arquivo de configurações \"" + file +
                            "\" está danificado (o arquivo não é um banco de dados); mova-o para outro lugar para "
                            "começar com configurações vazias"));
    EXPECT_EQ(form->Cfg, TConfig{});
}

// The platform's messages and the system's reasons reach the box in the
// programs' language: a document that cannot be created or written, and a
// store a newer version left read-only.
TEST_F(MainFormTest, FailedSavesAreToldInPortuguese)
{
    Start();
    form->AddEntry("/fotos/praia.jpg", true);
    // Sets the document name, then queues SalvarClick so its exception reaches the application's
    // handler through the event loop. It waits for a box and returns its text, or an empty string
    // if none came before ProcessEventsUntil gave up.
    const auto save = [&](const String& path) {
        form->Cfg.cfg_FileInUse = path;
        dialogs.requests.clear();
        QMetaObject::invokeMethod(form->Widget(), [&] { form->SalvarClick(nullptr); }, Qt::QueuedConnection);
        return test::ProcessEventsUntil([&] { return !dialogs.requests.empty(); }) ? dialogs.requests[0].text : "";
    };
    const String nowhere = env.Path("nada/lista.vnx"), path = env.Path("lista.vnx");
    // A missing folder fails at creation with system code 2.
    EXPECT_EQ(save(nowhere), Box(2, "Não foi possível criar o arquivo \"" + nowhere + "\". Arquivo ou diretório inexistente"));
    {
        // A file-size limit of 4, held for this scope, makes the write fail with code 112.
        test::FileSizeLimit full(4);
        EXPECT_EQ(save(path), Box(112, "Não foi possível gravar o arquivo \"" + path + "\". Arquivo grande demais"));
    }

    // The store is written and closed first. The byte patched at offset 18 of its file then makes
    // the close report a read-only store.
    form->UpdateWinRegistry(nullptr);
    test::CloseSettingsStore();
    std::fstream(RegistryStore::CurrentUserFile(), std::ios::in | std::ios::out | std::ios::binary).seekp(18).put(3);
    dialogs.requests.clear();
    form->Close();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text,
              "As configurações não foram salvas: O arquivo de configurações \"" + RegistryStore::CurrentUserFile() +
                  "\" não pôde ser lido nem gravado (tentativa de gravar em um banco de dados somente leitura)\r\r"
                  "Tentar novamente?");
}

// Once sorted, moves swap with the row shown next to them, and the selection follows the moved
// entry.
TEST_F(MainFormTest, MovingAfterSortingSwapsWithTheNeighbourAsShown)
{
    Start();
    String path = env.Path("c.vnx");
    AtomicWriteFile(path, "1|c.jpg\r\n0|a.jpg\r\n1|b.jpg\r\n");
    form->LoadImageList(path);
    // Sorting counts as a change.
    form->Organizar1Click(nullptr);
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(Entries(), (std::vector<String>{"-a.jpg", "+b.jpg", "+c.jpg"}));
    form->Modified = false;
    Select(0);
    // a.jpg moves down past b.jpg even though the list is sorted; the order shown, not the sort,
    // decides the swap.
    form->MoveToDownClick(form->MoverParaBaixo);
    EXPECT_EQ(Entries(), (std::vector<String>{"+b.jpg", "-a.jpg", "+c.jpg"}));
    EXPECT_EQ(form->CheckList->currentRow(), 1);
    EXPECT_TRUE(form->CheckList->item(1)->isSelected()) << "the selection follows the entry";
    EXPECT_TRUE(form->Modified);
    form->MoveToDownClick(form->MoverParaBaixo);
    EXPECT_EQ(Entries(), (std::vector<String>{"+b.jpg", "+c.jpg", "-a.jpg"}));
    form->MoveToDownClick(form->MoverParaCima);
    form->MoveToDownClick(form->MoverParaCima);
    EXPECT_EQ(Entries(), (std::vector<String>{"-a.jpg", "+b.jpg", "+c.jpg"}));
    EXPECT_EQ(form->CheckList->currentRow(), 0);
    // What is added or loaded later still goes to its place in the order.
    form->AddEntry("ab.jpg", true);
    EXPECT_EQ(Entries(), (std::vector<String>{"-a.jpg", "+ab.jpg", "+b.jpg", "+c.jpg"}));
    AtomicWriteFile(path, "1|z.jpg\r\n1|m.jpg\r\n");
    form->LoadImageList(path);
    EXPECT_EQ(Entries(), (std::vector<String>{"+m.jpg", "+z.jpg"}));
}

// Sorting stays on through Fechar and Novo; a large document opened then is
// sorted once: letter case ignored, equal names in the document's order,
// each entry with its own check.
TEST_F(MainFormTest, ALargeDocumentOpensIntoTheSortedListInOrder)
{
    // Fails the test if it runs longer than 90 seconds.
    test::Watchdog watchdog(std::chrono::seconds(90), "opening a large document into a sorted list");
    std::vector<TImageEntry> document;
    std::mt19937 random(22);
    // 50000 rounds give 100000 entries in pairs that differ only in letter case. The random number
    // below 100000 can repeat, which adds exact duplicates with different checks.
    for (int i = 0; i < 50000; ++i) {
        const String n = std::to_string(random() % 100000);
        document.push_back({"/fotos/Viagem-" + n + ".jpg", i % 3 == 0});
        document.push_back({"/FOTOS/viagem-" + n + ".jpg", i % 2 == 0});
    }
    // Shuffling with the same seeded engine keeps the document's order reproducible.
    std::shuffle(document.begin(), document.end(), random);
    WriteImageList(env.Path("grande.vnx"), document);
    Start();
    // Turns sorting on with the empty document. Fechar, answered No, and Novo then show that it
    // survives both.
    form->Organizar1Click(nullptr);
    dialogs.Queue(mrNo);  // the sorted empty document is not saved
    form->FecharClick(nullptr);
    form->NovoClick(nullptr);
    dialogs.Queue(ModalAnswer(mrOk, env.Path("grande.vnx")));
    form->AbrirClick(nullptr);

    form->SaveImageList(env.Path("ordenado.vnx"));
    const std::vector<TImageEntry> sorted = ReadImageList(env.Path("ordenado.vnx"));
    ASSERT_EQ(sorted.size(), document.size());
    // Maps each text to the positions where it stood, in order. The seen counter hands out those
    // positions one by one, so the k-th time a text appears in the output it is matched to its
    // k-th place in the document.
    std::map<String, std::vector<size_t>> at;  // where each name stood, in order
    for (size_t i = 0; i < document.size(); ++i) at[document[i].Text].push_back(i);
    std::map<String, size_t> seen;
    for (size_t i = 0, before = 0; i < sorted.size(); ++i) {
        const size_t was = at[sorted[i].Text].at(seen[sorted[i].Text]++);
        EXPECT_EQ(sorted[i].Checked, document[was].Checked);
        // Compared ignoring case, so "/fotos/Viagem-7.jpg" and "/FOTOS/viagem-7.jpg" are equal.
        // Such a tie must keep increasing original positions, which makes the sort stable.
        const int order = i == 0 ? -1 : QString::fromStdString(sorted[i - 1].Text)
                                            .compare(QString::fromStdString(sorted[i].Text), Qt::CaseInsensitive);
        ASSERT_TRUE(order < 0 || (order == 0 && before < was)) << sorted[i].Text;
        before = was;
    }
}

TEST_F(MainFormTest, EntriesThatAreNotUtf8ComeBackByteForByte)
{
    // The three entries are a lone 0xE3 byte, valid UTF-8 for é, and the bytes 0x80 0xFF.
    Start();
    const String bytes = "1|/home/u/S\xE3o.jpg\r\n0|/home/u/caf\xC3\xA9.jpg\r\n1|/home/u/\x80\xFF.bmp\r\n";
    String path = env.Path("bytes.vnx");
    AtomicWriteFile(path, bytes);
    dialogs.Queue(ModalAnswer(mrOk, path));
    form->AbrirClick(nullptr);
    // Shown decoded: UTF-8 where it is, the Windows code page where not.
    EXPECT_EQ(form->CheckList->item(0)->text(), QString::fromUtf8("/home/u/São.jpg"));
    EXPECT_EQ(form->CheckList->item(1)->text(), QString::fromUtf8("/home/u/café.jpg"));
    EXPECT_EQ(form->CheckList->item(2)->text(), QString::fromUtf8("/home/u/€ÿ.bmp"));
    form->CheckList->item(1)->setCheckState(Qt::Checked);
    // Saving writes the original bytes back, not the decoded text; only the second entry's check
    // changes.
    form->SalvarClick(nullptr);
    EXPECT_EQ(ReadFileBytes(path), "1|/home/u/S\xE3o.jpg\r\n1|/home/u/caf\xC3\xA9.jpg\r\n1|/home/u/\x80\xFF.bmp\r\n");
    // EntryText returns the stored bytes, not the shown text.
    EXPECT_EQ(EntryText(form->CheckList->item(0)), "/home/u/S\xE3o.jpg");
}

TEST_F(MainFormTest, ACancelledSaveKeepsTheDocumentOnCloseAndNew)
{
    Start();
    form->NovoClick(nullptr);
    form->AddEntry("/home/u/a.jpg", true);
    form->Modified = true;
    for (auto command : {&TMainForm::FecharClick, &TMainForm::NovoClick}) {
        dialogs.Queue(mrYes);     // line 16: save the changes
        dialogs.Queue(mrCancel);  // and the save dialog is cancelled
        (form->*command)(nullptr);
        EXPECT_EQ(Entries(), std::vector<String>{"+/home/u/a.jpg"});
        EXPECT_TRUE(form->Modified);
        EXPECT_EQ(form->Caption(), "Velvane [ Sem nome ]");
    }
    ASSERT_EQ(dialogs.requests.size(), 4u);
    EXPECT_EQ(dialogs.requests[1].kind, ModalRequest::Kind::SaveFile);

    // Saved for real, the document closes.
    String path = env.Path("kept.vnx");
    dialogs.Queue(mrYes);
    dialogs.Queue(ModalAnswer(mrOk, path));
    form->FecharClick(nullptr);
    EXPECT_EQ(ReadFileBytes(path), "1|/home/u/a.jpg\r\n");
    EXPECT_EQ(form->CheckList->count(), 0);
    EXPECT_EQ(form->Caption(), "Velvane 2.0");
}

TEST_F(MainFormTest, AnAddressAddedToTheListIsAChange)
{
    Start();
    String path = env.Path("d.vnx");
    AtomicWriteFile(path, "1|/home/u/a.jpg\r\n");
    dialogs.Queue(ModalAnswer(mrOk, path));
    form->AbrirClick(nullptr);
    form->Nav_Url->setEditText("http://www.example.com/b.jpg");
    // The sender Nav_AddToList makes this handler add the address, unchecked, at the end of the
    // list.
    form->Nav_BackClick(form->Nav_AddToList);
    EXPECT_EQ(Entries(), (std::vector<String>{"+/home/u/a.jpg", "-http://www.example.com/b.jpg"}));
    EXPECT_TRUE(form->Modified);
    dialogs.Queue(mrYes);
    form->Close();  // asks line 20; Yes saves
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].text, form->Msg(20));
    EXPECT_EQ(ReadFileBytes(path), "1|/home/u/a.jpg\r\n0|http://www.example.com/b.jpg\r\n");
}

TEST_F(MainFormTest, AStoreThatRefusesTheLinesIsReportedAndTheValuesStay)
{
    Start();
    // The store and its tables must exist before the refusing SQL is installed.
    form->UpdateWinRegistry(nullptr);  // the store and its tables exist
    // Installs kRefuseSettingsWrites, after which this save throws and leaves WinRegistry's path
    // at the settings key.
    test::StoreSql(test::kRefuseSettingsWrites);
    form->Cfg.cfg_Action = 3;
    form->Cfg.cfg_MailUser = "ana@example.com";
    EXPECT_THROW(form->UpdateWinRegistry(nullptr), ERegistryException);
    EXPECT_EQ(form->WinRegistry->Path, "Software\\Velvane\\");

    // Closing says the settings were not saved, in the store's words, and
    // offers to try again before the window goes: tried again while the
    // store still refuses, then once it takes writes again.
    form->Cfg.cfg_FileInUse = env.Path("x.vnx");
    // Called on every request. When the second box appears, the refusing trigger is dropped, so
    // the retry answered there succeeds and no third box follows.
    dialogs.OnRequest = [&](const ModalRequest&) {
        if (dialogs.requests.size() == 2) test::StoreSql("DROP TRIGGER refuse");
    };
    dialogs.Queue(mrYes);
    dialogs.Queue(mrYes);
    form->Close();
    ASSERT_EQ(dialogs.requests.size(), 2u);
    for (const ModalRequest& r : dialogs.requests) {
        EXPECT_EQ(r.type, TMsgDlgType::mtError);
        EXPECT_EQ(r.buttons, mbYesNo);
        EXPECT_EQ(r.text, "As configurações não foram salvas: O arquivo de configurações \"" +
                              RegistryStore::CurrentUserFile() +
                              "\" não pôde ser lido nem gravado (a gravação foi recusada por uma restrição)\r\r"
                              "Tentar novamente?");
    }
    EXPECT_TRUE(Application->Terminated());
    // Values set before the refused save reach the store through the retried save at close.
    EXPECT_EQ(Stored().ReadInteger("cfg_Action"), 3);
    EXPECT_EQ(Stored().ReadString("cfg_MailUser"), "ana@example.com");
}

// A settings folder the user may not write: the settings and the document
// are there all the same, and the start says that they cannot be saved and
// why; the close says they were not.
TEST_F(MainFormTest, ASettingsFolderThatCannotBeWrittenIsReadAndSaysSo)
{
    Start();
    const String path = env.Path("viagem.vnx");
    AtomicWriteFile(path, "1|/home/u/a.jpg\r\n");
    form->Cfg.cfg_FileInUse = path;
    form->Cfg.cfg_Action = 2;
    // The settings and document name are written and the store closed before its folder loses its
    // owner write bit.
    form->UpdateWinRegistry(nullptr);
    test::CloseSettingsStore();
    const std::string folder = std::filesystem::path(RegistryStore::CurrentUserFile()).parent_path();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    {
        // Runs the start and the close below as a plain user, for this scope.
        test::AsPlainUser user;
        dialogs.requests.clear();
        // One warning at start, while the settings and the document still load.
        Start();
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].type, TMsgDlgType::mtWarning);
        EXPECT_EQ(dialogs.requests[0].text, "As configurações foram lidas, mas não poderão ser salvas: não é "
                                            "permitido gravar em \"" + folder + "\" (Permissão negada).");
        EXPECT_EQ(form->Cfg.cfg_Action, 2);
        EXPECT_EQ(Entries(), std::vector<String>{"+/home/u/a.jpg"});

        // No retry is offered through this answer, but the window still ends.
        dialogs.Queue(mrNo);  // not tried again: the window still closes, without them
        form->Close();
        ASSERT_EQ(dialogs.requests.size(), 2u);
        EXPECT_THAT(dialogs.requests[1].text, testing::StartsWith("As configurações não foram salvas: "));
        EXPECT_TRUE(Application->Terminated());
    }
    // Gives the folder back the owner write bit removed above.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(MainFormTest, OnlyAKeyPressedInTheListActsOnIt)
{
    Start();
    // The entry points at a file that does not exist.
    form->AddEntry(env.Path("missing.jpg"), true);
    Select(0);
    form->Widget()->show();
    auto send = [&](QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(form->CheckList, &event);
    };
    // The Enter that confirmed a dialog is released over the list.
    send(QEvent::KeyRelease, Qt::Key_Return);
    send(QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(form->CheckList->count(), 1);
    EXPECT_NE(form->StatusBar->Panel(1), form->Msg(10));

    send(QEvent::KeyPress, Qt::Key_Return);
    send(QEvent::KeyRelease, Qt::Key_Return);
    ASSERT_EQ(dialogs.requests.size(), 1u) << "the preview opens";
    EXPECT_EQ(dialogs.requests[0].kind, ModalRequest::Kind::Form);
    EXPECT_EQ(form->StatusBar->Panel(1), form->Msg(10));
}

TEST_F(EditorStart, RemovesWhatKilledSavesLeftOfItsDocumentAndProgramFolder)
{
    // Three stale files sit next to the document and the program, written with WriteOldFile: the
    // document's hidden temporary copy, a wallpaper temporary and a temp picture.
    std::filesystem::create_directories(env.Path("docs"));
    const std::string document = env.Path("docs/list.vnx");
    AtomicWriteFile(document, "1|/home/u/a.jpg\r\n");
    Stored().WriteString("cfg_FileInUse", document);
    const std::string program = GetAppFilePath();
    const std::vector<std::string> stale = {env.Path("docs/.list.vnx.Ab12Cd"), program + ".wallpaper.bmp.x9Y8z7",
                                            program + "temp-AbCdEf.jpg"};
    for (const auto& path : stale) test::WriteOldFile(path);
    // Another document's, and one the other program is writing right now.
    test::WriteOldFile(env.Path("docs/.other.vnx.Ab12Cd"));
    std::ofstream(program + ".kestrin.net.Zx12Cv") << "being written";

    // The start removes the stale files, still loads the document and asks nothing.
    Start();
    EXPECT_EQ(form->CheckList->count(), 1);
    for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(env.Path("docs/.other.vnx.Ab12Cd")));
    EXPECT_TRUE(std::filesystem::exists(program + ".kestrin.net.Zx12Cv"));
    EXPECT_TRUE(dialogs.requests.empty());
}
