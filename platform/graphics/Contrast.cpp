/*
 * Computes WCAG relative luminance and contrast ratios, and finds tints that reach a wanted ratio.
 * Distinct mixes a colour towards white and towards black, halving (ShareNeeded) to find the least
 * share that passes against every ground, and takes the smaller share. ReadableGlyph applies
 * Distinct to each colour found on a glyph's outline and recolours every pixel of that colour,
 * keeping its alpha.
 */
#include "platform/graphics/Contrast.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velvane {

namespace {

double Linear(int channel)
{
    // The sRGB curve turns a 0 to 255 channel into linear light.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double WorstContrast(QRgb colour, const std::vector<QRgb>& grounds)
{
    // 21 is the highest ratio possible, so any ground lowers it; no grounds at all gives 21.
    double worst = 21;
    for (QRgb ground : grounds) worst = std::min(worst, ContrastRatio(colour, ground));
    return worst;
}

QRgb Mix(QRgb colour, QRgb towards, double t)
{
    // t of 0 gives colour, 1 gives towards. Example: a channel going from 100 to 255 at 0.5 is
    // 177.5, rounded to 178.
    const auto channel = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
    return qRgb(channel(qRed(colour), qRed(towards)), channel(qGreen(colour), qGreen(towards)),
                channel(qBlue(colour), qBlue(towards)));
}

// The least share of towards mixed into colour that reaches ratio; 2 when
// even towards itself does not.
double ShareNeeded(QRgb colour, QRgb towards, const std::vector<QRgb>& grounds, double ratio)
{
    // 2 is larger than any real share, so in Distinct the other direction wins or both count as
    // out of reach.
    if (WorstContrast(towards, grounds) < ratio) return 2;
    double low = 0, high = 1;
    // Contrast grows steadily along the way out from a ground, so halving
    // finds the point; 1/256 is finer than a channel step.
    for (int step = 0; step < 8; ++step) {
        const double mid = (low + high) / 2;
        (WorstContrast(Mix(colour, towards, mid), grounds) >= ratio ? high : low) = mid;
    }
    // high always passes, having started at 1, which was checked above; after 8 halvings it is
    // within 1/256 of the least share.
    return high;
}

} // namespace

double RelativeLuminance(QRgb colour)
{
    return 0.2126 * Linear(qRed(colour)) + 0.7152 * Linear(qGreen(colour)) + 0.0722 * Linear(qBlue(colour));
}

double ContrastRatio(QRgb a, QRgb b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb Distinct(QRgb colour, const std::vector<QRgb>& grounds, double ratio)
{
    // Without grounds or with enough contrast already, the colour comes back unchanged.
    if (grounds.empty() || WorstContrast(colour, grounds) >= ratio) return colour;
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const double lighter = ShareNeeded(colour, white, grounds, ratio);
    const double darker = ShareNeeded(colour, black, grounds, ratio);
    // When neither tint reaches ratio, plain white or black is used, whichever has the better
    // worst contrast; ties go to white.
    if (lighter > 1 && darker > 1)  // a ground half way: the better end
        return WorstContrast(white, grounds) >= WorstContrast(black, grounds) ? white : black;
    // Equal shares favour the lighter tint.
    return lighter <= darker ? Mix(colour, white, lighter) : Mix(colour, black, darker);
}

QImage ReadableGlyph(const QImage& glyph, const std::vector<QRgb>& grounds, double ratio)
{
    const QImage picture = glyph.convertToFormat(QImage::Format_ARGB32);
    const int w = picture.width(), h = picture.height();
    // Alpha of 128 or more is solid; outside the picture counts as clear, so solid pixels on the
    // edge are outline.
    const auto solid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && qAlpha(picture.pixel(x, y)) >= 128;
    };
    std::map<QRgb, QRgb> tints;  // opaque colour -> its tint
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only outline pixels choose tints; fully enclosed pixels are skipped here.
            if (!solid(x, y) || (solid(x - 1, y) && solid(x + 1, y) && solid(x, y - 1) && solid(x, y + 1))) continue;
            // Alpha is forced opaque so pixels of one RGB with different alpha share one tint.
            const QRgb colour = picture.pixel(x, y) | 0xFF000000u;
            if (!tints.count(colour)) tints[colour] = Distinct(colour, grounds, ratio);
        }
    // When no tint differs, the glyph comes back as given, not converted.
    if (std::all_of(tints.begin(), tints.end(), [](const auto& t) { return t.first == t.second; })) return glyph;
    QImage out = picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = out.pixel(x, y);
            const auto it = tints.find(pixel | 0xFF000000u);
            // Every pixel whose RGB was on the outline is recoloured, inside pixels and pixels
            // with little alpha too; its own alpha stays.
            if (it != tints.end()) out.setPixel(x, y, (it->second & 0x00FFFFFFu) | (pixel & 0xFF000000u));
        }
    return out;
}

} // namespace velvane
