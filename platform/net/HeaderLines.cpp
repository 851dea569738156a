/*
 * Builds up the head of each reply from libcurl's header lines, one line per call to
 * TReplyHead::Take, and holds a few helpers for header text. Each status line starts a new head:
 * the earlier lines are dropped, and the byte count starts again from that line. The blank line at
 * the end of a head decides whether it is the final reply.
 */
#include "platform/net/HeaderLines.h"

#include "platform/net/IdExceptions.h"
#include "platform/rtl/AsciiText.h"
#include "platform/rtl/ErrorTexts.h"

#include <algorithm>
#include <charconv>

namespace velvane::net {

String StripLineBreaks(String text)
{
    // Every CR and LF is removed, not just trailing ones, so a value can never split into two
    // header lines.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

int StatusCodeOf(const String& statusLine)
{
    // "HTTP/x.y", one blank, three digits, then a blank or the end; a sign or
    // a fourth digit makes the line malformed.
    const auto space = statusLine.find(' ');
    if (space == String::npos || statusLine.size() < space + 4) return -1;
    const std::string_view code = std::string_view(statusLine).substr(space + 1, 3);
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    // "HTTP/1.1 200 OK" gives 200, while "HTTP/1.1 2000" gives -1.
    if (statusLine.size() > space + 4 && statusLine[space + 4] != ' ') return -1;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

String HeaderValue(const std::vector<String>& lines, const String& name)
{
    for (const String& line : lines) {
        const auto colon = line.find(':');
        // The colon must sit right after the name, so "Content-Length :" and lines with no colon
        // never match.
        if (colon != name.size()) continue;
        if (SameTextAscii(std::string_view(line).substr(0, colon), name))
            return String(TrimBlanks(std::string_view(line).substr(colon + 1)));
    }
    return {};
}

std::int64_t ContentLengthOf(const std::vector<String>& lines)
{
    const String text = HeaderValue(lines, "Content-Length");
    std::int64_t length = -1;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    // Gives -1 for "", "12abc" (not fully read) and "-5".
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || length < 0) return -1;
    return length;
}

void TReplyHead::Take(String line, bool followRedirects)
{
    // The length is taken before the line ends are stripped, so CR and LF count toward MaxBytes.
    const auto length = static_cast<std::int64_t>(line.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const bool statusLine = line.rfind("HTTP/", 0) == 0;
    if (statusLine) {
        // A new reply: after an interim one or a redirect being followed.
        statusLine_ = line;
        code_ = StatusCodeOf(line);
        headers_.clear();
        statusSeen_ = true;
        final_ = false;
        bytes_ = 0;
        // interim_ is never reset here, so interim replies are counted across the whole transfer.
        if (code_ / 100 == 1 && ++interim_ > MaxInterimReplies)
            throw EIdProtocolReplyError(ErrorText(TErrorText::TooManyInterimReplies, {MaxInterimReplies}));
    }
    bytes_ += length;
    if (bytes_ > MaxBytes) throw EIdProtocolReplyError(ErrorText(TErrorText::ReplyHeadTooLarge, {MaxBytes}));
    if (statusLine) return;
    if (!line.empty()) {
        headers_.push_back(std::move(line));
        return;
    }
    const bool redirect = code_ == 301 || code_ == 302 || code_ == 303 || code_ == 307 || code_ == 308;
    // For example, a 302 with a Location header is not final while redirects are followed, so the
    // next status line starts a new head.
    final_ = code_ / 100 != 1 && !(redirect && followRedirects && !HeaderValue(headers_, "Location").empty());
}

} // namespace velvane::net
