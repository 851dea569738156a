/*
 * Declares how stored forms read and write colours, fonts, bitmaps and icons. Colours go through
 * ColorIdents, so named ones are written as identifiers while numbers stay signed 32-bit values
 * both ways. TFontProperties exposes a referenced TFont's fields as properties whose setters write
 * straight into that font and then call changed_. TBitmapData and TIconData each define a binary
 * "Data" property through the filer: a bitmap as a 4-byte little-endian length followed by a .bmp
 * file, an icon as an .ico file running to the stream's end. Neither writes anything for an empty
 * picture.
 */
#include "platform/forms/StoredProperties.h"

#include "platform/graphics/Fonts.h"
#include "platform/graphics/GraphicIdents.h"
#include "platform/graphics/IcoCodec.h"
#include "platform/rtl/ErrorTexts.h"
#include "platform/rtl/Exceptions.h"

#include <cstring>

namespace velvane {

namespace {

// Colours are signed 32-bit numbers in stored forms.
bool ColorValueToIdent(std::int64_t value, String& ident)
{
    // Only the low 32 bits count, so a stored -1 becomes the colour 0xFFFFFFFF.
    return ColorToIdent(static_cast<std::uint32_t>(value), ident);
}

bool IdentToColorValue(const String& ident, std::int64_t& value)
{
    std::int64_t color = 0;
    if (!IdentToColor(ident, color)) return false;
    // Truncated to signed 32 bits, so a colour with its top bit set is written as a negative
    // number, the form ColorValueToIdent takes back.
    value = static_cast<std::int32_t>(color);
    return true;
}

} // namespace

const TIdentMap ColorIdents{ColorValueToIdent, IdentToColorValue};
const TIdentMap CharsetIdents{CharsetToIdent, IdentToCharset};

TPropInfo& ColorProperty(TPropertyList& list, String name, std::function<TColor()> get,
                         std::function<void(TColor)> set)
{
    // The getter sign-extends through int32 so colours with the top bit set come out negative; the
    // setter keeps the low 32 bits, giving the same colour back.
    return list
        .Integer(
            std::move(name), [get = std::move(get)] { return std::int64_t{static_cast<std::int32_t>(get())}; },
            [set = std::move(set)](std::int64_t v) { set(static_cast<TColor>(static_cast<std::uint32_t>(v))); })
        .Named(ColorIdents);
}

void TFontProperties::DeclareProperties(TPropertyList& list)
{
    TPersistent::DeclareProperties(list);
    // Every setter calls done after assigning, so changed_ fires once per value read; a null
    // changed_ is skipped.
    const auto done = [this] {
        if (changed_) changed_();
    };
    // The 0 to 255 range keeps the value within a byte before the cast.
    list.Integer("Charset", [this] { return std::int64_t{font_.Charset}; },
                 [this, done](std::int64_t v) { font_.Charset = static_cast<std::uint8_t>(v), done(); })
        .Range(0, 255)
        .Named(CharsetIdents);
    ColorProperty(list, "Color", [this] { return font_.Color; }, [this, done](TColor v) { font_.Color = v, done(); });
    // Points (at 96 pixels per inch) where they give the same pixels back.
    list.Integer("Height", [this] { return std::int64_t{GetLogFont(font_).lfHeight}; },
                 [this, done](std::int64_t v) {
                     // A Height of 0 leaves the size as it was.
                     if (v == 0) return;
                     const int pixels = static_cast<int>(v < 0 ? -v : v);
                     // Pixels to points at 96 per inch, rounded to the nearest (48 is half of 96).
                     const int points = (pixels * 72 + 48) / 96;
                     // Points are kept only when they give the same pixels back (36 is half of
                     // 72). Example: 13 pixels make 10 points, which give 13 again, so Size is 10;
                     // 14 pixels make 11 points, which give 15, so Size is -14.
                     font_.Size = points > 0 && (points * 96 + 36) / 72 == pixels ? points : -pixels;
                     done();
                 })
        .Range(-32767, 32767);
    // The name is written every time, whatever its value.
    list.Text("Name", [this] { return font_.Name; }, [this, done](const String& v) { font_.Name = v, done(); })
        .Stored([] { return true; });
    // The names are taken in the order of TFontPitch's values.
    list.Enum("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, [this] { return static_cast<int>(font_.Pitch); },
              [this, done](int v) { font_.Pitch = static_cast<TFontPitch>(v), done(); })
        .Default(0);
    // Size is read but never written; Height carries the size in stored forms.
    list.Integer("Size", [this] { return std::int64_t{font_.Size}; },
                 [this, done](std::int64_t v) { font_.Size = static_cast<int>(v), done(); })
        .Range(-32767, 32767)
        .Stored([] { return false; });
    // Only the four low bits are kept, one for each style name.
    list.Set("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
             [this] { return std::uint32_t{font_.Style}; },
             [this, done](std::uint32_t v) { font_.Style = static_cast<TFontStyles>(v & 15), done(); });
}

void TBitmapData::DefineProperties(TFiler& filer)
{
    TPersistent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
            std::uint8_t size[4];
            s.ReadBuffer(size, 4);
            // The four size bytes are little-endian; the length ranges from 0 to 2^32 - 1 and is
            // never negative.
            const std::int64_t length = std::int64_t{size[0]} | std::int64_t{size[1]} << 8 |
                                        std::int64_t{size[2]} << 16 | std::int64_t{size[3]} << 24;
            // A length beyond what is left of the stream is a read error before any buffer is
            // made.
            if (length > s.Size() - s.Position()) throw EReadError(ErrorText(TErrorText::StreamRead));
            TMemoryStream file;
            file.SetSize(length);
            s.ReadBuffer(file.Memory(), length);
            file.SetPosition(0);
            TBitmap bitmap;
            bitmap.LoadFromStream(file);
            // set_ receives the bitmap only after it has loaded, so a load that throws leaves the
            // target as it was.
            set_(bitmap);
        },
        [this](TStream& s) {
            TMemoryStream file;
            get_().SaveToStream(file);
            const auto length = static_cast<std::uint32_t>(file.Size());
            // The same little-endian layout the reader expects.
            const std::uint8_t size[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                          static_cast<std::uint8_t>(length >> 16),
                                          static_cast<std::uint8_t>(length >> 24)};
            s.WriteBuffer(size, 4);
            s.WriteBuffer(file.Memory(), file.Size());
        },
        !get_().Empty());
}

void TIconData::DefineProperties(TFiler& filer)
{
    TPersistent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
            // An icon's data has no length of its own; it runs to the end of the stream.
            String file(static_cast<std::size_t>(s.Size() - s.Position()), '\0');
            s.ReadBuffer(file.data(), static_cast<std::int64_t>(file.size()));
            icon_.SetImage(DecodeIco(file));
        },
        [this](TStream& s) {
            const String file = EncodeIco(icon_.Image());
            s.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
        },
        !icon_.Empty());
}

} // namespace velvane
