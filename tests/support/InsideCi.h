#pragma once
// Whether the run is CI's (CI=true): there a check that cannot run for want
// of something the scripts install is a failure, not a skip.

#include <cstdlib>
#include <string_view>

namespace velvane::test {

inline bool InsideCi()
{
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string_view(ci) != "0" && std::string_view(ci) != "false";
}

} // namespace velvane::test
