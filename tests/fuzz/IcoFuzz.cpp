// Hostile icon files, as a stored form's "Icon.Data" brings them: an error
// or a picture of at most 256 x 256, never a crash; a picture written back
// reads again to the same pixels.

#include "platform/graphics/IcoCodec.h"
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>

using namespace velvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage image;
    try {
        image = DecodeIco(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    FUZZ_CHECK(!image.isNull() && image.width() <= MaxIconSide && image.height() <= MaxIconSide);
    const QImage again = DecodeIco(EncodeIco(image));
    FUZZ_CHECK(again.size() == image.size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) FUZZ_CHECK(again.pixel(x, y) == image.pixel(x, y));
    return 0;
}
