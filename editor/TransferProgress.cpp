#include "editor/TransferProgress.h"

#include "dialogs/Unt_Progress.h"
#include "editor/Main.h"

namespace velvane {

TTransferProgress::TTransferProgress(TMainForm& form) : form_(form)
{
    // Until the reply says how long it is, how much will come is not known
    // (the bar runs to and fro), not what the last transfer left.
    if (FormProgress) {
        FormProgress->SetRange(0);
        FormProgress->SetPosition(0);
    }
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (!FormProgress) return;
        // Its Cancel stops whatever transfer of the job runs now.
        SetDownloadClient(form_.HTTPc);
        FormProgress->SetParentWindow(form_.Widget());
        FormProgress->Show();
    });
    timer_.start(form_.ProgressDelay);
}

TTransferProgress::~TTransferProgress()
{
    // Shown by this or when the reply's head came, the box goes now.
    if (FormProgress) FormProgress->Close();
}

} // namespace velvane
