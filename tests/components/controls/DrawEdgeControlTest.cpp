/*
 * Checks TVELDrawEdge's frame painting, bounds-change and mouse events, and the storing of its
 * placement, all on a shown form. The fixture paints the form background a marker colour and
 * places a 40 x 40 control at 10,20. Shot grabs the whole form and turns a rectangle, given in the
 * control's own coordinates, into letters with one text line per pixel row. Tests change the
 * style, sides, flags, bounds, anchors and constraints, then compare the letters or the stored
 * form.
 */
#include "components/controls/VELDrawEdge.h"
#include "platform/forms/Form.h"
#include "tests/support/MemoryBytes.h"
#include "tests/support/PixelMap.h"
#include "tests/support/QtApp.h"

#include <gtest/gtest.h>

#include <QEnterEvent>

#include <string>
#include <tuple>
#include <vector>

using namespace velvane;
using velvane::test::PixelMap;

namespace {

struct EdgeControl : ::testing::Test {
    EdgeControl()
    {
        // The parent shows the marker colour wherever the control draws nothing.
        QPalette palette = form.Widget()->palette();
        palette.setColor(QPalette::Window, QColor(0xFF, 0x00, 0xFF));
        form.Widget()->setPalette(palette);
        form.Widget()->setAutoFillBackground(true);
        form.SetBounds(50, 50, 120, 80);
        form.Show();
        edge = new TVELDrawEdge(&form, form.Widget());
        edge->SetBounds(10, 20, 40, 40);
        edge->show();
    }

    // Part of the control as it shows on its parent, as letters.
    std::string Shot(int left, int top, int right, int bottom)
    {
        PixelMap p(1, 1);
        p.image = form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The control's offset of 10,20 is added to the rectangle. The right and bottom edges are
        // exclusive, so (0, 0, 40, 1) yields one row of 40 letters.
        return p.Map(TRect{left + 10, top + 20, right + 10, bottom + 20});
    }

    // This runs before form is constructed, so the Qt application exists first.
    bool qt = (velvane::test::EnsureQtApp(), true);
    velvane::test::ClassicColours classic;
    TForm form{nullptr};
    TVELDrawEdge* edge = nullptr;
};

} // namespace

TEST_F(EdgeControl, NewControlIsAnEtchedFrameOnAllFourSides)
{
    // Each side of the etched frame is two pixels deep. The outer line is 'S' up to the last
    // pixel, which is 'H'.
    EXPECT_EQ(Shot(0, 0, 40, 1), std::string(39, 'S') + "H\n");
    EXPECT_EQ(Shot(0, 1, 40, 2), "SH" + std::string(36, 'H') + "SH\n");
    EXPECT_EQ(Shot(0, 20, 40, 21), "SH" + std::string(36, '.') + "SH\n");
    EXPECT_EQ(Shot(0, 38, 40, 40), std::string(39, 'S') + "H\n" + std::string(40, 'H') + "\n");

    // Sunken, soft, the bottom side only.
    edge->SetEdgeStyle(TVELEdgeStyle::etSunken);
    edge->SetFrameSides(FrameSide(TVELFrameSide::fsBottom));
    edge->SetFlag(1, true);
    // Above row 38 nothing but the background and line breaks remain, so only the bottom side is
    // drawn.
    EXPECT_EQ(Shot(0, 0, 40, 38).find_first_not_of(".\n"), std::string::npos);
    EXPECT_EQ(Shot(0, 38, 40, 40), std::string(40, 'L') + "\n" + std::string(40, 'H') + "\n");

    // A diagonal ending top right over a filled face.
    edge->SetStyle(TVELDrawEdgeStyle::esDiagonal);
    edge->SetDiagonalStyle(TVELDiagonalStyle::dsEndTopRight);
    edge->SetEdgeStyle(TVELEdgeStyle::etEtched);
    edge->SetFlag(0, true);
    edge->SetFlag(1, false);
    // In the top-right 4 x 4 corner the diagonal steps one pixel per row. Its 'S' has an 'H' just
    // to the right, and 'F' fills the rest.
    EXPECT_EQ(Shot(36, 0, 40, 4), "FFFS\nFFSH\nFSHF\nSHFF\n");

    // The standard style is a border; the edge settings do not count.
    edge->SetStyle(TVELDrawEdgeStyle::esStandard);
    // Only a one-pixel 'S' line shows on the top and left; inside is background.
    EXPECT_EQ(Shot(0, 0, 3, 3), "SSS\nS..\nS..\n");
}

TEST_F(EdgeControl, BoundsChangesAndMouseEvents)
{
    std::vector<int> kinds;
    edge->OnBoundsChange = [&](TPersistent*, int k) { kinds.push_back(k); };
    edge->SetBounds(12, 20, 40, 40);
    edge->SetBounds(12, 20, 30, 40);
    edge->SetBounds(0, 0, 10, 10);
    // Setting the same bounds again raises no event.
    edge->SetBounds(0, 0, 10, 10);
    edge->BeginLoading();
    // While the control is loading, a bounds change raises no event either. So the list holds
    // exactly three kinds: moved (x 10 to 12), resized (width 40 to 30), and both at once.
    edge->SetBounds(5, 5, 20, 20);
    EXPECT_EQ(kinds, (std::vector<int>{bckMoved, bckResized, bckMoved | bckResized}));

    int entered = 0, left = 0;
    edge->OnMouseEnter = [&](TPersistent*) { ++entered; };
    edge->OnMouseExit = [&](TPersistent*) { ++left; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    for (int i : {0, 1, 2}) {
        edge->SetEnabled(i != 1);
        edge->SetDesigning(i == 2);
        // Passes are enabled, then disabled, then designing. Only the first pass counts entering
        // or leaving.
        QCoreApplication::sendEvent(edge, &enter), QCoreApplication::sendEvent(edge, &leave);
    }
    EXPECT_EQ(entered, 1) << "not for a disabled control, nor while designing";
    EXPECT_EQ(left, 1);
}

TEST_F(EdgeControl, AlignAnchorsConstraintsAndHintsArePlacedAndStored)
{
    // A bounded size, kept at the bottom right as the window grows.
    edge->Placement().Constraints().SetBound(1, 30);  // MaxWidth
    edge->Placement().Constraints().SetBound(2, 5);   // MinHeight
    edge->SetBounds(60, 40, 50, 2);
    // Width 50 is cut to MaxWidth 30, and height 2 is raised to MinHeight 5.
    EXPECT_EQ(edge->geometry(), QRect(60, 40, 30, 5));
    edge->Placement().SetAnchors(akRight | akBottom);
    edge->Hints().SetShowHint(true);
    auto* top = new TVELDrawEdge(&form, form.Widget());
    top->Placement().SetAlign(TAlign::alTop);
    top->SetBounds(5, 5, 10, 8);
    // An alTop control ignores the given left, top and width. It spans the form's 120 pixels at
    // 0,0 and keeps its height of 8.
    EXPECT_EQ(top->geometry(), QRect(0, 0, 120, 8));
    form.Widget()->resize(150, 100);
    // Anchored right and bottom, the control keeps its distances as the form grows by 30 x 20:
    // 60,40 becomes 90,60. The move happens as resize events are processed, hence the wait.
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return edge->geometry() == QRect(90, 60, 30, 5); }))
        << edge->geometry().x() << "," << edge->geometry().y();
    EXPECT_EQ(top->width(), 150);

    // The stored form keeps all of it.
    const auto placed = [](TVELDrawEdge* c) {
        auto& p = c->Placement();
        return std::tuple(p.Align(), p.Anchors(), p.Constraints().MaxWidth(), p.Constraints().MinHeight(),
                          c->Hints().ShowHint(), c->Hints().ParentShowHint());
    };
    for (TVELDrawEdge* control : {edge, top}) {
        const std::string bytes = test::StoredFormOf(control);
        TForm other{nullptr};
        other.Widget()->resize(form.Widget()->size());  // an aligned control's bounds follow its window
        auto* copy = new TVELDrawEdge(&other, other.Widget());
        test::ReadStoredForm(bytes, copy);
        EXPECT_EQ(test::StoredFormOf(copy), bytes);
        EXPECT_EQ(placed(copy), placed(control));
    }
    // Anchors are stored as a set of identifier names.
    EXPECT_NE(test::StoredFormOf(edge).find("\x07" "Anchors\x0B\x07" "akRight\x08" "akBottom\x00"), std::string::npos);
}
