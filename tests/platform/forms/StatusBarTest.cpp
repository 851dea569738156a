/*
 * Checks that TStatusBar holds panel texts set before any bar exists and hands them over in
 * PlaceIn, which makes QLabels named Panel0, Panel1 and so on.
 */
#include "platform/forms/StatusBar.h"
#include "platform/forms/FormLook.h"
#include "tests/support/QtApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

using namespace velvane;

TEST(StatusBar, PanelsKeepTheirTextsUntilABarTakesThemAndTheLastStretches)
{
    test::EnsureQtApp();
    // The panels exist before any bar; the text set here must reach the label PlaceIn makes.
    TStatusBar later({150, 250});
    later.SetPanel(1, "Conectado.");

    QStatusBar bar;
    bar.setSizeGripEnabled(false);
    SetClassicFont(&bar);  // the widths stand beside the classic font
    later.PlaceIn(&bar);
    bar.resize(600, 24);
    bar.show();
    const auto* first = bar.findChild<QLabel*>("Panel0");
    const auto* second = bar.findChild<QLabel*>("Panel1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->text().toStdString(), "Conectado.");
    EXPECT_EQ(first->width(), 150);
    EXPECT_LT(first->geometry().right(), second->geometry().left());
    EXPECT_GT(second->width(), 250) << "the last takes what is left";

    // Beside a larger font the fixed panel is wider by as much.
    TStatusBar large({150, 250});
    QStatusBar other;
    other.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    large.PlaceIn(&other);
    // The width is read before any show() or resize, so PlaceIn alone set it.
    EXPECT_GT(other.findChild<QLabel*>("Panel0")->width(), 240);
}
