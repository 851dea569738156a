#pragma once
// Reading and writing single HTTP header lines.

#include "platform/rtl/Types.h"

#include <cstdint>
#include <vector>

namespace velvane::net {

// The text without CR and LF, so a value cannot start a header of its own.
String StripLineBreaks(String text);
// The code of a status line "HTTP/1.1 404 Not Found": three digits, or -1
// when the line has none.
int StatusCodeOf(const String& statusLine);
// The trimmed value of the first "Name: value" line for name, any letter case.
String HeaderValue(const std::vector<String>& lines, const String& name);
// Content-Length, or -1 when missing or not a number.
std::int64_t ContentLengthOf(const std::vector<String>& lines);

// The head of an HTTP reply read line by line as it comes: a status line
// begins a reply (again after an interim "1xx" one, or after a redirect that
// is being followed), header lines follow, an empty line ends the head. The
// reply whose head ends and that is neither interim nor followed elsewhere
// is the final one, whose body is kept. The code, status line and header
// lines are kept in the given fields, which the client shows as they come.
class TReplyHead {
public:
    static constexpr std::int64_t MaxBytes = 64 * 1024;  // of one reply's head
    static constexpr int MaxInterimReplies = 20;

    TReplyHead(int& code, String& statusLine, std::vector<String>& headers)
        : code_(code), statusLine_(statusLine), headers_(headers) {}

    // One line as it came, line break and all. Raises EIdProtocolReplyError
    // for more interim replies or a longer head than the bounds allow.
    void Take(String line, bool followRedirects);
    bool StatusSeen() const { return statusSeen_; }
    bool Final() const { return final_; }

private:
    int& code_;
    String& statusLine_;
    std::vector<String>& headers_;
    std::int64_t bytes_ = 0;
    int interim_ = 0;
    bool statusSeen_ = false;
    bool final_ = false;
};

} // namespace velvane::net
