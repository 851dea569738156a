/*
 * Reads and writes .ico files by hand. DecodeIco checks the directory, picks the largest entry and
 * passes its bytes to DecodePng when they start with the PNG signature, or else to DecodeDib.
 * DecodeDib rewraps the colour half as a .bmp file for DecodeBmp, then applies the alpha or the
 * AND mask. EncodeIco writes a single-entry file: a 22-byte directory, a 40-byte header of doubled
 * height, bottom-up BGRA rows and a one-bit mask. Sizes are checked against MaxIconSide and the
 * byte count before use, and errors leave through Invalid as EInvalidGraphic.
 */
#include "platform/graphics/IcoCodec.h"

#include "platform/graphics/BmpCodec.h"
#include "platform/rtl/ErrorTexts.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>

namespace velvane {

namespace {

constexpr std::size_t DirectorySize = 6;
constexpr std::size_t EntrySize = 16;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr char PngSignature[] = "\x89PNG\r\n\x1A\n";

// Wraps the specific reason inside the general icon error text.
[[noreturn]] void Invalid(TErrorText reason)
{
    throw EInvalidGraphic(ErrorText(TErrorText::IconInvalid, {ErrorText(reason)}));
}

// Little-endian reads, as icon and bitmap headers store numbers; B32 is big-endian, as PNG chunks
// store them.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
std::uint32_t B32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]; }

void Put16(String& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(String& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Bytes per row, padded to a multiple of four: width 16 at 4 bits gives (64 + 31) / 32 * 4 = 8,
// and its 1-bit mask gives (16 + 31) / 32 * 4 = 4.
std::uint64_t Stride(std::uint64_t width, std::uint64_t bits) { return (width * bits + 31) / 32 * 4; }

QImage DecodePng(std::string_view data)
{
    // The size stands in the first chunk; nothing larger is decoded.
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    // IHDR follows the 8-byte signature and the chunk's 4-byte length, so its type is at 12 and
    // width and height are at 16 and 20.
    if (data.size() < 24 || std::string_view(data.data() + 12, 4) != "IHDR") Invalid(TErrorText::IcoImageHeader);
    const std::uint32_t width = B32(p + 16), height = B32(p + 20);
    if (width == 0 || height == 0 || width > MaxIconSide || height > MaxIconSide) Invalid(TErrorText::IcoImageSize);
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), "PNG");
    // The decoded size must match the header checked above, or the data is rejected.
    if (image.isNull() || image.width() != static_cast<int>(width) || image.height() != static_cast<int>(height))
        Invalid(TErrorText::IcoImageHeader);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A picture as the icon stores it: a bitmap's header, twice the height (the
// colours, then the mask), its palette, the colours' rows and the mask's.
QImage DecodeDib(std::string_view data)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    // Only the 40-byte info header is accepted.
    if (data.size() < InfoHeaderSize || U32(p) != InfoHeaderSize) Invalid(TErrorText::IcoImageHeader);
    const auto width = static_cast<std::int32_t>(U32(p + 4));
    const auto doubled = static_cast<std::int32_t>(U32(p + 8));
    const std::uint32_t bits = U16(p + 14);
    const std::uint32_t compression = U32(p + 16);
    std::uint32_t colours = U32(p + 32);
    // The stored height counts colour and mask rows; halving must leave at least one row, so a
    // height of 1 fails.
    if (width <= 0 || width > MaxIconSide || doubled <= 0 || doubled / 2 == 0 || doubled / 2 > MaxIconSide)
        Invalid(TErrorText::IcoImageSize);
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || compression != 0)
        Invalid(TErrorText::IcoImageHeader);
    // Deeper pictures carry no palette; a count of 0 means the full 2^bits entries.
    if (bits > 8) colours = 0;
    else if (colours == 0) colours = 1u << bits;
    else if (colours > (1u << bits)) Invalid(TErrorText::IcoImageHeader);

    // Example for 16 by 16 at 4 bits: pixelsAt is 40 + 64 = 104, colourBytes is 8 * 16 = 128 and
    // maskAt is 232, with the mask needing 4 * 16 = 64 more bytes.
    const std::uint64_t rows = static_cast<std::uint64_t>(doubled / 2);
    const std::uint64_t pixelsAt = InfoHeaderSize + std::uint64_t{colours} * 4;
    const std::uint64_t colourBytes = Stride(static_cast<std::uint64_t>(width), bits) * rows;
    const std::uint64_t maskStride = Stride(static_cast<std::uint64_t>(width), 1);
    const std::uint64_t maskAt = pixelsAt + colourBytes;
    if (maskAt > data.size()) Invalid(TErrorText::IcoImageOutside);
    // A 32-bit picture may leave its mask out: its alpha says it all.
    const bool hasMask = data.size() - maskAt >= maskStride * rows;
    if (!hasMask && bits != 32) Invalid(TErrorText::IcoMaskCut);

    // The colours, read as the bitmap file they would be.
    String file = "BM";
    // A 14-byte file header goes in front: the total size up to the mask, a reserved zero, then
    // where the colour rows start.
    Put32(file, static_cast<std::uint32_t>(14 + maskAt));
    Put32(file, 0);
    Put32(file, static_cast<std::uint32_t>(14 + pixelsAt));
    file.append(data.data(), InfoHeaderSize);
    const std::size_t heightAt = 14 + 8;
    String height;
    Put32(height, static_cast<std::uint32_t>(rows));
    // The height becomes the true row count, so DecodeBmp reads only the colour rows and never the
    // mask.
    file.replace(heightAt, 4, height);
    file.append(data.data() + InfoHeaderSize, static_cast<std::size_t>(maskAt - InfoHeaderSize));
    QImage image = DecodeBmp(file).convertToFormat(QImage::Format_ARGB32);

    const int w = width, h = static_cast<int>(rows);
    bool alpha = false;
    // A 32-bit picture whose alpha bytes are all zero counts as having no alpha, and the mask
    // decides instead.
    if (bits == 32) {
        for (int y = 0; y < h && !alpha; ++y) {
            const std::uint8_t* row = p + pixelsAt + Stride(static_cast<std::uint64_t>(w), 32) * static_cast<std::uint64_t>(h - 1 - y);
            for (int x = 0; x < w && !alpha; ++x) alpha = row[4 * x + 3] != 0;
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows are stored bottom-up, so image row y is stored row h - 1 - y.
        const std::uint64_t flipped = static_cast<std::uint64_t>(h - 1 - y);
        const std::uint8_t* colourRow = p + pixelsAt + Stride(static_cast<std::uint64_t>(w), bits) * flipped;
        const std::uint8_t* maskRow = hasMask ? p + maskAt + maskStride * flipped : nullptr;
        for (int x = 0; x < w; ++x) {
            int a = 255;
            // A set mask bit, most significant bit first, makes the pixel transparent; with
            // neither alpha nor mask the pixel is opaque.
            if (alpha) a = colourRow[4 * x + 3];
            else if (maskRow && (maskRow[x / 8] >> (7 - x % 8) & 1)) a = 0;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a);
        }
    }
    return image;
}

} // namespace

QImage DecodeIco(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Reserved word 0, type 1 and at least one entry.
    if (bytes.size() < DirectorySize || U16(data) != 0 || U16(data + 2) != 1 || U16(data + 4) == 0)
        Invalid(TErrorText::IcoNotAnIcon);
    const std::size_t count = U16(data + 4);
    // Divided rather than multiplied, so a large count cannot wrap.
    if ((bytes.size() - DirectorySize) / EntrySize < count) Invalid(TErrorText::IcoDirectoryCut);

    std::size_t best = 0;
    std::uint64_t bestRank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + DirectorySize + i * EntrySize;
        // A stored side of 0 means 256. Area ranks first, and the bit count at entry offset 6
        // breaks ties: 32 by 32 at 32 bits ranks 1024 << 16 | 32, above the same size at 8 bits.
        // Of equal ranks the first entry stays.
        const std::uint64_t side = (entry[0] ? entry[0] : 256) * std::uint64_t{entry[1] ? entry[1] : 256u};
        const std::uint64_t rank = side << 16 | U16(entry + 6);
        if (rank > bestRank) best = i, bestRank = rank;
    }
    const std::uint8_t* entry = data + DirectorySize + best * EntrySize;
    const std::uint64_t size = U32(entry + 8), offset = U32(entry + 12);
    // Offset is checked first, then size against what is left, so offset plus size is never formed
    // and cannot wrap.
    if (offset > bytes.size() || size > bytes.size() - offset) Invalid(TErrorText::IcoImageOutside);
    const std::string_view image = bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    if (image.starts_with(std::string_view(PngSignature, 8))) return DecodePng(image);
    return DecodeDib(image);
}

String EncodeIco(const QImage& source)
{
    if (source.isNull() || source.width() > MaxIconSide || source.height() > MaxIconSide) Invalid(TErrorText::IcoImageSize);
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const auto w = static_cast<std::uint32_t>(image.width()), h = static_cast<std::uint32_t>(image.height());
    const auto maskStride = static_cast<std::uint32_t>(Stride(w, 1));
    // For 256 by 256: 40 + 262144 + 32 * 256 = 270376 bytes, which fits the 32-bit fields.
    const std::uint32_t bytes = InfoHeaderSize + 4 * w * h + maskStride * h;

    String out;
    out.reserve(DirectorySize + EntrySize + bytes);
    Put16(out, 0), Put16(out, 1), Put16(out, 1);
    out.push_back(static_cast<char>(w & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<char>(h & 0xFF));
    // No palette count and a reserved byte, then one plane and 32 bits.
    out.push_back(0), out.push_back(0);
    Put16(out, 1), Put16(out, 32);
    // The picture starts right after the 22-byte directory.
    Put32(out, bytes), Put32(out, DirectorySize + EntrySize);

    // Height doubled for colours plus mask; compression 0 and the size of colours and mask follow.
    Put32(out, InfoHeaderSize), Put32(out, w), Put32(out, 2 * h);
    Put16(out, 1), Put16(out, 32);
    Put32(out, 0), Put32(out, bytes - InfoHeaderSize);
    // Resolution and palette counts are left zero.
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    // Rows bottom-up in BGRA order, alpha kept.
    for (std::uint32_t y = h; y-- > 0;) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < w; ++x) {
            out.push_back(static_cast<char>(qBlue(line[x])));
            out.push_back(static_cast<char>(qGreen(line[x])));
            out.push_back(static_cast<char>(qRed(line[x])));
            out.push_back(static_cast<char>(qAlpha(line[x])));
        }
    }
    for (std::uint32_t y = h; y-- > 0;) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
        String row(maskStride, '\0');
        for (std::uint32_t x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        out += row;
    }
    return out;
}

} // namespace velvane
