// Fetching a picture for the wallpaper steps, apart from them so that a
// program that only converts local pictures does not link the HTTP client;
// and the mini banner, fetched and read within a banner's bounds.

#include "settings/PictureToWallpaper.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/net/HTTPClient.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFiles.h"
#include "settings/TransferLimits.h"

namespace velvane {

String DownloadToTempFile(TIdHTTP& http, const String& url, TMemoryStream& stream)
{
    // The file is made first: a folder that cannot take it fails before
    // anything is fetched, as the file error it is.
    TTempFile guard(CreateDownloadTempFile(GetAppFilePath()));
    const String& path = guard.Path();

    stream.Clear();
    if (!http.Connected()) http.Connect();
    {
        TTransferBound bound(http, TransferLimits.PictureTime);
        http.Get(url, stream);
    }
    stream.SetPosition(0);
    AtomicWriteFile(path, std::string_view(reinterpret_cast<const char*>(stream.Memory()),
                                           static_cast<size_t>(stream.Size())));
    return guard.Release();  // the caller owns the file from here
}

namespace {

QImage DownloadJpegFile(TIdHTTP& http, const String& url, const String& file, TMemoryStream& stream,
                        std::int64_t maxBytes, QSize largest)
{
    stream.Clear();
    if (!http.Connected()) http.Connect();
    {
        TTransferBound bound(http, TransferLimits.PictureTime, maxBytes);
        http.Get(url, stream);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    QImage picture = DecodeJpeg(bytes, largest);
    AtomicWriteFile(file, bytes);
    return picture;
}

QSize MiniBannerBounds() { return {TransferLimits.MiniBannerWidth, TransferLimits.MiniBannerHeight}; }

} // namespace

QImage DownloadPictureFile(TIdHTTP& http, const String& url, const String& file, TMemoryStream& stream)
{
    return DownloadJpegFile(http, url, file, stream, 0, {});
}

QImage DownloadMiniBanner(TIdHTTP& http, const String& url, const String& file, TMemoryStream& stream)
{
    return DownloadJpegFile(http, url, file, stream, TransferLimits.MiniBannerBytes, MiniBannerBounds());
}

QImage LoadMiniBanner(const String& file)
{
    if (!FileExists(file)) return {};
    try {
        return DecodeJpeg(ReadFileBytes(file), MiniBannerBounds());
    } catch (const Exception&) {
        return {};
    }
}

} // namespace velvane
