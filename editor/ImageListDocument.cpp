#include "editor/ImageListDocument.h"

#include "platform/rtl/ErrorTexts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/LegacyText.h"

namespace velvane {

bool FitsImageList(const String& entry) { return entry.find_first_of("\r\n") == String::npos; }

String FormatImageList(const std::vector<TImageEntry>& entries)
{
    size_t size = 0;
    for (const TImageEntry& e : entries) {
        if (!FitsImageList(e.Text)) throw EWriteError(ErrorText(TErrorText::StreamWrite));
        size += e.Text.size() + 4;
    }
    String bytes;
    bytes.reserve(size);
    for (const TImageEntry& e : entries) {
        bytes += e.Checked ? "1|" : "0|";
        bytes += e.Text;
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// Calls take with each line of the bytes, without its line break.
template <typename Take>
void ForEachLine(std::string_view bytes, Take take)
{
    size_t pos = 0;
    const size_t end = bytes.size();
    while (pos < end) {
        size_t stop = pos;
        while (stop < end && bytes[stop] != '\n' && bytes[stop] != '\r') ++stop;
        take(bytes.substr(pos, stop - pos));
        // CR LF is one break; a lone CR or LF is one too.
        pos = stop + (stop + 1 < end && bytes[stop] == '\r' && bytes[stop + 1] == '\n' ? 2 : 1);
    }
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Text a file name or an address can be: no control character but the tab,
// in UTF-8 or in the old code page (whose five unused bytes are none).
bool IsEntryText(std::string_view text)
{
    const bool utf8 = IsValidUtf8(text);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
        if (utf8) {
            // U+0080 to U+009F, the second row of controls.
            if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
        } else if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<TImageEntry> ParseImageList(const String& bytes)
{
    std::vector<TImageEntry> entries;
    ForEachLine(bytes, [&](std::string_view line) {
        const size_t bar = line.find('|');
        if (bar == std::string_view::npos || IsBlank(line.substr(bar + 1))) return;
        entries.push_back({String(line.substr(bar + 1)), line.substr(0, bar) == "1"});
    });
    return entries;
}

bool IsImageListDocument(std::string_view bytes)
{
    bool document = true;
    ForEachLine(bytes, [&](std::string_view line) {
        if (!document || IsBlank(line)) return;
        document = line.size() >= 2 && (line[0] == '0' || line[0] == '1') && line[1] == '|' &&
                   IsEntryText(line.substr(2));
    });
    return document;
}

void WriteImageList(const String& path, const std::vector<TImageEntry>& entries)
{
    AtomicWriteFile(path, FormatImageList(entries));
}

std::vector<TImageEntry> ReadImageList(const String& path) { return ParseImageList(ReadFileBytes(path)); }

} // namespace velvane
