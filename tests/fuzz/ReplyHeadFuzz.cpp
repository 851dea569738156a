// The head of an HTTP reply, any bytes in any lines, as the client reads it:
// a bound that is passed is a protocol error and nothing else; the header
// lines kept are those after the last status line, without line breaks; a
// final head is one that an empty line ended, of a reply that is neither
// interim nor a redirect being followed.

#include "platform/net/HeaderLines.h"
#include "platform/net/IdExceptions.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>

using namespace velvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::FuzzInput input(data, size);
    const bool follow = input.Byte() & 1;
    const String text = input.Rest();
    int code = -1;
    String statusLine;
    std::vector<String> headers;
    net::TReplyHead head(code, statusLine, headers);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == String::npos ? text.size() : end + 1;
        const String line = text.substr(start, end - start);
        start = end;
        const bool wasFinal = head.Final();
        try {
            head.Take(line, follow);
        } catch (const EIdProtocolReplyError&) {
            return 0;
        }
        FUZZ_CHECK(head.StatusSeen() == !statusLine.empty());
        if (head.StatusSeen()) FUZZ_CHECK(code == net::StatusCodeOf(statusLine));
        for (const String& header : headers) {
            FUZZ_CHECK(!header.empty() && header.rfind("HTTP/", 0) != 0);
            FUZZ_CHECK(header.back() != '\n' && header.back() != '\r');
        }
        String bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
        // (Lines after a final head are its trailers and change nothing.)
        if (head.Final() && !wasFinal) {
            FUZZ_CHECK(bare.empty() && code / 100 != 1);
            const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
            FUZZ_CHECK(!redirect || !follow || net::HeaderValue(headers, "Location").empty());
        }
    }
    return 0;
}
