#include "editor/TransferProgress.h"

#include "dialogs/Unt_Progress.h"
#include "editor/Main.h"

namespace velvane {

TTransferProgress::TTransferProgress(TMainForm& form) : form_(form)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (!FormProgress) return;
        // Its Cancel stops whatever transfer of the job runs now.
        SetDownloadClient(form_.HTTPc);
        // Nothing may have come yet: how much will is not known (the bar
        // runs to and fro), not what the last transfer left.
        FormProgress->SetRange(0);
        FormProgress->SetPosition(0);
        FormProgress->SetParentWindow(form_.Widget());
        FormProgress->Show();
        shown_ = true;
    });
    timer_.start(form_.ProgressDelay);
}

TTransferProgress::~TTransferProgress()
{
    timer_.stop();
    if (shown_ && FormProgress) FormProgress->Close();
}

} // namespace velvane
