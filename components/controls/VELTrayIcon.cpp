/*
 * Puts one icon with a tip into the notification area through Shell_NotifyIconA, and turns the
 * area's callback messages, which arrive at the hidden window window_, into the component's mouse
 * events and its popup menu in MouseAction. SetActive drives the rest: switching on hides the
 * application window, builds the animation timer, adds the icon and starts the timer, and
 * switching off reverses each step. An animation runs on one of two clocks, a slot of the
 * application's timer pool (timerIdent_) or a TVELHiTimer (hiTimer_), and each tick sends the next
 * image-list frame as the icon. WndProc watches the owner form's messages and turns minimize and
 * close into hiding while the icon is docked.
 */
#include "components/controls/VELTrayIcon.h"

#include "components/foundation/velclass.h"
#include "platform/classes/Filer.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/rtl/LegacyText.h"

#include <algorithm>
#include <cstring>

namespace velvane {

namespace {

// Null when there is no Application object.
HWND ApplicationWindow() { return Application ? Application->Handle() : nullptr; }

// Cut to at most 63 bytes; UTF-8 text is not cut inside a character.
void CopyTip(const String& hint, char (&tip)[64])
{
    // The tip holds 63 bytes and a terminator. For a 70-byte UTF-8 hint the cut starts at 63; if
    // byte 63 is a continuation byte (10xxxxxx), the loop steps back until hint[length] starts a
    // character, so the whole character is dropped.
    std::size_t length = std::min<std::size_t>(hint.size(), sizeof tip - 1);
    if (length < hint.size() && IsValidUtf8(hint))
        while (length > 0 && (static_cast<unsigned char>(hint[length]) & 0xC0) == 0x80) --length;
    // Zeroing the whole buffer first keeps the tip terminated and leaves no stale bytes after it.
    std::memset(tip, 0, sizeof tip);
    std::memcpy(tip, hint.data(), length);
}

} // namespace

// The names in TVELTimerMode order; DeclareProperties uses them for the stored TimerMode.
const std::vector<String>& TimerModeIdents()
{
    static const std::vector<String> idents = {"tmGlobalTimer", "tmHiTimer", "tmThreaded"};
    return idents;
}

void BitmapToIcon(TBitmap& bitmap, HICON& icon, int width, int height)
{
    // The bitmap is resized before the mask is copied from it, so both have the icon's size.
    bitmap.SetSize(width, height);
    TBitmap mask;
    mask.Assign(bitmap);
    mask.SetMonochrome(true);
    ICONINFO info;
    info.fIcon = true;
    info.hbmMask = &mask;
    info.hbmColor = &bitmap;
    icon = CreateIconIndirect(info);
}

TVELTrayIcon::TVELTrayIcon(TComponent* owner) : TVELWndProcComponent(owner)
{
    // Any change to the icon is sent on to the area at once while active.
    icon_.OnChange = [this](TIcon*) { UpdateIcon(); };
    // The hidden window that receives WM_TRAYICON and WM_NOTIFYAREACHANGED; Record puts its handle
    // into every icon record.
    window_ = AllocateHWnd([this](TMessage& m) { IconWndProc(m); });
    link_ = std::make_unique<TVELChangeLink>();
    // Another list may hold fewer frames.
    link_->OnChange = [this](TPersistent*) { frame_ = 0; };
}

TVELTrayIcon::~TVELTrayIcon()
{
    // The animation's thread, if any, has ended when its timer is freed here.
    ReleaseTimer();
    // Unhook from the image list before the link is freed, so the list keeps no pointer to it.
    if (link_->Sender()) link_->Sender()->RemoveChangeLink(link_.get());
    link_.reset();
    imageList_ = nullptr;
    SetEnabled(false);
    // The delete record is then built with an empty tip.
    hint_.clear();
    NotifyIcon(NIM_DELETE);
    // The window goes last, after the NIM_DELETE that names it.
    DeallocateHWnd(window_);
    window_ = nullptr;
}

void TVELTrayIcon::SetActive(bool value)
{
    if (value == active_) return;
    // The flag is stored even while designing or loading; Loaded replays the switch once the
    // stored properties are in.
    active_ = value;
    if (Designing() || Loading()) return;
    const HWND application = ApplicationWindow();
    if (value) {
        SetEnabled(true);
        if (Application) Application->ShowMainForm = false;
        ShowWindow(application, SW_HIDE);
        if (Application) Application->ProcessMessages();
        // The timer is built before the icon is added and started after it, so the first frame
        // goes to an icon that exists.
        BuildTimer();
        NotifyIcon(NIM_ADD);
        StartTimer(true);
        // Nowhere to live: the owner shows once the program runs.
        if (!NotifyAreaAvailable()) PostMessageA(window_, WM_NOTIFYAREACHANGED, 0, 0);
    } else {
        UnhookSilent();
        if (Application) Application->ShowMainForm = true;
        ShowWindow(application, SW_SHOWNORMAL);
        NotifyIcon(NIM_DELETE);
        ReleaseTimer();
    }
}

void TVELTrayIcon::SetHint(const String& value)
{
    // While loading an equal value still goes through, so a stored hint is always applied.
    if (value == hint_ && !Loading()) return;
    hint_ = value;
    // When inactive the hint only waits in hint_; the NIM_ADD of SetActive picks it up through
    // Record.
    if (active_) NotifyIcon(NIM_MODIFY);
}

void TVELTrayIcon::SetPopupMenu(TPopupMenu* menu)
{
    popupMenu_ = menu;
    // Asks for the menu's removal notice, so Notification can clear popupMenu_ when the menu is
    // freed.
    if (menu) menu->FreeNotification(this);
}

void TVELTrayIcon::SetImageList(TVELCustomImageList* list)
{
    // Only one list is linked at a time: the previous list loses the link before the new one gets
    // it.
    if (link_->Sender()) link_->Sender()->RemoveChangeLink(link_.get());
    imageList_ = list;
    if (list) {
        list->AddChangeLink(link_.get());
        list->FreeNotification(this);
    }
    Change();
}

void TVELTrayIcon::SetTimerMode(TVELTimerMode mode)
{
    // While loading, only the mode is stored; SetActive from Loaded builds the timer in it.
    if (Loading()) {
        timerMode_ = mode;
        return;
    }
    // The old clock is freed before the new one is built; BuildTimer does nothing unless the icon
    // is animated.
    ReleaseTimer();
    timerMode_ = mode;
    BuildTimer();
    // A running animation goes on under the new clock.
    if (animated_ && active_) StartTimer(true);
}

void TVELTrayIcon::SetAnimated(bool value)
{
    animated_ = value;
    // Loading only records the flag, as in SetTimerMode.
    if (Loading()) return;
    if (value) {
        BuildTimer();
        StartTimer(true);
    } else {
        ReleaseTimer();
        // Back to the icon itself, not the last frame shown.
        UpdateIcon();
    }
}

NOTIFYICONDATAA TVELTrayIcon::Record(HICON icon) const
{
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = WindowHandleValue(window_);
    // A single icon per window, so uID stays 0 and the window handle alone identifies it.
    data.uID = 0;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYICON;
    data.hIcon = icon;
    CopyTip(hint_, data.szTip);
    return data;
}

void TVELTrayIcon::NotifyIcon(DWORD message)
{
    // Nothing reaches the shell while designing.
    if (Designing()) return;
    const NOTIFYICONDATAA data = Record(icon_.Handle());
    Shell_NotifyIconA(message, &data);
}

void TVELTrayIcon::UpdateIcon()
{
    if (active_ && !Designing()) NotifyIcon(NIM_MODIFY);
}

bool TVELTrayIcon::Docked() const { return active_ && NotifyAreaAvailable(); }

void TVELTrayIcon::AnimateIcon()
{
    // With 4 frames in the list the icon goes 0, 1, 2, 3, 0, …; frame_ holds the next one to show.
    if (!imageList_ || Designing()) return;
    // A list without frames has nothing to show.
    const int count = imageList_->GetImageCount(ListIndex);
    if (count <= 0) return;
    // The list may have shrunk since the last tick.
    if (frame_ >= count) frame_ = 0;
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    imageList_->GetImage(ListIndex, frame_, &bitmap);
    HICON icon = 0;
    BitmapToIcon(bitmap, icon, 16, 16);
    const NOTIFYICONDATAA data = Record(icon);
    Shell_NotifyIconA(NIM_MODIFY, &data);
    // The area is sent this record right away, so the temporary icon is destroyed once it has been
    // sent.
    DestroyIcon(icon);
    if (++frame_ >= count) frame_ = 0;
}

void TVELTrayIcon::BuildTimer()
{
    // Nothing is built until Animated is set.
    if (!animated_) return;
    if (timerMode_ == TVELTimerMode::tmGlobalTimer) {
        if (timerIdent_) return;
        // The pool ticks every 50 ms; 65500 is the last such step a 16-bit
        // interval holds.
        Interval = static_cast<TVELTimerInterval>(std::min(65500, (Interval + 49) / 50 * 50));
        const std::uint16_t ident =
            GlobalApplication ? GlobalApplication->AllocTimer(Interval, [this](TPersistent*) { AnimateIcon(); }) : 0;
        // An ident of 0 means no slot, which includes having no GlobalApplication, so the line
        // after only runs with a pool.
        if (ident == 0) throw EOutOfResources("Not enough timers available");
        // The slot starts disabled; StartTimer enables it.
        GlobalApplication->FindTimer(ident)->SetEnabled(false);
        timerIdent_ = ident;
    } else if (!hiTimer_) {
        // The timer is created as a component owned by the tray icon; Notification clears hiTimer_
        // if it is freed elsewhere.
        hiTimer_ = new TVELHiTimer(this);
        hiTimer_->SetOnTimer([this](TPersistent*) { AnimateIcon(); });
        // tmThreaded runs the same timer on its own thread, at ThreadPriority.
        hiTimer_->SetUseThread(timerMode_ == TVELTimerMode::tmThreaded);
    }
}

void TVELTrayIcon::StartTimer(bool value)
{
    if (!animated_) return;
    // Each start and stop goes back to the first frame.
    frame_ = 0;
    if (hiTimer_) {
        // Interval and priority are applied only when starting; a stop only disables.
        if (value) {
            hiTimer_->SetInterval(Interval);
            hiTimer_->SetThreadPriority(ThreadPriority);
        }
        hiTimer_->SetEnabled(value);
    } else if (TVELTimerItem* item = timerIdent_ ? GlobalApplication->FindTimer(timerIdent_) : nullptr) {
        if (value) item->SetInterval(Interval);
        item->SetEnabled(value);
        // Enabling a slot also makes sure the pool itself is running.
        GlobalApplication->TimerPool()->ActivatePool(true);
    }
}

void TVELTrayIcon::ReleaseTimer()
{
    // Freeing the timer stops its thread and waits for it.
    delete hiTimer_;
    hiTimer_ = nullptr;
    // Each kind of timer is cleared only if it is held, so calling this with none is harmless.
    if (timerIdent_ && GlobalApplication) GlobalApplication->ReleaseTimer(timerIdent_);
    timerIdent_ = 0;
}

void TVELTrayIcon::ShowOwner(bool show)
{
    ShowWindow(ApplicationWindow(), show ? SW_SHOW : SW_HIDE);
    auto* form = dynamic_cast<TForm*>(Owner());
    if (!form) return;
    if (show) {
        // A minimized form is first brought back to normal size, so Show leaves it visible.
        if (form->WindowState() == TWindowState::wsMinimized) form->SetWindowState(TWindowState::wsNormal);
        form->Show();
    } else {
        form->Hide();
    }
}

void TVELTrayIcon::IconWndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_TRAYICON:
        // The callback's LParam carries the mouse message code, not a position, so the cursor's
        // screen position is read here.
        GetCursorPos(&cursor_);
        MouseAction(static_cast<UINT>(message.LParam));
        return;
    case WM_NOTIFYAREACHANGED:
        // The owner comes out when the area disappears and goes back when it reappears.
        if (active_ && !Designing()) ShowOwner(!NotifyAreaAvailable());
        return;
    default: message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
    }
}

void TVELTrayIcon::MouseAction(UINT code)
{
    // Screen coordinates, as taken in IconWndProc.
    const int x = cursor_.X, y = cursor_.Y;
    const auto down = [&](TMouseButton button, TShiftState shift) {
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    };
    const auto click = [&](TMouseButton button) {
        // A release reports OnClick first and then OnMouseUp with no shift state.
        if (OnClick) OnClick(this);
        if (OnMouseUp) OnMouseUp(this, button, 0, x, y);
    };
    const auto doubleClick = [&](TMouseButton button) {
        if (OnDblClick) OnDblClick(this);
        // A double click reports OnDblClick and then a mouse down with ssDouble.
        down(button, ssDouble);
    };
    switch (code) {
    case WM_MOUSEMOVE:
        if (OnMouseMove) OnMouseMove(this, 0, x, y);
        break;
    case WM_LBUTTONDOWN: down(TMouseButton::mbLeft, 0); break;
    case WM_LBUTTONUP: click(TMouseButton::mbLeft); break;
    case WM_LBUTTONDBLCLK: doubleClick(TMouseButton::mbLeft); break;
    case WM_RBUTTONDOWN:
        down(TMouseButton::mbRight, 0);
        if (popupMenu_) {
            if (OnPopUp) OnPopUp(this);
            // The application window is brought to the foreground before the menu is shown.
            SetForegroundWindow(ApplicationWindow());
            if (Application) Application->ProcessMessages();
            // The handlers may have let go of the menu.
            if (!popupMenu_) break;
            popupMenu_->PopupComponent = this;
            popupMenu_->FreeNotification(this);
            popupMenu_->Popup(x, y);
        }
        break;
    case WM_RBUTTONUP: click(TMouseButton::mbRight); break;
    case WM_RBUTTONDBLCLK: doubleClick(TMouseButton::mbRight); break;
    case WM_MBUTTONDOWN: down(TMouseButton::mbMiddle, 0); break;
    case WM_MBUTTONUP: click(TMouseButton::mbMiddle); break;
    case WM_MBUTTONDBLCLK: doubleClick(TMouseButton::mbMiddle); break;
    default: break;
    }
}

void TVELTrayIcon::WndProc(TMessage& message)
{
    auto* form = dynamic_cast<TForm*>(Owner());
    // Without a TForm owner, and while the owner is being destroyed, every message goes through
    // untouched.
    if (!form || message.Msg == WM_DESTROY || Owner()->Destroying()) {
        TVELWndProcComponent::WndProc(message);
        return;
    }
    // Without an area to come back through, minimize and close keep their
    // usual meaning and the window stays on the task bar.
    const bool docked = Docked();
    const HWND application = ApplicationWindow();
    switch (message.Msg) {
    case WM_SHOWWINDOW:
        // Once the form is shown, the application's task-bar window stays hidden only while docked
        // and ShowMinimizedIcon is off.
        if (active_ && message.WParam) ShowWindow(application, ShowMinimizedIcon || !docked ? SW_SHOW : SW_HIDE);
        break;
    case WM_SYSCOMMAND:
        if ((message.WParam & 0xFFF0) == SC_MINIMIZE) {
            // The form minimizes as usual first and is hidden afterwards.
            TVELWndProcComponent::WndProc(message);
            if (!ShowMinimizedIcon && docked) {
                ShowWindow(application, SW_HIDE);
                form->Hide();
            }
            return;
        }
        // With NoClose set and docked, the close command is swallowed and the form only hides, so
        // the program keeps running in the area.
        if ((message.WParam & 0xFFF0) == SC_CLOSE && NoClose && docked) {
            ShowWindow(application, SW_HIDE);
            form->Hide();
            return;
        }
        break;
    default: break;
    }
    TVELWndProcComponent::WndProc(message);
}

void TVELTrayIcon::Loaded()
{
    TVELWndProcComponent::Loaded();
    if (active_) {
        // active_ was stored during loading with no effect; clearing it keeps SetActive from
        // returning early.
        active_ = false;
        SetActive(true);
    }
}

void TVELTrayIcon::Notification(TComponent* component, TOperation operation)
{
    TVELWndProcComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    // The image list's change link goes along with it, so the freed list is never asked to unhook.
    if (component && component == imageList_) {
        if (link_ && link_->Sender()) link_->Sender()->RemoveChangeLink(link_.get());
        imageList_ = nullptr;
    }
    if (hiTimer_ && component == hiTimer_) hiTimer_ = nullptr;
}

void TVELTrayIcon::DeclareProperties(TPropertyList& list)
{
    TVELWndProcComponent::DeclareProperties(list);
    // Default 1 matches active_ starting true.
    list.Boolean("Active", [this] { return active_; }, [this](bool v) { SetActive(v); }).Default(1);
    list.Text("Hint", [this] { return hint_; }, [this](const String& v) { SetHint(v); });
    list.Object("Icon", [this] { return &iconData_; });
    list.Boolean("NoClose", [this] { return NoClose; }, [this](bool v) { NoClose = v; }).Default(0);
    list.Boolean("ShowMinimizedIcon", [this] { return ShowMinimizedIcon; }, [this](bool v) { ShowMinimizedIcon = v; })
        .Default(0);
    list.Reference("PopupMenu", [this] { return popupMenu_; },
                   [this](TComponent* v) { SetPopupMenu(dynamic_cast<TPopupMenu*>(v)); });
    list.Reference("ImageList", [this] { return imageList_; },
                   [this](TComponent* v) { SetImageList(dynamic_cast<TVELCustomImageList*>(v)); });
    list.Integer("ListIndex", [this] { return ListIndex; }, [this](std::int64_t v) { ListIndex = static_cast<int>(v); })
        .Default(0);
    list.Enum("TimerMode", TimerModeIdents(), [this] { return static_cast<int>(timerMode_); },
              [this](int v) { SetTimerMode(static_cast<TVELTimerMode>(v)); })
        .Default(0);
    list.Enum("ThreadPriority", ThreadPriorityIdents(), [this] { return static_cast<int>(ThreadPriority); },
              [this](int v) { ThreadPriority = static_cast<TThreadPriority>(v); })
        .Default(static_cast<int>(TThreadPriority::tpNormal));
    list.Integer("Interval", [this] { return Interval; }, [this](std::int64_t v) { Interval = static_cast<TVELTimerInterval>(v); })
        .Default(200)
        .Range(1, 65535);
    list.Boolean("Animated", [this] { return animated_; }, [this](bool v) { SetAnimated(v); }).Default(0);
}

// Reports no children, so the animation's timer is never written into the form.
void TVELTrayIcon::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

} // namespace velvane
