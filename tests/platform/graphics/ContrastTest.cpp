#include "platform/graphics/Contrast.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace velvane;

TEST(Contrast, RatiosAsTheGuidelinesCountThem)
{
    const struct {
        QRgb a, b;
        double ratio;
    } cases[] = {
        {qRgb(0, 0, 0), qRgb(255, 255, 255), 21.0},
        {qRgb(119, 119, 119), qRgb(255, 255, 255), 4.48},  // the grey just short of 4.5
        {qRgb(255, 255, 255), qRgb(166, 202, 240), 1.70},  // white on the about box's light blue
        {qRgb(0, 64, 192), qRgb(90, 90, 92), 1.22},        // the blue arrow on a dark button face
        {qRgb(80, 80, 80), qRgb(80, 80, 80), 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01);
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
    }
}

// A colour that falls short becomes the nearest tint of its own hue that
// reads on every ground: lighter on dark grounds, darker on light ones.
TEST(Contrast, DistinctTintsKeepTheHueAndJustReachTheRatio)
{
    const QRgb blue = qRgb(0, 64, 192), darkFace = qRgb(90, 90, 92), lightFace = qRgb(239, 239, 239);
    EXPECT_EQ(Distinct(blue, {lightFace}), blue) << "it reads there already";

    const QRgb lifted = Distinct(blue, {darkFace, qRgb(80, 80, 84)});
    EXPECT_GE(ContrastRatio(lifted, darkFace), ReadableContrast);
    EXPECT_GE(ContrastRatio(lifted, qRgb(80, 80, 84)), ReadableContrast);
    EXPECT_LT(ContrastRatio(lifted, darkFace), ReadableContrast + 0.2) << "no further than needed";
    EXPECT_GT(RelativeLuminance(lifted), RelativeLuminance(blue));
    EXPECT_TRUE(qBlue(lifted) > qGreen(lifted) && qGreen(lifted) > qRed(lifted)) << QColor(lifted).name().toStdString();

    const QRgb green = qRgb(0, 128, 0);
    const QRgb darkened = Distinct(green, {lightFace});
    EXPECT_GE(ContrastRatio(darkened, lightFace), ReadableContrast);
    EXPECT_LT(RelativeLuminance(darkened), RelativeLuminance(green));
    EXPECT_EQ(qRed(darkened), 0);

    // Neither end reaches 4.5 against both of these grounds: the better end.
    EXPECT_EQ(Distinct(qRgb(120, 120, 120), {qRgb(0, 0, 0), qRgb(176, 176, 176)}), qRgb(255, 255, 255));
}

// Only the outline counts: a colour inside the glyph, with the glyph's own
// colours around it, stays; the clear ground and the alpha stay too.
TEST(Contrast, AGlyphsOutlineIsTintedAndItsInsideKept)
{
    const QRgb blue = qRgb(0, 64, 192), red = qRgb(192, 0, 0), face = qRgb(34, 32, 32);
    QImage glyph(5, 5, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x) glyph.setPixel(x, y, blue);
    glyph.setPixel(2, 2, red);  // inside, blue all round it
    glyph.setPixel(2, 1, qRgb(0, 80, 0));  // on the outline by its top side alone
    glyph.setPixel(0, 0, qRgba(0, 64, 192, 100));  // a faint fringe pixel of the same blue

    const QImage readable = ReadableGlyph(glyph, {face});
    const QRgb outline = readable.pixel(1, 1);
    EXPECT_GE(ContrastRatio(outline, face), ReadableContrast);
    EXPECT_EQ(readable.pixel(3, 3), outline);
    EXPECT_EQ(readable.pixel(2, 2), glyph.pixel(2, 2)) << "the inside keeps its colour";
    EXPECT_GE(ContrastRatio(readable.pixel(2, 1), face), ReadableContrast);
    EXPECT_EQ(qAlpha(readable.pixel(4, 4)), 0);
    EXPECT_EQ(readable.pixel(0, 0), (outline & 0xFFFFFFu) | (100u << 24)) << "the same colour, its own alpha";

    EXPECT_EQ(ReadableGlyph(glyph, {qRgb(255, 255, 255)}), glyph) << "a glyph that reads comes back as it was";
}
