#include "platform/forms/FormLook.h"
#include "tests/support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

using namespace velvane;

// A window laid out by hand for the classic font: at a larger desktop font
// it grows, across and down apart, as far as its widest text needs, every
// place with it; at the classic font it keeps its laid-out size; and it
// follows a change of the desktop's font.
TEST(FormLook, AWindowLaidOutForTheClassicFontGrowsWithItsText)
{
    test::EnsureQtApp();
    const QFont desktop = QApplication::font();
    QFont classic(QStringLiteral("DejaVu Sans"), 8);
    QApplication::setFont(classic);
    const auto build = [](QWidget& window) {
        SetClassicFont(&window);
        window.setFixedSize(260, 60);
        auto* label = new QLabel(QStringLiteral("Prioridade de download"), &window);
        label->setGeometry(100, 20, 150, 15);
        auto* other = new QLabel(QStringLiteral("IP:"), &window);
        other->setGeometry(10, 40, 20, 15);
        FitToFont(&window);
        return std::pair(label, other);
    };
    QWidget same;
    build(same);
    EXPECT_EQ(same.size(), QSize(260, 60)) << "the classic font: as laid out";

    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    QWidget window;
    auto [label, other] = build(window);
    const QSize need = label->minimumSizeHint();
    EXPECT_GE(label->width(), need.width());
    EXPECT_GE(label->height(), need.height());
    EXPECT_GE(window.width(), label->geometry().right() + 1);
    // The places grew by the same factors as the sizes.
    EXPECT_NEAR(double(label->x()) / 100, double(window.width()) / 260, 0.02);
    EXPECT_NEAR(double(other->y()) / 40, double(window.height()) / 60, 0.05);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "still a fixed size";

    // Back to the classic font: the window lays itself out again.
    QApplication::setFont(classic);
    for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(260, 60));
    EXPECT_EQ(label->geometry(), QRect(100, 20, 150, 15));
    QApplication::setFont(desktop);
}
