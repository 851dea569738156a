// What the window shows while a download runs: the progress box, the status
// texts and the result of the transfer.

#include "editor/Main.h"

#include "dialogs/Unt_Progress.h"
#include "editor/NetConnection.h"
#include "editor/WallPaper.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/net/HTTPClient.h"
#include "settings/HttpResultTexts.h"

#include <QListWidget>
#include <QProgressBar>

namespace velvane {

void TMainForm::HTTPcWorkBegin(QObject*, TWorkMode, std::int64_t countMax)
{
    ApplyCursor(CheckList, TCursor::crHourGlass);
    SetDownloadClient(HTTPc);
    if (FormProgress) {
        FormProgress->ProgBar->setValue(0);
        FormProgress->ProgBar->setMaximum(static_cast<int>(std::min<std::int64_t>(countMax, INT32_MAX)));
        FormProgress->SetParentWindow(Widget());
        // Pictures show their progress; the settings download does not.
        if (WallPaper->Busy || Busy) FormProgress->Show();
    }
    if (Application) Application->ProcessMessages();
}

void TMainForm::HTTPcWork(QObject*, TWorkMode, std::int64_t count)
{
    if (FormProgress) FormProgress->ProgBar->setValue(static_cast<int>(std::min<std::int64_t>(count, INT32_MAX)));
    if (NetConnection->Busy) StatusBar->SetPanel(1, Msg(0));
    if (WallPaper->Busy) StatusBar->SetPanel(1, Msg(22));
    if (Application) Application->ProcessMessages();
}

void TMainForm::HTTPcWorkEnd(QObject*, TWorkMode)
{
    if (FormProgress) FormProgress->Close();
    ApplyCursor(CheckList, TCursor::crDefault);
    // An error reply is told now. A good one can still break off after its
    // head: its result waits until all of it came.
    const int code = HTTPc->ResponseCode();
    const int line = EditorResultLine(code);
    if (line >= 0 && code / 100 != 2) StatusBar->SetPanel(1, Msg(line));
}

void TMainForm::TransferDone()
{
    const int line = EditorResultLine(HTTPc->ResponseCode());
    if (line >= 0) StatusBar->SetPanel(1, Msg(line));
}

void TMainForm::TransferFailed(const EIdException& e)
{
    if (dynamic_cast<const EIdConnClosedGracefully*>(&e)) {
        StatusBar->SetPanel(1, Msg(81));
        return;
    }
    if (const auto* reply = dynamic_cast<const EIdHTTPProtocolException*>(&e)) {
        if (const int line = EditorResultLine(reply->ReplyErrorCode); line >= 0) {
            StatusBar->SetPanel(1, Msg(line));
            return;
        }
    }
    StatusBar->SetPanel(1, Msg(8));
    MessageDlg(Msg(8) + "\r\r" + e.Message(), TMsgDlgType::mtError, mbOK);
}

} // namespace velvane
