/*
 * Tests DecodeIco and EncodeIco against icon files built byte by byte here, so the decoder is held
 * to the file layout rather than to its own encoder. IcoFile writes the six-byte header and one
 * sixteen-byte entry per picture, then appends each Dib or PNG at the offset its entry records.
 * The tests cover every depth with mask or alpha, picking the largest picture, exact round trips,
 * and refusal of damaged files with the reason.
 */
#include "platform/graphics/IcoCodec.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/Raises.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <string>
#include <vector>

using namespace velvane;
using velvane::test::MessageOf;

namespace {

// Appends value as size bytes, lowest first; for example 40 at size 4 gives 40, 0, 0, 0, and bits
// beyond size bytes are dropped.
void Little(std::string& out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// One picture of an icon file, as the file stores it: a bitmap header of
// twice the height, the palette, the colour rows and the mask's rows, both
// bottom-up and padded to four bytes. Rows are given top first: each
// colour row as its packed bytes, each mask row as '0' and '1' per pixel.
std::string Dib(int width, int bits, const std::vector<QRgb>& palette, const std::vector<std::string>& rows,
                const std::vector<std::string>& mask)
{
    const int height = static_cast<int>(rows.size());
    std::string out;
    // Fields in order: header size 40, width, doubled height, one plane, bits per pixel, four zero
    // fields, palette count, zero; so bits sit at offset 14 and the palette count at 32, which the
    // damage cases target.
    Little(out, 40, 4), Little(out, width, 4), Little(out, 2 * height, 4), Little(out, 1, 2), Little(out, bits, 2);
    Little(out, 0, 4), Little(out, 0, 4), Little(out, 0, 4), Little(out, 0, 4);
    Little(out, static_cast<std::uint32_t>(palette.size()), 4), Little(out, 0, 4);
    for (QRgb c : palette) Little(out, c & 0xFFFFFF, 4);
    // Pads to a multiple of four: a 3-byte row gains one zero, a 4-byte row gains (4 - 0) % 4 = 0.
    const auto padded = [](std::string row) { return row.append((4 - row.size() % 4) % 4, '\0'); };
    // y-- > 0 tests and then decrements, so y runs from height - 1 down to 0, storing the bottom
    // row first.
    for (int y = height; y-- > 0;) out += padded(rows[y]);
    // An empty mask writes no mask rows at all, as for a 32-bit picture whose alpha is enough.
    for (int y = height; y-- > 0 && !mask.empty();) {
        // One bit per pixel, high bit first: a 3-wide row is (3 + 7) / 8 = 1 byte, and '1' at x =
        // 0 sets 0x80.
        std::string row((width + 7) / 8, '\0');
        for (int x = 0; x < width; ++x)
            if (mask[y][x] == '1') row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        out += padded(row);
    }
    return out;
}

// An icon file of these pictures; each entry's size says sides x sides.
std::string IcoFile(const std::vector<std::pair<int, std::string>>& pictures)
{
    std::string out;
    Little(out, 0, 2), Little(out, 1, 2), Little(out, static_cast<std::uint32_t>(pictures.size()), 2);
    // Pictures start after the header and all entries; with one picture at = 6 + 16 = 22, the
    // offset the damage test names picture.
    std::uint32_t at = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (const auto& [side, data] : pictures) {
        // Width and height keep only the low byte of side, so a side of 256 would be stored as 0,
        // the value the PNG entries below pass.
        out += static_cast<char>(side & 0xFF), out += static_cast<char>(side & 0xFF), out += std::string(2, '\0');
        // Every entry claims one plane and 32 bits whatever its picture holds, then the picture's
        // byte size and offset.
        Little(out, 1, 2), Little(out, 32, 2), Little(out, static_cast<std::uint32_t>(data.size()), 4), Little(out, at, 4);
        at += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& picture : pictures) out += picture.second;
    return out;
}

// Encodes the image as PNG bytes through an in-memory QBuffer, for entries whose picture is a PNG.
std::string Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<QRgb> Pixels(const QImage& image)
{
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF, Clear = 0;

} // namespace

TEST(IcoCodec, EveryDepthReadsWithItsMaskOrAlphaAndTheLargestPictureIsTaken)
{
    // The same 3 x 2 picture at each depth: red, blue, red over blue, blue,
    // with the bottom left pixel masked out.
    const std::vector<std::string> mask = {"000", "100"};
    const std::vector<QRgb> expected = {Red, Blue, Red, Clear, Blue, Red};
    const std::vector<QRgb> palette = {Red, Blue};
    const std::string bgr = std::string("\0\0\xFF", 3), bgrBlue = std::string("\xFF\0\0", 3);
    struct Depth {
        int bits;
        std::vector<std::string> rows;
        std::vector<QRgb> palette;
    };
    const Depth depths[] = {
        {1, {"\x40", "\xC0"}, palette},                                  // 010, 110
        {4, {std::string("\x01\x00", 2), std::string("\x11\x00", 2)}, palette},  // 0 1 0, 1 1 0
        {8, {std::string("\0\1\0", 3), std::string("\1\1\0", 3)}, palette},
        {24, {bgr + bgrBlue + bgr, bgrBlue + bgrBlue + bgr}, {}},
    };
    for (const Depth& d : depths) {
        // Each depth goes in as a lone 3 x 3 entry, yet the decoded size must come from the bitmap
        // header: 3 wide, 2 rows.
        const QImage image = DecodeIco(IcoFile({{3, Dib(3, d.bits, d.palette, d.rows, mask)}}));
        ASSERT_EQ(image.size(), QSize(3, 2)) << d.bits;
        std::vector<QRgb> pixels = Pixels(image);
        pixels[3] &= 0xFF000000;  // what shows under a clear pixel does not matter
        EXPECT_EQ(pixels, expected) << d.bits << " bits";
    }
    // 32 bits: the alpha decides where it says anything, else the mask; a
    // picture whose alpha speaks may leave the mask out.
    const std::string r = std::string("\0\0\xFF\xFF", 4), b = std::string("\xFF\0\0\xFF", 4), c(4, '\0');
    const std::string opaque = std::string("\0\0\xFF\0", 4), opaqueBlue = std::string("\xFF\0\0\0", 4);
    // The mask here is all zero, so the clear pixel comes from the alpha alone; the next line
    // leaves the mask out entirely.
    EXPECT_EQ(Pixels(DecodeIco(IcoFile({{3, Dib(3, 32, {}, {r + b + r, c + b + r}, {"000", "000"})}}))), expected);
    EXPECT_EQ(Pixels(DecodeIco(IcoFile({{3, Dib(3, 32, {}, {r + b + r, c + b + r}, {})}}))), expected);
    // Every pixel's fourth byte is zero here, so the alpha says nothing and the mask alone clears
    // the bottom left.
    std::vector<QRgb> masked = Pixels(DecodeIco(IcoFile({{3, Dib(3, 32, {}, {opaque + opaqueBlue + opaque, opaqueBlue + opaqueBlue + opaque}, mask)}})));
    masked[3] &= 0xFF000000;
    EXPECT_EQ(masked, expected);

    // Of several pictures the largest is taken, a PNG one too.
    QImage big(256, 256, QImage::Format_ARGB32);
    big.fill(Blue);
    big.setPixel(5, 7, 0x80FF0000);
    // An 8 x 8 picture of 24-bit rows, three bytes per pixel, nothing masked.
    const std::string small = Dib(8, 24, {}, std::vector<std::string>(8, std::string(24, '\0')), std::vector<std::string>(8, "00000000"));
    // Both orders are tried so the choice follows size, not place in the list.
    EXPECT_EQ(Pixels(DecodeIco(IcoFile({{8, small}, {0, Png(big)}}))), Pixels(big));
    EXPECT_EQ(Pixels(DecodeIco(IcoFile({{0, Png(big)}, {8, small}}))), Pixels(big));
}

TEST(IcoCodec, WrittenPicturesReadBackExactlyAndWhatCannotBeAnIconIsRefused)
{
    for (QSize size : {QSize(17, 3), QSize(256, 256)}) {
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgba(x * 7 & 0xFF, y * 13 & 0xFF, (x ^ y) & 0xFF, (x + y) % 3 == 0 ? 0 : (x * y) & 0xFF));
        EXPECT_EQ(Pixels(DecodeIco(EncodeIco(image))), Pixels(image)) << size.width();
    }
    EXPECT_THROW(EncodeIco(QImage()), EInvalidGraphic);
    EXPECT_THROW(EncodeIco(QImage(257, 1, QImage::Format_ARGB32)), EInvalidGraphic);
}

TEST(IcoCodec, DamagedFilesAreRefusedSayingWhyAndNothingIsAllocatedForTheirClaims)
{
    // The good file: one 4 x 1 picture at 4 bits with a two-colour palette and no pixel masked.
    const std::vector<std::string> mask = {"0000"};
    const std::string good = IcoFile({{4, Dib(4, 4, {Red, Blue}, {std::string("\x01\x10", 2)}, mask)}});
    ASSERT_EQ(DecodeIco(good).size(), QSize(4, 1));
    const auto damaged = [&](std::size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    const std::size_t picture = 22;  // where the picture starts
    QImage huge(1, 1, QImage::Format_ARGB32);
    std::string hugePng = Png(huge);
    hugePng.replace(16, 8, std::string("\0\0\x13\x88\0\0\x13\x88", 8));  // claims 5000 x 5000
    // Offsets follow the builders: 2 is the type field, 4 the picture count, 14 and 18 the entry's
    // size and offset, and picture + 4, + 14 and + 32 the bitmap's width, bits and palette count.
    // The cut Dib keeps 40 + 8 + 4 bytes of header, palette and padded colour row, then 3 of the 4
    // mask bytes.
    const struct {
        std::string file;
        const char* why;
    } cases[] = {
        {"", "não é um arquivo de ícone"},
        {damaged(2, std::string("\2\0", 2)), "não é um arquivo de ícone"},  // a cursor file
        {damaged(4, std::string("\xE8\x03", 2)), "a lista de imagens passa do fim do arquivo"},
        {damaged(18, std::string("\xFF\xFF\0\0", 4)), "imagem fora do arquivo"},
        {damaged(14, std::string("\xFF\xFF\xFF\x7F", 4)), "imagem fora do arquivo"},
        {damaged(picture, std::string("\x0C\0\0\0", 4)), "cabeçalho de imagem não suportado"},
        {damaged(picture + 4, std::string("\x01\x01\0\0", 4)), "imagem vazia ou maior que 256x256"},
        {damaged(picture + 14, std::string("\x10\0", 2)), "cabeçalho de imagem não suportado"},
        {damaged(picture + 32, std::string("\x11\0\0\0", 4)), "cabeçalho de imagem não suportado"},
        {IcoFile({{4, Dib(4, 4, {Red, Blue}, {std::string("\x01\x10", 2)}, mask).substr(0, 40 + 8 + 4 + 3)}}),
         "máscara truncada"},
        {IcoFile({{0, hugePng}}), "imagem vazia ou maior que 256x256"},
        {IcoFile({{1, Png(huge).substr(0, 40)}}), "cabeçalho de imagem não suportado"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { DecodeIco(c.file); }), std::string("Ícone inválido: ") + c.why)
            << c.why;
    // Cut anywhere, a file is refused, never read past its end.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_THROW(DecodeIco(good.substr(0, n)), EInvalidGraphic) << n;
}
