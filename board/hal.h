#pragma once
// The board unit: senders of every frame under its gate, the configuration
// frame built from the parameters, axis positions from encoder counts, and
// the motion output.

#include "board/frames.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace HAL {

// Names a connection to a board: frames and exchanges built from what one
// connection told belong to it, and are not written to another.
using Connection = std::uint64_t;
// A frame that may go to whichever connection is up when it is written (the
// stop, the watchdog).
inline constexpr Connection ANY_CONNECTION = ~Connection{0};

// What became of a frame given to be written. Only WentOut means a board
// has it.
enum class Written {
    WentOut,  // written whole to the connection it was for
    Dropped,  // not tried: sealed, no link, the dummy device, no connection or another one up
    Failed,   // its connection was up but did not take it: the write failed, now or before
};

// What the senders need of the HID connection.
class Link {
public:
    virtual ~Link() = default;
    // Writes report id 0 followed by the frame while a device is connected
    // and `builtFor` (or any, for ANY_CONNECTION) is the connection up, and
    // drops it silently otherwise: all decided under the connection's own
    // lock, so no disconnect or connect comes between the check and the
    // write.
    virtual Written write(const Frame& frame, Connection builtFor) = 0;
    // The connection up now; one that never changes unless overridden.
    virtual Connection connection() const { return 1; }
    // Waits up to `bound` until every connection of the link not known at
    // rest has taken the zero-speed frame (one whose writes failed may take
    // it a moment later); true when every one has. A link whose writes
    // cannot fail has nothing to wait for.
    virtual bool stopTaken(std::chrono::milliseconds /*bound*/) { return true; }

protected:
    // Whether a frame built for `builtFor` may go to the connection `up`.
    static bool belongs(Connection builtFor, Connection up) { return builtFor == ANY_CONNECTION || builtFor == up; }
};

// The connection in use; nullptr drops every frame. Set on the
// user-interface thread by the device window.
void SET_LINK(Link* link);
// The link's connection up now; 0 without a link.
Connection CURRENT_CONNECTION();

// The dummy device is selected: motion and service frames are dropped.
extern std::atomic<bool> DUMMY_SELECT;

// The loop's last frame has gone out: every later frame is dropped, so a
// gear write or a reset still running on the user-interface thread cannot
// leave anything but the stop standing on the board. A loop that starts
// lifts it. Frames are written one at a time with the seal, so once SEAL
// returns no frame is on its way.
void SEAL();
void UNSEAL();
bool SEALED();
// MOVE(0, 0), then SEAL, with no frame of any thread in between.
void SEAL_WITH_STOP();
// Link::stopTaken of the link in use; true without one. No frame is
// written meanwhile.
bool STOP_TAKEN(std::chrono::milliseconds bound);

// The speeds last given to the motion sender, whether or not the frame went
// out; the device window shows them.
extern std::atomic<std::int32_t> AN_MOT_R, AN_MOT_D;
// The digital-output word; its low byte rides in every motion frame.
extern std::atomic<std::int32_t> DIGIO;

// Each sender's `builtFor` is the connection its frame is for (see Link::write).
void SEND_CTRL(std::int16_t HOR, std::int16_t VERT, std::int16_t DIGIO, Connection builtFor = ANY_CONNECTION);
Written SEND_CONF(const Frame& DATA, Connection builtFor = ANY_CONNECTION);
void SEND_WD();
void SEND_MASTER_RESET();
// The configuration frame from the parameters. The board values it sets
// mirror it, and Setup_done is set and the parameters it was built from
// cleared, where it went out; for ANY_CONNECTION also where it was dropped
// for want of a board. Otherwise (a frame for one connection that did not
// reach it, or a failed write) it returns false and changes nothing.
bool SAVE_HW_CONF(Connection builtFor = ANY_CONNECTION);
void SEND_MOT_ENC_ALIGN(Connection builtFor = ANY_CONNECTION);
void SEND_POWER_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_ALIGN_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_SETUP_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_RA_GEAR_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_DE_GEAR_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_GEAR_RA(Connection builtFor = ANY_CONNECTION);
void SEND_GEAR_DE(Connection builtFor = ANY_CONNECTION);
void SEND_ENC_VAL(std::int32_t RA_ENC, std::int32_t DE_ENC, Connection builtFor = ANY_CONNECTION);
void SEND_RTC_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_TIMEBASE_REQUEST(Connection builtFor = ANY_CONNECTION);
void SEND_TIMEBASE(std::int32_t TIMEBASE, Connection builtFor = ANY_CONNECTION);

// The pause between the two master-reset frames; tests replace it.
using PauseFn = void (*)(int milliseconds);
void SET_PAUSE(PauseFn pause);

// Axis angles in arcseconds from encoder counts.
double NORMPOS(std::int32_t ABSPOS, std::int32_t RESOLUTION);
void READPOS(double& RA, double& DE);
void READHWPOS(std::int32_t& HOR, std::int32_t& VERT);
void RAWPOS(std::int32_t& HOR, std::int32_t& VERT, bool INCR);
void SET_CAL(double RA, double DE);
void SET_INC_CAL(double RA, double DE);
// The start-up calibration from the saved park position, run once when the
// mount side starts (and by the device window).
void DEV_INIT_CALIBRATION();
std::int32_t MOVE(double DRA, double DDEC, Connection builtFor = ANY_CONNECTION);
void MOVE_BASE(std::int16_t HOR, std::int16_t VERT, Connection builtFor = ANY_CONNECTION);
// The motion frame MOVE(0, 0) sends, the loop's last: both axes at rest,
// the digital outputs as they stand.
Frame STOP_FRAME();

}  // namespace HAL
