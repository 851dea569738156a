// A window's state property as any X server might hand it over (any format,
// any count): the two atoms asked for are in the result exactly when they
// are added, once each and last; every other state of a 32-bit list stays,
// in its order.

#include "platform/desktop/TaskBar.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace velvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::FuzzInput input(data, size);
    const int format = input.Byte();
    const bool add = input.Byte() & 1;
    const unsigned long wanted[2] = {input.Byte() % 8u, 8 + input.Byte() % 8u};
    const std::string rest = input.Rest();
    // The items as Xlib hands them over: longs, as many as the count says.
    std::vector<unsigned long> items(rest.size() / 2);
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = static_cast<unsigned char>(rest[2 * i]) % 24u;
    const std::vector<unsigned long> atoms = WindowStateWith(
        items.empty() ? nullptr : reinterpret_cast<const unsigned char*>(items.data()), format, items.size(), wanted, add);

    std::vector<unsigned long> others;
    if (format == 32)
        for (unsigned long item : items)
            if (item != wanted[0] && item != wanted[1]) others.push_back(item);
    const std::size_t tail = add ? 2 : 0;
    FUZZ_CHECK(atoms.size() == others.size() + tail);
    FUZZ_CHECK(std::equal(others.begin(), others.end(), atoms.begin()));
    if (add) FUZZ_CHECK(atoms[atoms.size() - 2] == wanted[0] && atoms.back() == wanted[1]);
    return 0;
}
