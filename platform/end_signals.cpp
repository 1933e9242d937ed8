#include "platform/end_signals.h"

#include "platform/signal_events.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

void noteSignal(int) { signal_events::note(signal_events::End); }

std::mutex g_guardMutex;
std::function<void()> g_end;  // under g_guardMutex
std::atomic<bool> g_armed{false};

void runEnd()
{
    if (!g_armed.exchange(false))
        return;
    std::function<void()> end;
    {
        std::lock_guard lock(g_guardMutex);
        end = std::move(g_end);
    }
    if (end)
        end();
    std::fflush(nullptr);
    ::_exit(0);
}

// exit() destroys the calling thread's own objects before any static, and
// statics in the reverse order they were made, so a handler registered with
// atexit at the start runs after every static made later (the toolkit's
// among them) is gone, while the loop may still use them. Owned by the
// thread that arms the guard, the one the toolkit calls exit() from, this
// runs the end before anything of the process is destroyed.
struct ArmingThreadEnd {
    ~ArmingThreadEnd() { runEnd(); }
};

}  // namespace

void catchEndSignals()
{
    // A write to an output whose reader has gone (standard error piped into a
    // session that dropped) fails with EPIPE instead of ending the program
    // with the mount moving. The disposition is the process's, so it holds in
    // every thread, the toolkit's included, from here on.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    signal_events::prepare();
    struct sigaction sa {};
    sa.sa_handler = noteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &sa, nullptr);
}

void onEndSignal(QObject* context, std::function<void()> onSignal)
{
    signal_events::listen(context, signal_events::End, std::move(onSignal));
}

void armExitGuard(std::function<void()> end)
{
    // An exit() from any other thread still runs the end, later.
    static const bool registered = std::atexit(runEnd) == 0;
    if (!registered)
        return;
    static thread_local ArmingThreadEnd armingThread;
    {
        std::lock_guard lock(g_guardMutex);
        g_end = std::move(end);
    }
    g_armed = true;
}

void disarmExitGuard()
{
    g_armed = false;
    std::lock_guard lock(g_guardMutex);
    g_end = nullptr;
}

}  // namespace platform
