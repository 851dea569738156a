/*
 * Carries a wallpaper from a picture file to whichever backend ChooseWallpaperBackend picks,
 * reporting through the last-error value. A backend that takes pixels gets the decoded picture
 * directly; any other gets a fresh copy of the file, and older copies go only once the new one is
 * accepted. WallpaperTakesPixels and SetDesktopWallpaperPixels let a caller that already holds the
 * picture skip the file.
 */
#include "platform/desktop/Wallpaper.h"

#include "platform/desktop/WallpaperCopies.h"
#include "platform/desktop/WallpaperPicture.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/LastError.h"

#include <filesystem>

namespace velvane {

bool SetDesktopWallpaper(const String& picturePath, const DesktopEnvironment& env, DesktopCalls& calls)
{
    if (picturePath.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!FileExists(picturePath)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const auto backend = ChooseWallpaperBackend(env, calls);
    if (!backend) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    // Desktops resolve nothing against our working folder.
    std::error_code ec;
    // lexically_normal drops . and .. parts by text alone, without resolving links.
    const String absolute = std::filesystem::absolute(picturePath, ec).lexically_normal().string();
    if (backend->TakesPixels()) {
        // Such a desktop keeps no path, so it needs no copy under a fresh
        // name, and the picture the program still holds spares reading it.
        const QImage picture = ReadWallpaperPicture(absolute);
        if (picture.isNull() || !backend->SetPixels(picture)) return false;
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    const String copy = MakeWallpaperCopy(absolute);
    if (copy.empty()) return false;
    if (!backend->Set(copy)) {
        // Saved before DeleteFile, which may change the last error, so the caller sees the
        // backend's own error.
        const std::uint32_t error = GetLastError();
        DeleteFile(copy);
        SetLastError(error);
        return false;
    }
    // Older copies are removed only after the desktop took the new one, so a failed set leaves the
    // previous wallpaper's file in place.
    RemoveOtherWallpaperCopies(absolute, copy);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool WallpaperTakesPixels(const DesktopEnvironment& env, DesktopCalls& calls)
{
    const auto backend = ChooseWallpaperBackend(env, calls);
    return backend && backend->TakesPixels();
}

TPixelsHandOver SetDesktopWallpaperPixels(const QImage& picture, const DesktopEnvironment& env, DesktopCalls& calls)
{
    const auto backend = ChooseWallpaperBackend(env, calls);
    // NeedsFile sets no error, so the caller can fall back to SetDesktopWallpaper, which reports
    // the missing backend itself.
    if (!backend || !backend->TakesPixels()) return TPixelsHandOver::NeedsFile;
    if (!backend->SetPixels(picture)) return TPixelsHandOver::Failed;
    SetLastError(ERROR_SUCCESS);
    return TPixelsHandOver::Shown;
}

} // namespace velvane
