#pragma once
// File helpers. Files the programs replace are written whole to a temporary
// name beside the target and renamed over it, so a failure never leaves a
// half-written file behind.

#include "platform/rtl/Types.h"

#include <functional>
#include <string_view>

namespace velvane {

bool FileExists(const String& path);
bool DirectoryExists(const String& path);
bool DeleteFile(const String& path);
// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const String& path);
// Makes the folder, and any missing one above it, this user's alone: 0700
// whatever the umask; one of this user's that exists loses what it gives
// its group and others, and keeps what it gives its owner.
// False (errno set) when it cannot be had, or is a link, not a folder or
// another user's.
bool MakePrivateFolder(const String& folder);
String ExtractFilePath(const String& path);  // up to and with the last '/'
String ExtractFileName(const String& path);
String ExtractFileExt(const String& path);   // with the dot, or empty
String IncludeTrailingPathDelimiter(const String& path);

// Writes the bytes to a unique temporary file in the target's folder, flushes
// it and renames it over the target. In a folder only its owner may enter
// (the programs' own folders) the file is the owner's alone, 0600; elsewhere
// a new file takes the umask's mode and a replaced one keeps its own. Raises
// EFCreateError (the file could not be created) or EWriteError naming the
// file; the old file is then untouched.
void AtomicWriteFile(const String& path, std::string_view bytes);
// Takes the file's bytes piece by piece, in order.
using TByteSink = std::function<void(std::string_view piece)>;
// The same, with the bytes handed to write by produce as it makes them, so a
// large file needs no buffer of its size. Whatever produce raises leaves the
// old file untouched and no temporary file behind. beforeReplacing, when
// given, runs once the new file is whole on disk and before it takes the
// old one's place (it may wait for what must come first).
void AtomicWriteFile(const String& path, const std::function<void(const TByteSink& write)>& produce,
                     const std::function<void()>& beforeReplacing = {});
// The whole file; raises EFOpenError naming the file.
String ReadFileBytes(const String& path);

} // namespace velvane
