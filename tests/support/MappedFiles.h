#pragma once
// What this process has loaded, as the kernel lists its mappings.

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace velvane::test {

// Whether a mapped file's path holds the text.
inline bool MapsFileNamed(std::string_view part)
{
    std::ifstream maps("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {}).find(part) != std::string::npos;
}

} // namespace velvane::test
