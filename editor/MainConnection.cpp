// The editor's side of the connection check: its components, the watch
// thread's status texts and the settings command.

#include "editor/Main.h"

#include "dialup/Connection.h"
#include "dialup/DialUp.h"
#include "editor/NetConnection.h"

namespace velvane {

void TMainForm::CheckConnection() { connection_->CheckConnection(); }

void TMainForm::SetConnection() { connection_->SetConnection(); }

void TMainForm::ProxyIEKey() { connection_->ProxyIEKey(); }

void TMainForm::DialUpActiveConnection(int handle) { connection_->DialUpActiveConnection(handle); }

void TMainForm::UpDateStatusBar()
{
    // The activity panel is left alone: the connection watch comes by every
    // few seconds, and what the last job said (often the only word of a
    // failure) stays until the user's next action or the next job.
    StatusBar->SetPanel(0, Msg(Online ? 3 : 6));
}

void TMainForm::StatusBarClick(QObject*) { StatusBar->SetPanel(1, String()); }

} // namespace velvane
