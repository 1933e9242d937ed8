#include "platform/stop_signals.h"

#include "platform/every_wake.h"
#include "platform/signal_events.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
std::atomic<bool> g_takerArmed{false};
std::atomic<void (*)()> g_stopWake{nullptr};
std::atomic<int> g_pendingStop{0};
std::atomic<StopAction> g_stopAction{nullptr};
std::atomic<pid_t> g_takerThread{0};  // the thread that last looked for a stop
constexpr std::int64_t kTakerBoundNs = 1000000000;

constexpr auto kStopNoted = signal_events::StopNoted;
constexpr auto kContinued = signal_events::Continued;

void stopByDefault(int signal);

// The signal's default action, here and now: the process stops until it is
// continued. Async-signal-safe; the handler's own mask may block the signal.
void stopNow(int signal)
{
    if (const StopAction action = g_stopAction.load()) {
        action(signal);
    } else {
        stopByDefault(signal);
    }
    // The continue discards the stops that came before it, as the system
    // does: one raised meanwhile must not stop the process again.
    g_pendingStop.store(0);
}

void stopByDefault(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction ours {};
    sigaction(signal, &byDefault, &ours);
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, &before);
    raise(signal);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(signal, &ours, nullptr);
}

// The loop asks at every cycle; a thread's id never changes, so the system
// is asked once a thread. Constant-initialised and of the initial-exec
// model, the thread-local is safe to read in a signal handler.
EVERY_WAKE pid_t thisThread()
{
    [[gnu::tls_model("initial-exec")]] static thread_local pid_t id = 0;
    if (id == 0)
        id = static_cast<pid_t>(::syscall(SYS_gettid));
    return id;
}

std::int64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// A stop raised again before the taker took the one before: a write to the
// terminal from the background, restarted after the handler, raises it at
// once, over and over. The thread that raised it sleeps here until the stop
// is taken, rather than spin; a taker that takes none within the bound is
// taking no stops, and the process stops by the default action.
void awaitTaker()
{
    const std::int64_t end = monotonicNs() + kTakerBoundNs;
    const timespec pause{0, 1000000};
    while (g_pendingStop.load() != 0 && g_takerArmed.load()) {
        if (monotonicNs() >= end) {
            if (const int taken = g_pendingStop.exchange(0)) {
                stopNow(taken);
                signal_events::note(kContinued);
            }
            return;
        }
        nanosleep(&pause, nullptr);
    }
}

void noteStop(int signal)
{
    const int saved = errno;
    // Pending first: a taker that disarms meanwhile finds it, or this
    // finds the taker gone and stops at once; the stop is never lost.
    const bool again = g_pendingStop.exchange(signal) != 0;
    if (g_takerArmed.load()) {
        if (void (*wake)() = g_stopWake.load())
            wake();
        signal_events::note(kStopNoted);
        // The taker itself must not wait for itself.
        if (again && thisThread() != g_takerThread.load())
            awaitTaker();
    } else if (const int taken = g_pendingStop.exchange(0)) {
        stopNow(taken);
        signal_events::note(kContinued);
    }
    errno = saved;
}

}  // namespace

void catchStopSignals()
{
    signal_events::prepare();
    // Ctrl-Z must not leave the mount moving while the program stands
    // still: a stop goes to the taker (the control loop) first.
    struct sigaction stop {};
    stop.sa_handler = noteStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    for (const int s : kStopSignals)
        sigaction(s, &stop, nullptr);
}

void armStopTaker(void (*wake)())
{
    g_stopWake.store(wake);
    g_takerArmed.store(true);
}

int disarmStopTaker()
{
    g_takerArmed.store(false);
    g_stopWake.store(nullptr);
    return g_pendingStop.exchange(0);
}

EVERY_WAKE int takeStop()
{
    // The loop looks a hundred times a second; what is already so is not written again.
    if (const pid_t self = thisThread(); g_takerThread.load() != self)
        g_takerThread.store(self);
    return g_pendingStop.load() != 0 ? g_pendingStop.exchange(0) : 0;
}

EVERY_WAKE bool stopPending() { return g_pendingStop.load() != 0; }

void stopProcess(int signal)
{
    stopNow(signal);
    signal_events::note(kContinued);
}

void onStopNoted(QObject* context, std::function<void()> noted)
{
    signal_events::listen(context, kStopNoted, std::move(noted));
}

void onContinue(QObject* context, std::function<void()> continued)
{
    signal_events::listen(context, kContinued, std::move(continued));
}

void setStopAction(StopAction action) { g_stopAction.store(action); }

}  // namespace platform
