#include "platform/stoppable_sleep.h"

#include "platform/every_wake.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

// The wakes no sleep has taken yet; a sleep takes one. The futex is waited
// on directly: the control loop sleeps here at every cycle, and the
// library's semaphore wraps the same system call in cancellation handling
// the loop has no use for.
struct StoppableSleep::State {
    std::atomic<std::uint32_t> wakes{0};
    static_assert(sizeof(wakes) == sizeof(std::uint32_t) && std::atomic<std::uint32_t>::is_always_lock_free);

    bool take()
    {
        std::uint32_t n = wakes.load();
        while (n > 0)
            if (wakes.compare_exchange_weak(n, n - 1))
                return true;
        return false;
    }

    std::uint32_t* word() { return reinterpret_cast<std::uint32_t*>(&wakes); }
};

StoppableSleep::StoppableSleep() : s_(std::make_unique<State>()) {}

StoppableSleep::~StoppableSleep() = default;

EVERY_WAKE bool StoppableSleep::sleepFor(std::chrono::nanoseconds span)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // no system call: read in user space
    const auto ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec + span.count();
    const timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    for (;;) {
        if (s_->take())
            return false;
        // Returns at once if a wake came since the look above: the word is
        // no longer 0. Without FUTEX_CLOCK_REALTIME the deadline is on the
        // monotonic clock.
        if (::syscall(SYS_futex, s_->word(), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, 0u, &at, nullptr,
                      FUTEX_BITSET_MATCH_ANY) == -1) {
            if (errno == ETIMEDOUT)
                return true;
            if (errno == EINTR)
                return false;
        }
    }
}

// Async-signal-safe: an atomic add and a system call.
void StoppableSleep::wake()
{
    s_->wakes.fetch_add(1);
    ::syscall(SYS_futex, s_->word(), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

void StoppableSleep::clear() { s_->wakes.store(0); }

}  // namespace platform
