#pragma once
// The windows another process shows on an X display, read from outside it
// as a window manager or a panel reads them.

#include <string>
#include <vector>

#include <sys/types.h>

namespace velvane::test {

struct ProgramWindow {
    unsigned long id = 0;
    std::string title;      // _NET_WM_NAME
    std::string className;  // WM_CLASS's class, which menus match to StartupWMClass
    bool viewable = false;  // mapped, and every window above it too
};

// Every window on the display that names the process as its own (_NET_WM_PID).
std::vector<ProgramWindow> WindowsOf(const std::string& display, pid_t pid);

} // namespace velvane::test
