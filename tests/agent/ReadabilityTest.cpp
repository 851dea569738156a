// The agent's windows in a light scheme at a usual font size and in a dark
// scheme at 14 points, with values longer than their boxes.

#include "tests/agent/AgentFixture.h"

#include "dialogs/Unt_Progress.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileUtils.h"
#include "tests/support/QtApp.h"
#include "tests/support/Readability.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>

using namespace velvane;
using velvane::test::AgentTest;
using velvane::test::Filled;

TEST_F(AgentTest, EveryWindowReadsInALightAndADarkSchemeAtAnyFontSize)
{
    // The picture and settings file are written once, before the loop, and every look reuses them.
    const String picture = Jpeg("fotografia-de-uma-paisagem-ao-entardecer-com-um-nome-bem-comprido.jpg",
                                Filled(8, 8, qRgb(0, 0, 255)));
    AtomicWriteFile(GetAppFilePath() + "kestrin.net",
                    "Velvane\r\nhost=http://www.velvane.example/uma/pagina/de/enderecos/bem/longa/index.html\r\n"
                    "mailto=sugestoes-e-reclamacoes-dos-usuarios@velvane.example\r\n");
    for (const test::Look& look : test::Looks()) {
        test::LookApplied applied(look);
        // Each look builds a new form, so it is laid out under that look's scheme and font.
        StartWith({picture}, {{"cfg_CurrentIMG", picture}, {"cfg_Action", "2"}, {"cfg_TimeLenght", "12"}});
        // The progress window is made only once; each look shows it and then just closes it.
        if (!FormProgress) FormProgress = new TFormProgress(nullptr);
        form->ConStatus->SetPanel(1, "Atualizando configurações, aguarde...");
        const auto check = [&](const char* name, QWidget* window) {
            window->show();
            // A window laid out anew for its font: the lay-out, then its new size.
            for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents();
            std::string lines;
            // Each fault goes on its own indented line, so one failure lists all of them.
            for (const std::string& fault : test::Unreadable(window, name)) lines += "\n  " + fault;
            EXPECT_TRUE(lines.empty()) << look.name << ", " << name << ":" << lines;
        };
        check("window", form->Widget());
        EXPECT_GT(QFontInfo(form->TopLine->font()).pixelSize(), QFontInfo(form->Label1->font()).pixelSize())
            << "the heading stands above the values";
        int seen = 0;
        // The about window is modal, so it is checked from inside the request hook while it is
        // open. Other kinds of request are ignored.
        dialogs.OnRequest = [&](const ModalRequest& r) {
            if (r.kind != ModalRequest::Kind::Form) return;
            ++seen;
            check("about", r.form->Widget());
        };
        form->SobreClick(nullptr);
        dialogs.OnRequest = nullptr;
        // SobreClick has to raise exactly one form request.
        EXPECT_EQ(seen, 1);
        check("progress", FormProgress->Widget());
        FormProgress->Close();
        // The form is deleted here so the next look's StartWith builds a fresh one.
        delete form;
        form = nullptr;
    }
}
