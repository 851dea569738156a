// The program's place on the desktop's task bar, as the window manager keeps
// it: _NET_WM_STATE_SKIP_TASKBAR, written straight on a window not yet
// mapped, asked of the manager for one that is.

#include "platform/desktop/TaskBar.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace velvane {

namespace {

// The Xlib connection Qt itself uses, reached through its X11 native interface. Null when there is
// no application or the platform is not X11.
Display* X11Display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

} // namespace

std::vector<unsigned long> WindowStateWith(const unsigned char* data, int format, unsigned long count,
                                           const unsigned long (&wanted)[2], bool add)
{
    // Each wanted atom is first erased wherever it occurs, then appended when adding, so
    // duplicates collapse into one entry at the end. Example: {A, SKIP_TASKBAR, B} with add true
    // gives {A, B, SKIP_TASKBAR, SKIP_PAGER}; with add false it gives {A, B}.
    std::vector<unsigned long> atoms;
    // Xlib hands 32-bit items over as longs.
    if (data && format == 32)
        atoms.assign(reinterpret_cast<const unsigned long*>(data), reinterpret_cast<const unsigned long*>(data) + count);
    for (unsigned long atom : wanted) {
        std::erase(atoms, atom);
        if (add) atoms.push_back(atom);
    }
    return atoms;
}

bool SetSkipTaskBar(QWidget* widget, bool skip)
{
    Display* display = X11Display();
    // This returns false rather than calling winId on an uncreated widget, since winId would
    // create its native window.
    if (!display || !widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created)) return false;
    const Window window = widget->winId();
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const unsigned long wanted[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                           XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    XWindowAttributes attributes{};
    // A mapped window's state belongs to the window manager, so the change goes as a client
    // message to the root window. data.l[0] is 1 to add and 0 to remove, l[1] and l[2] are the two
    // atoms, and l[3] = 1 names a normal application as the source. If reading the attributes
    // fails, the property is written directly instead.
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = skip ? 1 : 0;
        event.xclient.data.l[1] = static_cast<long>(wanted[0]);
        event.xclient.data.l[2] = static_cast<long>(wanted[1]);
        event.xclient.data.l[3] = 1;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads up to 1024 items of the current state; on a failed read the merged list starts
        // empty.
        const bool read = XGetWindowProperty(display, window, state, 0, 1024, False, XA_ATOM, &type, &format, &count,
                                             &after, &data) == Success;
        const std::vector<Atom> atoms = WindowStateWith(read ? data : nullptr, format, count, wanted, skip);
        // The buffer Xlib allocated is freed here; atoms already holds its own copy.
        if (data) XFree(data);
        // PropModeReplace writes the whole merged list back, so the window's other states survive.
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }
    // Sends the request to the server now instead of leaving it queued on the shared connection.
    XFlush(display);
    return true;
}

} // namespace velvane
