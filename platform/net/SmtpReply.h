#pragma once
// A mail server's reply as the client reads it: of a reply of several lines,
// the last line that starts with a three-digit code counts.

#include "platform/rtl/Types.h"

#include <string_view>

namespace velvane::net {

struct TSmtpReply {
    int Code = 0;   // 0 while no reply has been read
    String Text;    // that line, blanks and line breaks trimmed
};

// Takes what the server sent; text with no coded line leaves reply as it was.
void TakeSmtpReply(std::string_view text, TSmtpReply& reply);

} // namespace velvane::net
