#include "settings/PictureToWallpaper.h"

#include "platform/rtl/AsciiText.h"

#include "platform/desktop/ScreenPicture.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ErrorTexts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/WinUser.h"

#include <QByteArray>

#include <future>

#include <unistd.h>

namespace velvane {

namespace {

// The text matches anywhere in the string, not only as a suffix.
bool Names(const String& lower, const char* what) { return lower.find(what) != String::npos; }

void ShapeTo(TBitmap& bitmap, QSize screen)
{
    QImage& picture = bitmap.Image();
    if (screen.isEmpty() || picture.isNull()) return;
    picture = CoverPicture(picture, screen.width(), screen.height());
}

} // namespace

TPictureKind PictureKindOf(const String& entry)
{
    String lower = AsciiLowerCase(entry);
    // JPEG is tested first, so "a.bmp.jpg" and even "photo.jpg.txt" both count as JPEG.
    if (Names(lower, ".jpg") || Names(lower, ".jpeg")) return TPictureKind::pkJpeg;
    if (Names(lower, ".bmp")) return TPictureKind::pkBmp;
    return TPictureKind::pkNone;
}

bool IsWebAddress(const String& entry)
{
    String lower = AsciiLowerCase(entry);
    return Names(lower, "http://") || Names(lower, "https://") || Names(lower, "www.");
}

bool IsWebPicture(const String& entry) { return PictureKindOf(entry) != TPictureKind::pkNone && IsWebAddress(entry); }

String LocalPathOf(const String& entry)
{
    if (!StartsWithAscii(entry, "file://")) return entry;
    const std::string_view rest = std::string_view(entry).substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return entry;
    // Another machine's file is none of ours.
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !SameTextAscii(host, "localhost")) return entry;
    std::string_view path = rest.substr(slash);
    // A query or fragment is cut off; without one, find returns npos and the whole path stays.
    path = path.substr(0, path.find_first_of("?#"));
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    return String(decoded.constData(), static_cast<size_t>(decoded.size()));
}

String WebAddress(const String& entry)
{
    String lower = AsciiLowerCase(entry);
    if (Names(lower, "http://") || Names(lower, "https://")) return entry;
    return "http://" + entry;
}

TTempFile::~TTempFile()
{
    // An empty path means the file was released or never set, so nothing is removed.
    if (!path_.empty()) ::unlink(path_.c_str());
}

void LoadPicture(TPictureKind kind, const String& path, TBitmap& bitmap)
{
    if (kind == TPictureKind::pkNone)
        throw EInvalidGraphic(ErrorText(TErrorText::UnknownPictureExtension, {ExtractFileExt(path)}));
    const String bytes = ReadFileBytes(path);
    if (kind == TPictureKind::pkJpeg)
        bitmap.DecodeJpegInPlace(bytes);
    else
        bitmap.DecodeBmpInPlace(bytes);
}

void LoadPictureForScreen(TPictureKind kind, const String& path, TBitmap& bitmap)
{
    const QSize screen = DesktopWallpaperSize();
    // BMP files, and any picture when the screen size is unknown, are decoded whole. A pkNone kind
    // still raises its error inside LoadPicture.
    if (kind != TPictureKind::pkJpeg || screen.isEmpty()) {
        LoadPicture(kind, path, bitmap);
    } else {
        bitmap.DecodeJpegInPlace(ReadFileBytes(path), screen);
    }
    // This runs after both branches, so a BMP is also scaled and cropped to the screen.
    ShapeTo(bitmap, screen);
}

void LoadPictureForDesktop(TPictureKind kind, const String& path, TBitmap& bitmap)
{
    if (DesktopWallpaperTakesPixels())
        LoadPictureForScreen(kind, path, bitmap);
    else
        LoadPicture(kind, path, bitmap);
}


void HandToDesktop(const String& wallpaperFile)
{
    // pvParam is not const, hence the cast.
    if (!SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(wallpaperFile.c_str()),
                               SPIF_SENDWININICHANGE))
        throw EOSError(SysErrorMessage(GetLastError()));
}

void ApplyWallpaper(TBitmap& bitmap, const String& wallpaperFile)
{
    // A desktop that shows pixels (the X root window) keeps no path: it is
    // given them at once while the file, for the settings and the next start,
    // is written on another thread and takes the old one's place only once
    // the screen has changed.
    std::promise<void> handedOver;
    std::shared_future<void> shown = handedOver.get_future().share();
    // The lambda captures bitmap and wallpaperFile by reference, so every path out of this
    // function waits for the save first.
    auto saved = std::async(std::launch::async, [&bitmap, &wallpaperFile, shown] {
        bitmap.SaveToFile(wallpaperFile, [shown] { shown.wait(); });
    });
    TPixelsHandOver handOver = TPixelsHandOver::Failed;
    std::uint32_t error = ERROR_SUCCESS;
    try {
        handOver = SetDesktopWallpaperPicture(bitmap.Image());
        // The error is read at once, before the code below can change it.
        error = GetLastError();
    } catch (...) {
        // The save's last step waits on shown, so it has to be released before waiting, or
        // saved.wait() would block forever.
        handedOver.set_value();
        saved.wait();
        throw;
    }
    handedOver.set_value();
    // get() rethrows a save error, which then wins over a failed hand-over.
    saved.get();
    // The file is complete at this point, so a desktop that reads it finds the whole picture.
    if (handOver == TPixelsHandOver::NeedsFile) HandToDesktop(wallpaperFile);
    if (handOver == TPixelsHandOver::Failed) throw EOSError(SysErrorMessage(error));
}

} // namespace velvane
