/*
 * Finds the X windows that a given process marks as its own with _NET_WM_PID, and reports each
 * one's id, title, WM_CLASS class and whether it is viewable. WindowsOf opens its own connection
 * and walks the whole tree from the root through Collect. Collect reads each window's properties
 * through Property. While the walk runs, a handler that ignores X errors is in place, so a window
 * that vanishes only gives failed or empty reads.
 */
#include "tests/packaging/ProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace velvane::test {

namespace {

// The property's bytes, "" when the window has none of that type.
std::string Property(::Display* display, Window window, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // Reads from offset 0 without deleting the property and asks for the given type only; a
    // property of another type leaves actual unlike type, and the result stays empty.
    const bool read = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                                         &actual, &format, &count, &after, &data) == Success;
    // Xlib hands 32-bit items over as longs.
    const unsigned long itemSize = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
    if (read && data && actual == type) value.assign(reinterpret_cast<const char*>(data), count * itemSize);
    if (data) XFree(data);
    return value;
}

void Collect(::Display* display, Window window, pid_t pid, std::vector<ProgramWindow>& found)
{
    const std::string owner = Property(display, window, "_NET_WM_PID", XA_CARDINAL);
    long ownerPid = 0;
    // The pid is taken only from a property of exactly one 32-bit item, which Property returns as
    // sizeof(long) bytes; any other length leaves ownerPid at 0.
    if (owner.size() == sizeof ownerPid) std::memcpy(&ownerPid, owner.data(), sizeof ownerPid);
    if (ownerPid == pid) {
        ProgramWindow shown;
        shown.id = window;
        shown.title = Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint)) {
            shown.className = hint.res_class ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XWindowAttributes attributes{};
        // A failed attribute query counts as not viewable.
        shown.viewable = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        found.push_back(shown);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A window destroyed during the walk fails here, and its subtree is skipped.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    // The walk is depth first, so each window is recorded before its descendants.
    for (unsigned int i = 0; i < count; ++i) Collect(display, children[i], pid, found);
    if (children) XFree(children);
}

} // namespace

std::vector<ProgramWindow> WindowsOf(const std::string& display, pid_t pid)
{
    std::vector<ProgramWindow> found;
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return found;
    // A window may go while it is read: that is no error of ours.
    auto* previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    Collect(connection, DefaultRootWindow(connection), pid, found);
    // Flushes queued requests so that any errors they raise reach the ignoring handler before the
    // previous handler is restored.
    XSync(connection, False);
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return found;
}

} // namespace velvane::test
