/*
 * Runs a periodic OnTimer handler in one of two ways. With UseThread, a TVELThreadedTimer thread
 * sleeps to absolute deadlines and calls DoTimer itself, or on the main thread when Synchronize is
 * set. Otherwise a multimedia timer posts WM_TIMER to a hidden window, and its WndProc calls
 * DoTimer. Every setter goes through UpdateTimer, which tears down the running mechanism and
 * builds the one the current settings ask for. Stopped threads are not waited for: they are parked
 * in retired_, and ReapThreads frees them once they have finished.
 */
#include "components/foundation/VELTimer.h"

#include "components/foundation/velclass.h"
#include "platform/classes/Filer.h"

#include <algorithm>
#include <chrono>

namespace velvane {

// ---------------------------------------------------------- TVELThreadedTimer

TVELThreadedTimer::TVELThreadedTimer(TVELHiTimer* owner) : TThread(true), owner_(owner) {}

TVELThreadedTimer::~TVELThreadedTimer()
{
    Stop();
    // Execute uses this object's own members: it must be over before they go.
    if (!Suspended() && !Finished()) {
        try {
            WaitFor();
        } catch (const Exception&) {
            // Freeing itself at its end: Execute is already over.
        }
    }
}

// Terminate is set under the mutex the waiting thread checks its predicate under, so the notify
// cannot fall between that check and the wait and be lost.
void TVELThreadedTimer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        Terminate();
    }
    wake_.notify_all();
}

bool TVELThreadedTimer::StopTest() const
{
    return Terminated() || owner_.load() == nullptr;
}

void TVELThreadedTimer::Execute()
{
    const TTickClock& clock = TickClock();
    // A period of 0 would divide by zero in the catch-up step below, so an Interval of 0 runs as 1
    // ms.
    const std::chrono::milliseconds period(Interval > 0 ? Interval : 1);
    // Absolute deadlines: the time a tick takes does not add up over a run.
    TTickClock::time_point deadline = since_ + period;
    while (!StopTest()) {
        {
            std::unique_lock lock(mutex_);
            // A true result means Terminated was seen, so a Stop ends the wait at once instead of
            // at the deadline.
            if (clock.WaitUntil(lock, wake_, deadline, [this] { return Terminated(); })) break;
        }
        if (StopTest()) break;
        Tick();
        deadline += period;
        const TTickClock::time_point now = clock.Now();
        // Missed ticks are skipped, not fired in a burst: with a period of 10, a deadline of 100
        // and now at 125, (25 / 10 + 1) = 3 periods are added, so the next deadline is 130.
        if (deadline <= now) deadline += period * ((now - deadline) / period + 1);
    }
}

void TVELThreadedTimer::Tick()
{
    // ReapThreads can set owner_ to null at any moment, so it is loaded once and checked before
    // use.
    TVELHiTimer* owner = owner_.load();
    if (!owner || !owner->enabled_) return;
    if (owner->synchronize_) {
        Synchronize([this] {
            // Runs on the main thread, where the owner is freed: look again.
            TVELHiTimer* current = owner_.load();
            if (Terminated() || !current) return;
            // Marks this thread as the ticking one. If the handler frees or rebuilds the timer,
            // ReapThreads then releases this thread to free itself instead of destroying it while
            // it waits on this call.
            current->tickingThread_ = this;
            try {
                current->DoTimer();
            } catch (...) {
                // owner_ is read again because DoTimer may have freed the timer, and that sets
                // owner_ to null.
                if (TVELHiTimer* still = owner_.load()) still->tickingThread_ = nullptr;
                VELHandleException(owner_.load());
                return;
            }
            if (TVELHiTimer* still = owner_.load()) still->tickingThread_ = nullptr;
        });
        return;
    }
    try {
        owner->DoTimer();
    } catch (...) {
        // Shown on the main thread, where error boxes belong.
        const std::exception_ptr error = std::current_exception();
        // The exception is rethrown inside the main-thread call, so VELHandleException runs there
        // with it as the current exception.
        Synchronize([&] {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                VELHandleException(owner_.load());
            }
        });
    }
}

// ---------------------------------------------------------------- TVELHiTimer

TVELHiTimer::TVELHiTimer(TComponent* owner) : TVELCustomComponent(owner)
{
    TIMECAPS caps{};
    // When the query fails, periodMin_ and periodMax_ keep their initial values.
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
        periodMin_ = caps.wPeriodMin;
        periodMax_ = caps.wPeriodMax;
    }
    // Raises the system timer resolution to the finest period for the timer's lifetime. The
    // destructor ends that same period.
    timeBeginPeriod(periodMin_);
}

TVELHiTimer::~TVELHiTimer()
{
    destroying_ = true;
    {
        // The handler is cleared first, so a thread tick already past its checks finds nothing to
        // call.
        std::lock_guard lock(handlerMutex_);
        onTimer_ = nullptr;
    }
    StopTimers();
    timeEndPeriod(periodMin_);
    enabled_ = false;
    if (window_) DeallocateHWnd(window_);
    window_ = nullptr;
    // With all set, every retired thread is detached and destroyed, and its destructor waits for
    // it. The one exception is a thread whose synchronized tick is running this destructor.
    ReapThreads(true);
}

void TVELHiTimer::SetEnabled(bool value)
{
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TVELHiTimer::SetInterval(std::uint32_t value)
{
    if (value == interval_) return;
    // Out-of-range values are pulled in: with a minimum period of 1, a value of 0 becomes 1.
    interval_ = std::clamp<std::uint32_t>(value, periodMin_, periodMax_);
    UpdateTimer();
}

void TVELHiTimer::SetOnTimer(TVELNotifyEvent handler)
{
    {
        std::lock_guard lock(handlerMutex_);
        onTimer_ = std::move(handler);
    }
    UpdateTimer();
}

void TVELHiTimer::SetUseThread(bool value)
{
    if (value == useThread_) return;
    useThread_ = value;
    UpdateTimer();
}

void TVELHiTimer::SetThreadPriority(TThreadPriority value)
{
    if (value == priority_) return;
    priority_ = value;
    // Priority only matters to the thread, so message mode is left running.
    if (useThread_) UpdateTimer();
}

void TVELHiTimer::DoTimer()
{
    TVELNotifyEvent handler;
    {
        std::lock_guard lock(handlerMutex_);
        // The handler is copied and called outside the lock. The mutex is not recursive, so a
        // handler that calls SetOnTimer would otherwise deadlock.
        handler = onTimer_;
    }
    if (handler) handler(this);
}

void TVELHiTimer::StopTimers()
{
    if (thread_) {
        // Not waited for here: it may be the thread whose tick runs now.
        thread_->Stop();
        retired_.push_back(std::move(thread_));
    }
    // timerId_ is zeroed before the event is killed, so WndProc treats any WM_TIMER the event
    // already posted as foreign.
    if (const UINT id = timerId_.exchange(0)) timeKillEvent(id);
}

void TVELHiTimer::ReapThreads(bool all)
{
    for (auto it = retired_.begin(); it != retired_.end();) {
        TVELThreadedTimer* thread = it->get();
        // Without all, only threads that have finished are freed; the others stay for a later
        // call.
        if (!all && !thread->Finished()) {
            ++it;
            continue;
        }
        thread->owner_ = nullptr;
        if (thread == tickingThread_) {
            // Freed from inside its own tick: it waits for this very call to
            // return, so it ends (and frees itself) afterwards.
            thread->FreeOnTerminate = true;
            // Released so the erase below does not delete a thread that is still inside its tick.
            it->release();
            tickingThread_ = nullptr;
        }
        it = retired_.erase(it);
    }
}

void TVELHiTimer::UpdateTimer()
{
    if (Designing()) return;
    StopTimers();
    // Each rebuild also frees threads retired earlier that have finished since.
    ReapThreads(false);
    if (destroying_) return;
    bool hasHandler;
    {
        std::lock_guard lock(handlerMutex_);
        hasHandler = static_cast<bool>(onTimer_);
    }
    if (useThread_) {
        if (window_) DeallocateHWnd(window_);
        window_ = nullptr;
        if (enabled_ && hasHandler) {
            // The thread is created suspended, so Interval and priority are in place before Resume
            // starts Execute.
            auto thread = std::make_unique<TVELThreadedTimer>(this);
            thread->Interval = interval_;
            thread->SetPriority(priority_);
            thread->Resume();
            thread_ = std::move(thread);
        }
        return;
    }
    if (!window_) window_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
    if (interval_ != 0 && enabled_ && hasHandler) {
        // Clears a guard left set by a handler exception, so the new timer ticks again.
        guard_ = false;
        const UINT id = timeSetEvent(interval_, interval_, &TimerCallback, reinterpret_cast<DWORD_PTR>(window_),
                                     TIME_PERIODIC);
        if (id == 0) throw EOutOfResources("Not enough timers available");
        timerId_ = id;
    }
}

void TVELHiTimer::TimerCallback(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    // Runs on the multimedia timer's own thread and only posts a message, so DoTimer runs on the
    // window's thread. wParam carries the id that WndProc matches.
    PostMessageA(reinterpret_cast<HWND>(user), WM_TIMER, timerId, 0);
}

void TVELHiTimer::WndProc(TMessage& message)
{
    const UINT id = timerId_;
    if (message.Msg != WM_TIMER || id == 0 || message.WParam != id) {
        message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
        return;
    }
    // Drops a tick that arrives while the handler is still running, for example when the handler
    // pumps messages.
    if (guard_) return;
    guard_ = true;
    // If the handler frees this timer, alive expires. guard_ is then not touched, and no pointer
    // to the freed timer is passed on.
    const std::weak_ptr<int> alive = alive_;
    try {
        DoTimer();
    } catch (...) {
        // The guard stays set: later ticks are dropped until the timer is rebuilt.
        VELHandleException(alive.expired() ? nullptr : this);
        return;
    }
    if (!alive.expired()) guard_ = false;
}

void TVELHiTimer::DeclareProperties(TPropertyList& list)
{
    TVELCustomComponent::DeclareProperties(list);
    list.Boolean("Enabled", [this] { return enabled_.load(); }, [this](bool v) { SetEnabled(v); }).Default(0);
    list.Integer("Interval", [this] { return std::int64_t{interval_}; },
                 [this](std::int64_t v) { SetInterval(static_cast<std::uint32_t>(v)); })
        .Default(1000)
        .Range(0, UINT32_MAX);
    list.Boolean("Synchronize", [this] { return synchronize_.load(); }, [this](bool v) { SetSynchronize(v); })
        .Default(1);
    list.Boolean("UseThread", [this] { return useThread_; }, [this](bool v) { SetUseThread(v); }).Default(1);
    list.Enum("ThreadPriority", ThreadPriorityIdents(), [this] { return static_cast<int>(priority_); },
              [this](int v) { SetThreadPriority(static_cast<TThreadPriority>(v)); })
        .Default(3);
}

} // namespace velvane
