#pragma once
// The program's windows on the desktop's task bar, or off it.

#include <vector>

class QWidget;

namespace velvane {

// A window's _NET_WM_STATE as read from the X server (a property of the
// given format and item count), with the two atoms wanted added or taken
// out; the other states stay in their order. A property that is not a
// list of 32-bit items holds no states.
std::vector<unsigned long> WindowStateWith(const unsigned char* data, int format, unsigned long count,
                                           const unsigned long (&wanted)[2], bool add);

// Takes a top-level widget off the task bar (and the pager), or puts it
// back. False when there is no X window to tell (yet).
bool SetSkipTaskBar(QWidget* widget, bool skip);

} // namespace velvane
