#include "editor/NetConnection.h"

#include "editor/Main.h"
#include "editor/TransferProgress.h"
#include "editor/WallPaper.h"
#include "platform/net/HTTPClient.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "settings/PictureToWallpaper.h"
#include "settings/SettingsFile.h"
#include "settings/TransferLimits.h"

#include <QLabel>
#include <QMenu>
#include <QPixmap>

namespace velvane {

void TNetConnection::TakeLocalKeys(const TStrings& lines)
{
    TakeSettingsKeys(lines, {{"host=", &Host},
                             {"bannerurl=", &BannerUrl},
                             {"bannerjpg=", &BannerJpg},
                             {"bannerhint=", &BannerHint},
                             {"homeurl=", &HomeUrl},
                             {"sysver=", &SysVer}});
}

void TNetConnection::SetOffLine()
{
    form_->Temas->clear();
    SettingsLoaded = false;
}

bool TNetConnection::FetchPicture(const String& url, const String& file, bool showAsBanner)
{
    TIdHTTP& http = *form_->HTTPc;
    TMemoryStream stream;
    try {
        // The mini banner is drawn on every wallpaper: only one of a banner's size.
        const QImage picture = showAsBanner ? DownloadPictureFile(http, url, file, stream)
                                            : DownloadMiniBanner(http, url, file, stream);
        if (showAsBanner) form_->Banner->setPixmap(QPixmap::fromImage(picture));
    } catch (const EIdConnClosedGracefully&) {
        return false;  // cancelled
    } catch (const Exception&) {
        http.Disconnect();
    }
    return true;
}

void TNetConnection::Execute()
{
    TMainForm& f = *form_;
    if (f.WallPaper->Busy || f.Busy || Busy) {
        f.StatusBar->SetPanel(1, f.Msg(72));
        return;
    }
    // A new installation has no local copy yet: nothing tells where to fetch
    // one. That is decided before anything shows, so the connection watch,
    // which tries every few seconds, leaves the status and cursor alone; the
    // user's own reload says it failed (and it says nothing about the
    // connection).
    TStringList list;
    const String local = GetAppFilePath() + "kestrin.net";
    if (FileExists(local)) SetSettingsText(list, ReadFileBytes(local));
    // The file's own address comes from the local copy only, first line first.
    for (int i = 0; i < list.Count() && NetFile.empty(); ++i) {
        const String& line = list[i];
        if (line.find("netfile=") != String::npos) NetFile = line.substr(std::min<size_t>(line.size(), 8));
    }
    if (NetFile.empty()) return;

    TIdHTTP& http = *f.HTTPc;
    bool downloaded = false;
    bool stored = false;
    bool cancelled = false;
    struct Closing {
        TNetConnection& job;
        TMainForm& f;
        TIdHTTP& http;
        const bool& stored;
        const bool& cancelled;
        ~Closing()
        {
            try {
                Finish();
            } catch (...) {
                // Nothing may leave a closing part; the flags are reset below.
            }
            f.SetCursor(TCursor::crDefault);
            job.Busy = false;
        }
        void Finish()
        {
            http.Disconnect();
            // A download the user (or the closing window) stopped fetches
            // nothing more.
            const String folder = GetAppFilePath();
            bool goOn = !cancelled;
            if (goOn && !job.BannerJpg.empty()) goOn = job.FetchPicture(job.BannerJpg, folder + "banner.jpg", true);
            if (goOn && !job.MiniBanner.empty()) job.FetchPicture(job.MiniBanner, folder + "minibanner.jpg", false);
            if (!job.BannerJpg.empty() && !job.BannerUrl.empty() && !job.HomeUrl.empty() && !job.NetFile.empty())
                job.SettingsLoaded = true;
            if (job.SettingsLoaded) f.OpenSettingsAddress(job.HomeUrl);
            // The banners' transfers wrote their own results: the download's
            // outcome is the last word. The settings are updated once their
            // file is stored; a failed download, or one that could not be
            // kept, never reads as updated.
            if (stored && job.SettingsLoaded) f.StatusBar->SetPanel(1, f.Msg(1));
            else if (!stored) f.StatusBar->SetPanel(1, f.Msg(73));
        }
    };

    f.StatusBar->SetPanel(1, f.Msg(60));
    Busy = true;
    f.SetCursor(TCursor::crHourGlass);
    // A quick download goes unseen; one that takes long shows the progress
    // box, whose Cancel stops it, the banners' transfers too (it goes after
    // the closing part).
    const TTransferProgress progress(f);
    Closing closing{*this, f, http, stored, cancelled};

    TMemoryStream stream;
    try {
        if (!http.Connected()) http.Connect();
        f.StatusBar->SetPanel(1, f.Msg(0));
        TTransferBound bound(http, TransferLimits.SettingsTime, TransferLimits.SettingsBytes);
        http.Get(NetFile, stream);
        downloaded = true;
    } catch (const EIdConnClosedGracefully&) {
        cancelled = true;
    } catch (const Exception&) {
        // Told as the download ends: nothing was stored.
    }
    // Only a whole reply that is the publisher's file is read: a cut one
    // could hold half a file, and an error page is none of ours.
    if (!downloaded) return;
    const std::string_view reply(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    SetSettingsText(list, reply);
    if (!IsGenuineSettingsFile(list)) return;

    String themes;
    bool themesFound = false;
    TakeSettingsKeys(list, {{"host=", &Host},
                            {"bannerurl=", &BannerUrl},
                            {"bannerjpg=", &BannerJpg},
                            {"minibanner=", &MiniBanner},
                            {"bannerhint=", &BannerHint},
                            {"homeurl=", &HomeUrl},
                            {"mailto=", &MailTo},
                            {"sysver=", &SysVer},
                            {"themesurl=", &themes, &themesFound}});
    if (themesFound) f.Themes->SetText(themes);
    if (f.Themes->Count() > 0) f.SetMenuThemes();
    // The publisher's file is kept as it came, byte for byte.
    AtomicWriteFile(GetAppFilePath() + "kestrin.net", reply);
    stored = true;
}

} // namespace velvane
