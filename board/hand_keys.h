#pragma once
// The hand controller's direction keys as the connection's reader thread
// last read them, for the control loop. The keys reach the loop through the
// user-interface thread as well (decoder, device window, control window);
// this is the road that never waits for that thread, so a key let go stops
// the mount however busy the windows are. It only ever lets keys go: a press
// still takes the long road.
//
// A key counts as held only while its connection is up, has told its keys in
// an encoder frame, and goes on reporting: a board whose reports stop for
// QUIET lets its keys go, and a key still held when its reports come back
// counts only once the board has told every key let go, so the mount never
// starts again by itself.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace HAL {

class HandKeys {
public:
    static constexpr std::chrono::nanoseconds QUIET = std::chrono::seconds(1);

    // Reader thread: a report of connection `connection` read at `at` (the
    // monotonic clock); `keys` is the key byte of an encoder frame, nothing
    // for any other report. A connection numbered above the one known begins
    // there, its keys not yet told; one that has ended counts no more.
    void read(std::uint64_t connection, std::optional<std::uint8_t> keys, std::chrono::nanoseconds at);
    // A connect: `connection` is up from `at` on, its keys not yet told
    // (unless its reader has already been heard from).
    void begin(std::uint64_t connection, std::chrono::nanoseconds at);
    // The connection has ended: nothing it reads counts any more.
    void connectionEnded();
    // The keys count as released until an encoder frame tells them all let go.
    void releaseUntilLetGo();
    // Around a stop of the whole process: nobody reports meanwhile, so the
    // time stopped is no silence of the board.
    void pause();
    void resume(std::chrono::nanoseconds at);

    // Up, not paused, and no report for QUIET.
    bool quiet(std::chrono::nanoseconds now) const;
    // The direction keys (HAND_DIRECTION_BITS) that count as held now.
    std::uint8_t held(std::chrono::nanoseconds now) const;
    // No direction key counts as held now.
    bool released(std::chrono::nanoseconds now) const { return held(now) == 0; }

    // Nothing known: connections are numbered afresh (a new device window).
    void renumber();

private:
    bool quietLocked(std::chrono::nanoseconds now) const;

    mutable std::mutex m_;
    std::uint64_t connection_ = 0;
    bool up_ = false;
    bool told_ = false;  // an encoder frame of this connection gave keys_
    bool paused_ = false;
    bool heldOver_ = false;  // released by a silence, not all let go since
    std::uint8_t keys_ = 0;
    std::chrono::nanoseconds last_{0};  // the last report, or the connect
};

// The direction keys' bits in the encoder frame's key byte.
inline constexpr std::uint8_t HAND_LEFT = 0x01, HAND_UP = 0x02, HAND_DOWN = 0x04, HAND_RIGHT = 0x08;
inline constexpr std::uint8_t HAND_DIRECTION_BITS = HAND_LEFT | HAND_UP | HAND_DOWN | HAND_RIGHT;

extern HandKeys HAND_KEYS;

}  // namespace HAL
