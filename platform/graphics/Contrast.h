#pragma once
// How well one colour reads on another, by the contrast ratio of the Web
// Content Accessibility Guidelines: (L1 + 0.05) / (L2 + 0.05) of the two
// relative luminances, from 1 (the same) to 21 (black on white). Text needs
// 4.5 to be read with ease, and that is the figure the windows keep, for
// glyphs as for text.

#include <QImage>
#include <QRgb>

#include <vector>

namespace velvane {

constexpr double ReadableContrast = 4.5;

// 0 for black to 1 for white.
double RelativeLuminance(QRgb colour);
double ContrastRatio(QRgb a, QRgb b);

// The colour itself when it reaches ratio against every ground; otherwise
// the nearest tint of it, towards white or towards black (whichever gets
// there sooner), that does. The hue stays, so a green check stays green.
QRgb Distinct(QRgb colour, const std::vector<QRgb>& grounds, double ratio = ReadableContrast);

// A glyph whose outline keeps ratio against every ground: each colour on its
// outline (an opaque pixel next to a clear one or to the picture's edge) that
// falls short becomes its Distinct tint, wherever it is in the picture. The
// alpha channel says what is clear; a glyph that reads already comes back
// unchanged.
QImage ReadableGlyph(const QImage& glyph, const std::vector<QRgb>& grounds, double ratio = ReadableContrast);

} // namespace velvane
