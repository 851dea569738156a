/*
 * Drives a TElidedLabel through widths that hold its text and widths that don't. It checks that
 * the shown text shortens in the middle to fit while text() stays whole, and that the whole value
 * becomes the tip only once shortened. It also checks that a frame, and a tip the owner sets,
 * survive. Each tip check follows a grab(), which renders the label first.
 */
#include "platform/forms/ElidedLabel.h"
#include "tests/support/QtApp.h"

#include <gtest/gtest.h>

using namespace velvane;

TEST(ElidedLabel, ALongValueIsShortenedInTheMiddleAndKeptWhole)
{
    test::EnsureQtApp();
    const QString path = QStringLiteral("/home/alguem/Imagens/uma-fotografia-com-um-nome-bem-comprido.jpg");
    TElidedLabel label(path, nullptr);
    label.resize(label.fontMetrics().horizontalAdvance(path) + 10, 20);
    EXPECT_EQ(label.ShownText(), path) << "room enough: whole";
    label.grab();
    EXPECT_EQ(label.toolTip(), QString());

    // At half the text's advance the label must shorten, keeping both ends around U+2026, the
    // horizontal ellipsis.
    label.resize(label.fontMetrics().horizontalAdvance(path) / 2, 20);
    const QString shown = label.ShownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home")) && shown.endsWith(QStringLiteral(".jpg")) &&
                shown.contains(QChar(0x2026)))
        << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.width());
    EXPECT_EQ(label.text(), path);
    label.grab();
    EXPECT_EQ(label.toolTip(), path) << "the whole value as its tip";
    EXPECT_LT(label.minimumSizeHint().width(), label.width()) << "a layout may give it less than the whole text";

    // A frame is drawn as a plain label draws it.
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    const QImage framed = label.grab().toImage();
    EXPECT_NE(framed.pixel(0, label.height() / 2), framed.pixel(label.width() / 2, 1)) << "a frame at its edge";

    // A tip of the owner's own is kept.
    label.setToolTip(QStringLiteral("Visite nosso site"));
    label.grab();
    EXPECT_EQ(label.toolTip(), QStringLiteral("Visite nosso site"));
}
