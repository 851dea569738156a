// Every window and dialog of the editor, as its own commands open them, in a
// light scheme at a usual font size and in a dark scheme at 14 points, with
// values longer than their boxes.

#include "editor/Main.h"

#include "dialogs/Unt_Progress.h"
#include "editor/FileSet.h"
#include "editor/NetConnection.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileUtils.h"
#include "tests/support/QtApp.h"
#include "tests/support/Readability.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TempEnv.h"
#include "tests/support/TestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QStackedWidget>

#include <functional>

using namespace velvane;

namespace {

// A name longer than most boxes. It is the picture's file name on disk and the tail of the
// address-box text, so both must read well when cut off.
const char kLongName[] = "fotografia-de-uma-paisagem-ao-entardecer-com-um-nome-bem-comprido.jpg";

// Puts each fault on its own indented line, so a failed expectation lists every unreadable widget
// under its look and window. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

} // namespace

TEST(Readability, EveryEditorWindowReadsInALightAndADarkSchemeAtAnyFontSize)
{
    test::EnsureApplication();
    test::TempEnv env;
    // Cleared before any form is created, so each form built below starts without the connection
    // watch. It is not set back here.
    TMainForm::WatchConnection = false;
    const String picture = env.Path(kLongName);
    AtomicWriteFile(picture, EncodeJpeg(QImage(120, 80, QImage::Format_RGB32)));
    // Bytes that are no JPEG, behind row 1 of the list, for the preview of an unreadable picture.
    AtomicWriteFile(env.Path("ruim.jpg"), "not a picture");

    // A look stays applied while its LookApplied lives, which is one pass. The form is created,
    // checked and deleted inside that pass.
    for (const test::Look& look : test::Looks()) {
        test::LookApplied applied(look);
        test::ScriptedResponder dialogs;
        auto* form = Application->CreateForm<TMainForm>();
        // FormProgress is global and created only once, so later looks reuse the same box.
        if (!FormProgress) FormProgress = new TFormProgress(nullptr);
        form->Cfg.cfg_MailUser = "alguem.com.um.endereco.comprido@provedor-de-correio.example";
        form->NetConnection->Host = "http://www.velvane.example/uma/pagina/de/enderecos/bem/longa/index.html";
        form->NetConnection->MailTo = "sugestoes-e-reclamacoes-dos-usuarios@velvane.example";
        // Row 0 is the good picture and row 1 the bad one. The open steps below select rows by
        // these numbers.
        for (const String& entry : {picture, env.Path("ruim.jpg")}) form->CheckList->addItem(QString::fromStdString(entry));
        form->Nav_Url->setEditText(QString::fromStdString("http://www.velvane.example/imagens/" + String(kLongName)));
        form->StatusBar->SetPanel(1, "Não foi possível atualizar arquivo de configurações!");
        form->Show();
        if (form->FileSet->isHidden()) form->File_FrameClick(nullptr);  // the file pane too
        ASSERT_TRUE(form->FileSet->SetDirectory(env.Root()));
        form->FileSet->FileList->setCurrentRow(0);
        form->CheckList->setCurrentRow(0);
        form->Notebook->setCurrentWidget(form->CheckList);  // the list's page

        const auto check = [&](const std::string& name, QWidget* window) {
            window->show();
            // A window laid out anew for its font: the lay-out, then its new size.
            for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents();
            const std::vector<std::string> faults = test::Unreadable(window, name);
            EXPECT_TRUE(faults.empty()) << look.name << ", " << name << ":" << Joined(faults);
        };
        const struct {
            const char* name;
            std::function<void()> open;
        } windows[] = {
            {"main window", [] {}},
            {"preview from the file pane", [&] { form->Frame_FileSet1FileListDblClick(form->FileSet->FileList); }},
            {"preview from the list", [&] { form->ImagePreviewClick(form->ImagePreview); }},
            {"preview of an unreadable picture",
             [&] {
                 // Row 1 stays selected after this step, so the e-mail step below goes back to row
                 // 0 first.
                 form->CheckList->setCurrentRow(1);
                 form->ImagePreviewClick(form->ImagePreview);
             }},
            {"settings", [&] { form->SetUpClick(nullptr); }},
            {"share by e-mail",
             [&] {
                 form->CheckList->setCurrentRow(0);
                 form->CompartilharImagemClick(nullptr);
             }},
            {"about", [&] { form->Sobre1Click(nullptr); }},
        };
        // Each command must open exactly one modal form. The responder hook checks that form while
        // it is up, and seen counts how many came.
        for (const auto& w : windows) {
            int seen = 0;
            dialogs.OnRequest = [&](const ModalRequest& r) {
                if (r.kind != ModalRequest::Kind::Form) return;
                ++seen;
                check(w.name, r.form->Widget());
            };
            // The main window is shown, not opened modally, so it is checked directly and counted
            // by hand.
            if (std::string(w.name) == "main window") check(w.name, form->Widget()), ++seen;
            else w.open();
            EXPECT_EQ(seen, 1) << look.name << ", " << w.name;
        }
        // Cleared because the hook captures the loop's w by reference, and w no longer exists
        // after the loop.
        dialogs.OnRequest = nullptr;
        // None of the commands opens the progress box, so it is shown and checked here directly,
        // then closed before the form goes.
        check("progress", FormProgress->Widget());
        FormProgress->Close();
        delete form;
    }
}
