#pragma once
// The progress box of a transfer that takes long. The box shows when the
// reply's head arrives for the pictures; a server that takes the request and
// holds its reply would leave the user without a box and its Cancel for as
// long as it likes. So every transfer of the window shows the box once it
// has run a short moment, whatever it has received, until it ends.

#include <QTimer>

namespace velvane {

class TMainForm;

class TTransferProgress {
public:
    // The transfer of the window's client starts now.
    explicit TTransferProgress(TMainForm& form);
    // It has ended: the box goes.
    ~TTransferProgress();
    TTransferProgress(const TTransferProgress&) = delete;
    TTransferProgress& operator=(const TTransferProgress&) = delete;

private:
    TMainForm& form_;
    QTimer timer_;
};

} // namespace velvane
