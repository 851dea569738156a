/*
 * Splits what the server sent into lines and keeps the code and text of the last line that opens
 * with three digits.
 */
#include "platform/net/SmtpReply.h"

#include "platform/rtl/AsciiText.h"

namespace velvane::net {

void TakeSmtpReply(std::string_view text, TSmtpReply& reply)
{
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        // Both "250 OK" and "250-SIZE" count here, because the character after the digits is not
        // checked.
        if (line.size() >= 3 && IsAsciiDigit(line[0]) && IsAsciiDigit(line[1]) && IsAsciiDigit(line[2])) {
            reply.Code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            reply.Text = String(line);
        }
        start = end + 1;
    }
}

} // namespace velvane::net
