// What "xfconf-query -l" might print, any bytes: each property named is a
// whole line of it, a picture property of a monitor's backdrop, and free of
// control characters, so it can go to the program as one argument.

#include "platform/desktop/WallpaperBackends.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>

using namespace velvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const String listing(reinterpret_cast<const char*>(data), size);
    for (const String& property : XfceWallpaper::LastImageProperties(listing)) {
        FUZZ_CHECK(property.starts_with("/backdrop/") && property.ends_with("/last-image"));
        FUZZ_CHECK(property.size() > 21);
        FUZZ_CHECK(std::none_of(property.begin(), property.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }));
        const String lines = "\n" + listing + "\n";
        FUZZ_CHECK(lines.find("\n" + property + "\n") != String::npos ||
                   lines.find("\n" + property + "\r\n") != String::npos);
    }
    return 0;
}
