/*
 * Keeps the hand controller's key state behind the one mutex m_, and each method holds it for the
 * whole call. The reader thread feeds read(), the connect path calls begin() and
 * connectionEnded(), and the control loop asks held() or quiet(). A new connection may be heard
 * from in read() before begin() runs, so whichever call sees the higher number resets the state,
 * and the other then finds its number not above connection_.
 */
#include "board/hand_keys.h"

#include "platform/every_wake.h"

namespace HAL {

HandKeys HAND_KEYS;

void HandKeys::read(std::uint64_t connection, std::optional<std::uint8_t> keys, std::chrono::nanoseconds at)
{
    std::lock_guard lock(m_);
    // Reports of older connections are dropped, and so are reports of the current one after it has
    // ended.
    if (connection < connection_ || (connection == connection_ && !up_))
        return;
    if (connection > connection_) {
        // Its reader may be heard from before the connect has been told.
        connection_ = connection;
        up_ = true;
        told_ = heldOver_ = false;
    } else if (quietLocked(at)) {
        heldOver_ = true;  // back from a silence that let its keys go
    }
    last_ = at;
    if (keys) {
        keys_ = *keys;
        told_ = true;
        if ((keys_ & HAND_DIRECTION_BITS) == 0)
            heldOver_ = false;
    }
}

void HandKeys::begin(std::uint64_t connection, std::chrono::nanoseconds at)
{
    std::lock_guard lock(m_);
    if (connection <= connection_)
        return;  // its reader was first, or it has ended already
    connection_ = connection;
    up_ = true;
    told_ = heldOver_ = false;
    last_ = at;
}

void HandKeys::connectionEnded()
{
    std::lock_guard lock(m_);
    up_ = false;
    told_ = false;
}

void HandKeys::releaseUntilLetGo()
{
    std::lock_guard lock(m_);
    heldOver_ = true;
}

void HandKeys::pause()
{
    std::lock_guard lock(m_);
    paused_ = true;
}

void HandKeys::resume(std::chrono::nanoseconds at)
{
    std::lock_guard lock(m_);
    paused_ = false;
    last_ = at;
}

EVERY_WAKE bool HandKeys::quietLocked(std::chrono::nanoseconds now) const
{
    // At exactly QUIET since last_, the board already counts as silent.
    return up_ && !paused_ && now - last_ >= QUIET;
}

EVERY_WAKE bool HandKeys::quiet(std::chrono::nanoseconds now) const
{
    std::lock_guard lock(m_);
    return quietLocked(now);
}

EVERY_WAKE std::uint8_t HandKeys::held(std::chrono::nanoseconds now) const
{
    std::lock_guard lock(m_);
    if (!up_ || !told_ || heldOver_ || quietLocked(now))
        return 0;
    return keys_ & HAND_DIRECTION_BITS;
}

void HandKeys::renumber()
{
    std::lock_guard lock(m_);
    connection_ = 0;
    up_ = told_ = paused_ = heldOver_ = false;
    keys_ = 0;
    last_ = {};
}

}  // namespace HAL
