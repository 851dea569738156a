// The desktop's proxy as any settings and environment might give it: none,
// or "host:port" that those who read it can split at its first ':', a host
// name or IPv4 address and a port from 1 to 65535.

#include "platform/desktop/DesktopProxy.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <cstdint>

using namespace velvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::FuzzInput input(data, size);
    const std::uint8_t present = input.Byte();
    const String values[] = {input.Text(), input.Text(), input.Text(), input.Text(), input.Rest()};
    const auto given = [&](int i) { return present >> i & 1 ? std::optional<String>(values[i]) : std::nullopt; };
    SetDesktopProxySources({[&](const String&, const String& key) -> std::optional<String> {
                                if (key == "mode") return present & 0x80 ? std::optional<String>("manual") : given(0);
                                return key == "host" ? given(1) : given(2);
                            },
                            [&](const String& name) { return name == "http_proxy" ? given(3) : given(4); }});
    const std::optional<String> proxy = DesktopHttpProxy();
    SetDesktopProxySources({});
    if (!proxy) return 0;
    const std::size_t colon = proxy->find(':');
    FUZZ_CHECK(colon != String::npos && colon > 0);
    FUZZ_CHECK(std::all_of(proxy->begin(), proxy->begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    }));
    const String port = proxy->substr(colon + 1);
    FUZZ_CHECK(!port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }));
    FUZZ_CHECK(std::stoi(port) >= 1 && std::stoi(port) <= 65535);
    return 0;
}
