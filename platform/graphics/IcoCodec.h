#pragma once
// Icon files (.ico), the form in which stored forms keep an icon: read by
// our own code, every size and offset checked before anything is made of
// it, and written as one 32-bit picture with its mask.

#include "platform/rtl/Types.h"

#include <QImage>

#include <string_view>

namespace velvane {

// Icons are at most this wide and high.
constexpr int MaxIconSide = 256;

// The largest picture of the file (of two the same size, the deeper one),
// as ARGB: 1, 4, 8, 24 and 32 bits per pixel with their mask, or PNG.
// Raises EInvalidGraphic saying what is wrong.
QImage DecodeIco(std::string_view bytes);

// The picture as a file of one 32-bit image with alpha, and a mask that is
// set where the picture is fully transparent. Raises EInvalidGraphic for an
// empty picture or one larger than MaxIconSide.
String EncodeIco(const QImage& image);

} // namespace velvane
