// Whole windows of the library's controls in the class library's stored
// form: written and read back into a new window, and read from bytes built
// here by hand, so that the writer and the reader cannot share a mistake.

#include "components/ComponentLibrary.h"
#include "components/controls/VELButton.h"
#include "components/controls/VELDrawEdge.h"
#include "components/controls/VELTrayIcon.h"
#include "platform/graphics/IcoCodec.h"
#include "tests/support/FormBytes.h"
#include "tests/support/MemoryBytes.h"
#include "tests/support/PixelMap.h"
#include "tests/support/TempEnv.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <sstream>

using namespace velvane;

namespace {

std::string NameOf(const TComponent* component) { return component ? component->Name() : "nil"; }

// Everything the window's components hold that a stored form keeps, one
// line each.
std::string Described(TForm& form)
{
    std::ostringstream out;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent* c = form.Components(i);
        out << c->ClassName() << " " << c->Name();
        if (c->Tag) out << " tag " << c->Tag;
        if (auto* control = dynamic_cast<TControl*>(c)) {
            out << " at " << control->Left() << "," << control->Top() << " " << control->Width() << "x" << control->Height()
                << " hint '" << control->Hint() << "' help " << static_cast<int>(control->HelpType) << " '"
                << control->HelpKeyword << "' " << control->HelpContext << (control->Visible() ? " visible" : " hidden")
                << (dynamic_cast<QWidget*>(c)->parentWidget() == form.Widget() ? " on the window" : " elsewhere");
        }
        if (auto* b = dynamic_cast<TVELButton*>(c)) {
            out << " '" << b->Caption() << "' tab " << b->TabOrder() << " list " << NameOf(b->ImageList()) << " "
                << b->ListIndex() << "/" << b->ImageIndex() << " layout " << static_cast<int>(b->ButtonLayout().Alignment())
                << " spacing " << b->ButtonLayout().Spacing() << " result " << b->ModalResult << " menu "
                << NameOf(b->DropDownMenu()) << " glyph "
                << (b->Glyph().Empty() ? '-' : test::LetterOfColour(b->Glyph().Canvas().Pixels(3, 3)));
        }
        if (auto* t = dynamic_cast<TVELTrayIcon*>(c)) {
            out << " active " << t->Active() << " '" << t->Hint() << "' noclose " << t->NoClose << " minimized "
                << t->ShowMinimizedIcon << " menu " << NameOf(t->PopupMenu()) << " list " << NameOf(t->ImageList()) << " "
                << t->ListIndex << " mode " << static_cast<int>(t->TimerMode()) << " priority "
                << static_cast<int>(t->ThreadPriority) << " every " << t->Interval << " animated " << t->Animated()
                << " icon";
            const QImage& icon = t->Icon().Image();
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) out << " " << std::hex << icon.pixel(x, y) << std::dec;
        }
        out << "\n";
    }
    return out.str();
}

// A 2 x 2 icon of 32 bits, as an icon file holds it: red and half-transparent
// green on top, blue and a transparent pixel below (rows bottom-up, then the
// mask, set where transparent).
const std::string TinyIcon = std::string(
    "\0\0\1\0\1\0"                                                   // an icon file of one picture
    "\2\2\0\0\1\0\x20\0\x40\0\0\0\x16\0\0\0"                         // 2 x 2, 32 bits, 64 bytes at 22
    "\x28\0\0\0\2\0\0\0\4\0\0\0\1\0\x20\0\0\0\0\0\x18\0\0\0" "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "\xFF\0\0\xFF" "\0\0\0\0"                                        // blue, clear
    "\0\0\xFF\xFF" "\0\xFF\0\x80"                                    // red, half green
    "\x40\0\0\0" "\0\0\0\0",                                         // the clear one masked
    86);

struct StoredWindow : ::testing::Test {
    bool started = (test::EnsureApplication(), true);
    test::TempEnv env;
    test::ClassicColours classic;
    TComponentLibrary library;  // registers every class a window form names
};

} // namespace

TEST_F(StoredWindow, AWindowOfEveryControlReadsBackIntoANewWindowAndWritesTheSameBytes)
{
    TForm form(nullptr);
    form.SetName("Janela");
    auto* list = new TVELImageList(&form);
    list->SetName("ImageList1");
    auto* item = static_cast<TVELImageListItem*>(list->GetItem(list->AddItem(nullptr)));
    item->SetWidth(8), item->SetHeight(8);
    TBitmap red, lime;
    test::Paint(red, test::Rows(8, std::string(8, 'R'))), test::Paint(lime, test::Rows(8, std::string(8, 'G')));
    item->AddImage(&red, nullptr), item->AddImage(&lime, nullptr);
    auto* menu = new TPopupMenu(&form);
    menu->SetName("PopupMenu1");

    // Three buttons whose tab order runs against the order they were made.
    const char* const names[] = {"Btn_OK", "Btn_Cancel", "Btn_Help"};
    TVELButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new TVELButton(&form, form.Widget());
        buttons[i]->SetName(names[i]);
        buttons[i]->SetCaption(names[i] + 4);
        buttons[i]->SetBounds(16 + 90 * i, 200, 80, 26);
    }
    for (int i = 0; i < 3; ++i) buttons[i]->SetTabOrder(2 - i);
    TVELButton& ok = *buttons[0];
    ok.Tag = 27;
    ok.SetHint("Sair");
    ok.SetImageList(list);
    ok.SetIndex(0, 1);
    ok.ButtonLayout().SetAlignment(TVELAlignment::agBottomLeft);
    ok.ButtonLayout().SetSpacing(4);
    ok.ModalResult = mrOk;
    ok.HelpType = THelpType::htKeyword;
    ok.HelpKeyword = "sair";
    ok.SetDropDownMenu(menu);
    buttons[1]->HelpContext = 120;
    buttons[2]->SetVisible(false);

    auto* edge = new TVELDrawEdge(&form, form.Widget());
    edge->SetName("VELDrawEdge1");
    edge->SetBounds(8, 8, 281, 185);

    auto* tray = new TVELTrayIcon(&form);
    tray->SetName("TrayIcon");
    tray->BeginLoading();  // as a window builds it: activation waits for the rest
    tray->SetActive(false);
    tray->SetHint("Lumetra");
    TIcon icon;
    icon.SetImage(DecodeIco(TinyIcon));
    tray->SetIcon(icon);
    tray->NoClose = true;
    tray->ShowMinimizedIcon = true;
    tray->SetPopupMenu(menu);
    tray->SetImageList(list);
    tray->ListIndex = 1;
    tray->SetTimerMode(TVELTimerMode::tmHiTimer);
    tray->ThreadPriority = TThreadPriority::tpLower;
    tray->Interval = 500;
    LoadedComponents(tray);

    const std::string bytes = test::StoredFormOf(&form);
    TForm copy(nullptr);
    test::ReadStoredForm(bytes, &copy);
    EXPECT_EQ(Described(copy), Described(form));
    EXPECT_EQ(test::StoredFormOf(&copy), bytes);

    // Shown, the window shows the buttons it held, but not the hidden one.
    copy.Show();
    auto* okCopy = dynamic_cast<TVELButton*>(copy.FindComponent("Btn_OK"));
    ASSERT_NE(okCopy, nullptr);
    EXPECT_TRUE(okCopy->isVisible());
    EXPECT_TRUE(dynamic_cast<QWidget*>(copy.FindComponent("VELDrawEdge1"))->isVisible());
    EXPECT_FALSE(dynamic_cast<QWidget*>(copy.FindComponent("Btn_Help"))->isVisible());
    // The tag the form gave is the one a click handler reads.
    EXPECT_EQ(TagOf(okCopy), 27);
}

TEST_F(StoredWindow, AWindowBuiltByHandInTheStreamFormatReadsAndIsWrittenBackByteForByte)
{
    test::FormBytes form;
    form.Object("TForm", "Janela").End();
    form.Object("TVELImageList", "ImageList1").End().End();
    form.Object("TPopupMenu", "PopupMenu1").End().End();
    form.Object("TVELButton", "Btn_OK")
        .Int("Tag", 27).Int("Left", 16).Int("Top", 200).Int("Width", 80).Int("Height", 26)
        .Text("Hint", "Sair").Ident("HelpType", "htKeyword").Text("HelpKeyword", "sair")
        .Ident("ButtonLayout.Alignment", "agBottomLeft").Int("ButtonLayout.Spacing", 4)
        .Ident("ImageList", "ImageList1").Int("ImageIndex", 1)
        .Text("Caption", "&OK").Int("ModalResult", 1).Int("TabOrder", 2).Bool("Visible", true)
        .Ident("DropDownMenu", "PopupMenu1")
        .End().End();
    form.Object("TVELButton", "Btn_Cancel")
        .Int("Left", 106).Int("Top", 200).Int("Width", 80).Int("Height", 26).Int("HelpContext", 120)
        .Text("Caption", "Cancel").Int("TabOrder", 1).Bool("Visible", true)
        .End().End();
    form.Object("TVELButton", "Btn_Help")
        .Int("Left", 196).Int("Top", 200).Int("Width", 80).Int("Height", 26)
        .Text("Caption", "Help").Int("TabOrder", 0).Bool("Visible", false)
        .End().End();
    form.Object("TVELDrawEdge", "VELDrawEdge1").Int("Left", 8).Int("Top", 8).Int("Width", 281).Int("Height", 185).End().End();
    form.Object("TVELTrayIcon", "TrayIcon")
        .Bool("Active", false).Text("Hint", "Lumetra").Binary("Icon.Data", TinyIcon)
        .Bool("NoClose", true).Bool("ShowMinimizedIcon", true).Ident("PopupMenu", "PopupMenu1")
        .Ident("ImageList", "ImageList1").Int("ListIndex", 1).Ident("TimerMode", "tmHiTimer")
        .Ident("ThreadPriority", "tpLower").Int("Interval", 500)
        .End().End();
    form.End();

    TForm window(nullptr);
    test::ReadStoredForm(form.Bytes(), &window);
    EXPECT_EQ(Described(window),
              "TVELImageList ImageList1\n"
              "TPopupMenu PopupMenu1\n"
              "TVELButton Btn_OK tag 27 at 16,200 80x26 hint 'Sair' help 0 'sair' 0 visible on the window '&OK' tab 2 "
              "list ImageList1 0/1 layout 6 spacing 4 result 1 menu PopupMenu1 glyph -\n"
              "TVELButton Btn_Cancel at 106,200 80x26 hint '' help 1 '' 120 visible on the window 'Cancel' tab 1 "
              "list nil 0/0 layout 4 spacing 2 result 0 menu nil glyph -\n"
              "TVELButton Btn_Help at 196,200 80x26 hint '' help 1 '' 0 hidden on the window 'Help' tab 0 "
              "list nil 0/0 layout 4 spacing 2 result 0 menu nil glyph -\n"
              "TVELDrawEdge VELDrawEdge1 at 8,8 281x185 hint '' help 1 '' 0 visible on the window\n"
              "TVELTrayIcon TrayIcon active 0 'Lumetra' noclose 1 minimized 1 menu PopupMenu1 list ImageList1 1 "
              "mode 1 priority 2 every 500 animated 0 icon ffff0000 8000ff00 ff0000ff 0\n");
    EXPECT_EQ(test::StoredFormOf(&window), form.Bytes());
}

TEST_F(StoredWindow, VisibleIsTheControlsOwnSwitchWithOrWithoutAWindow)
{
    // Without a window: the button stores Visible always, the edge control
    // only when it differs from its default.
    TVELButton button(nullptr), hiddenButton(nullptr);
    TVELDrawEdge edge(nullptr), hiddenEdge(nullptr);
    hiddenButton.SetVisible(false);
    hiddenEdge.SetVisible(false);
    const std::string visibleTrue = "\x07Visible\x09", visibleFalse = "\x07Visible\x08";
    EXPECT_NE(test::StoredFormOf(&button).find(visibleTrue), std::string::npos);
    EXPECT_NE(test::StoredFormOf(&hiddenButton).find(visibleFalse), std::string::npos);
    EXPECT_EQ(test::StoredFormOf(&edge).find("Visible"), std::string::npos);
    EXPECT_NE(test::StoredFormOf(&hiddenEdge).find(visibleFalse), std::string::npos);
    // Nor does a button without a window show as a window of its own.
    button.SetVisible(true);
    EXPECT_FALSE(button.isVisible());

    // Read into controls without a window and into shown ones, each keeps
    // the switch it was stored with, and a shown window shows it or not.
    TForm shown(nullptr);
    shown.Show();
    for (TControl* source : std::initializer_list<TControl*>{&button, &hiddenButton, &edge, &hiddenEdge}) {
        const std::string bytes = test::StoredFormOf(source);
        for (bool inWindow : {false, true}) {
            QWidget* parent = inWindow ? shown.Widget() : nullptr;
            std::unique_ptr<TControl> target;
            if (dynamic_cast<TVELButton*>(source)) target = std::make_unique<TVELButton>(nullptr, parent);
            else target = std::make_unique<TVELDrawEdge>(nullptr, parent);
            if (inWindow) dynamic_cast<QWidget*>(target.get())->show();
            test::ReadStoredForm(bytes, target.get());
            EXPECT_EQ(target->Visible(), source->Visible()) << bytes;
            EXPECT_EQ(dynamic_cast<QWidget*>(target.get())->isVisible(), inWindow && source->Visible()) << bytes;
            if (!inWindow) {  // in a window a button has a tab order too
                EXPECT_EQ(test::StoredFormOf(target.get()), bytes);
            }
        }
    }
}
