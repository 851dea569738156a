/*
 * TBitmap keeps its pixels in a QImage, which is either null or in RGB32 format, with a canvas
 * drawing on it. It also records a pixel format: the bit depth reported by the BMP decoder, or
 * 24-bit for JPEG and non-bitmap sources. A size with a zero side keeps a null image and remembers
 * the size asked for in emptySize_. Loading and decoding go through the BMP and JPEG codecs, and
 * saving writes BMP.
 */
#include "platform/graphics/Graphics.h"

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/rtl/ErrorTexts.h"
#include "platform/rtl/Exceptions.h"

#include <QPainter>

namespace velvane {

namespace {

// Any other depth, including 0 when the decoder reports none, is pfDevice.
TPixelFormat FormatOfDepth(int bits)
{
    switch (bits) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 16: return TPixelFormat::pf16bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfDevice;
    }
}

} // namespace

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(image_, this)) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
    // An unchanged size returns before any check.
    if (width == Width() && height == Height()) return;
    if (width < 0 || height < 0) throw EInvalidGraphic(ErrorText(TErrorText::BitmapSizeNegative));
    // The product is taken in 64 bits so two large sides cannot overflow int.
    if (width > MaxPictureSide || height > MaxPictureSide || std::int64_t{width} * height > MaxPicturePixels)
        throw EInvalidGraphic(ErrorText(TErrorText::BitmapTooLarge));
    // A zero side drops the old picture and keeps only the requested size.
    if (width == 0 || height == 0) {
        image_ = QImage();
        emptySize_ = QSize(width, height);
        return;
    }
    // The new picture is filled with the brush colour and the old one is copied to its top left.
    // Example: 10x10 resized to 20x5 keeps the old top 5 rows in the left 10 columns, with brush
    // colour to the right.
    QImage next(width, height, QImage::Format_RGB32);
    if (next.isNull()) throw EOutOfResources(ErrorText(TErrorText::BitmapNoMemory));
    next.fill(ColorToQRgb(canvas_->Brush.Color));
    if (!image_.isNull()) {
        QPainter painter(&next);
        // Source mode copies pixels as they are instead of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

void TBitmap::Assign(const TGraphic& source)
{
    if (&source == this) return;
    QImage image = source.ToImage();
    // Converted so the RGB32 rule on image_ holds.
    image_ = image.isNull() || image.format() == QImage::Format_RGB32 ? image
                                                                       : image.convertToFormat(QImage::Format_RGB32);
    emptySize_ = QSize(0, 0);
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        emptySize_ = bitmap->emptySize_;
        pixelFormat_ = bitmap->pixelFormat_;
        transparentColor_ = bitmap->transparentColor_;
    } else {
        // Sources that are no bitmap count as 24-bit.
        pixelFormat_ = TPixelFormat::pf24bit;
    }
}

void TBitmap::LoadFromBytes(std::string_view bytes)
{
    int bits = 0;
    QImage image = DecodeBmp(bytes, &bits);
    // image_ is assigned only after DecodeBmp returns, so a decode that throws leaves it as it
    // was.
    image_ = std::move(image);
    pixelFormat_ = FormatOfDepth(bits);
}

String TBitmap::SaveToBytes() const
{
    return EncodeBmp(image_);
}

void TBitmap::WriteBytes(const TByteSink& write) const
{
    EncodeBmp(image_, write);
}

void TBitmap::DecodeJpegInPlace(std::string_view bytes, QSize atLeast)
{
    // An empty atLeast decodes plainly; otherwise the size goes to DecodeJpegToCover.
    if (atLeast.isEmpty())
        DecodeJpeg(bytes, image_);
    else
        DecodeJpegToCover(bytes, image_, atLeast);
    pixelFormat_ = TPixelFormat::pf24bit;
}

void TBitmap::DecodeBmpInPlace(std::string_view bytes)
{
    int bits = 0;
    DecodeBmp(bytes, image_, &bits);
    pixelFormat_ = FormatOfDepth(bits);
}

} // namespace velvane
