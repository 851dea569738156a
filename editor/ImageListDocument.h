#pragma once
// Image-list documents (".vnx"): one line per entry, "1|" + entry when the
// entry is checked, "0|" + entry when not, every line ended by CR LF.

#include "platform/rtl/Types.h"

#include <string_view>
#include <vector>

namespace velvane {

struct TImageEntry {
    String Text;
    bool Checked = false;
    friend bool operator==(const TImageEntry&, const TImageEntry&) = default;
};

// An entry the document can keep: one holding a line break would be written
// across lines and read back as another entry. The editor refuses such an
// entry before it reaches the list, in words of its own.
bool FitsImageList(const String& entry);

// The document's bytes; an empty list is empty. Raises EWriteError, and
// gives nothing, when an entry does not fit.
String FormatImageList(const std::vector<TImageEntry>& entries);
// Lines end at CR, LF or CR LF. A line without "|" is skipped; the entry is
// everything after the first "|" and it is checked when the text before is
// exactly "1". An entry of blanks or nothing names no picture: skipped.
std::vector<TImageEntry> ParseImageList(const String& bytes);
// Whether the bytes are a document at all: every line blank or an entry
// "0|" or "1|", and the entries text (UTF-8 or the old code page) without
// control characters, as file names and addresses are. Anything else (a
// picture, a program, another program's file) would open as junk entries.
bool IsImageListDocument(std::string_view bytes);

// Written whole through a temporary file: a failed save leaves the old file.
void WriteImageList(const String& path, const std::vector<TImageEntry>& entries);
// Raises EFOpenError naming the file when it cannot be read.
std::vector<TImageEntry> ReadImageList(const String& path);

} // namespace velvane
