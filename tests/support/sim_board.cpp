/*
 * Simulates a board that answers the reports written to it. onWrite applies any scripted failure,
 * logs the 8-byte frame behind the report id, and lets handle update the board's state and answer.
 * Answers and the periodic position frames from step leave through the output callback as reports
 * with a zero id byte first. step moves both axes toward the commanded speeds, and start runs it
 * on a thread of its own every periodMs until stop. mutex_ guards the board state, log and output;
 * threadMutex_ guards only running_.
 */
#include "tests/support/sim_board.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace testing_support {

namespace {

constexpr std::int32_t kCounts = 1 << 24;

// Floors v and wraps it into 0 to 2^24-1. For -1.5, floor gives -2, fmod keeps -2, and adding
// kCounts gives 16777214. 16777216.7 gives 0.
std::int32_t wrap24(double v)
{
    const double r = std::fmod(std::floor(v), static_cast<double>(kCounts));
    const auto c = static_cast<std::int32_t>(r < 0 ? r + kCounts : r);
    return c & (kCounts - 1);
}

// Signed big-endian 16 bits: bytes FF FE give -2.
std::int16_t be16s(const std::uint8_t* d) { return static_cast<std::int16_t>((d[0] << 8) | d[1]); }
// Built unsigned, so a first byte of 0x80 or more does not shift into an int's sign bit.
std::int32_t be32(const std::uint8_t* d)
{
    return static_cast<std::int32_t>((std::uint32_t{d[0]} << 24) | (std::uint32_t{d[1]} << 16) |
                                     (std::uint32_t{d[2]} << 8) | std::uint32_t{d[3]});
}

}  // namespace

SimBoard::SimBoard() = default;

// Stops the stepping thread before the members go, so it never steps a destroyed board.
SimBoard::~SimBoard() { stop(); }

void SimBoard::setOutput(std::function<void(const Report&)> output)
{
    std::lock_guard lock(mutex_);
    output_ = std::move(output);
}

void SimBoard::failWritesFor(std::chrono::milliseconds span)
{
    std::lock_guard lock(mutex_);
    failFrom_ = platform::clock().monotonic();
    failUntil_ = failFrom_ + span;
    // Each new window starts a fresh search for the first frame after failure.
    afterFailure_.reset();
}

std::chrono::nanoseconds SimBoard::failedFor() const
{
    std::lock_guard lock(mutex_);
    // Time since the window began, capped at its end: for a 200 ms window, 50 ms in gives 50 ms
    // and 300 ms in gives 200 ms.
    return std::min(platform::clock().monotonic(), failUntil_) - failFrom_;
}

bool SimBoard::writesFailing() const
{
    std::lock_guard lock(mutex_);
    return platform::clock().monotonic() < failUntil_;
}

std::optional<SimBoard::AfterFailure> SimBoard::firstFrameAfterFailure() const
{
    std::lock_guard lock(mutex_);
    return afterFailure_;
}

int SimBoard::onWrite(const std::uint8_t* report, std::size_t length)
{
    std::chrono::nanoseconds now{0};
    {
        std::lock_guard lock(mutex_);
        // Read together with the window check, so a frame logged after the window measures its
        // delay from this same reading.
        now = platform::clock().monotonic();
        if (now < failUntil_)
            return -1;
    }
    // A negative failWrites fails every write. A positive one takes at most that many bytes,
    // without logging or handling. 0 goes on as normal.
    const int fail = failWrites.load();
    if (fail < 0)
        return -1;
    if (fail > 0)
        return static_cast<int>(std::min<std::size_t>(length, static_cast<std::size_t>(fail)));
    // Byte 0 is the report id and the next 8 bytes form the frame. Shorter writes count as taken
    // but are neither logged nor handled.
    if (length >= 9) {
        Frame f{};
        for (std::size_t i = 0; i < 8; ++i)
            f[i] = report[i + 1];
        // Noted with the frame it names, so no reader finds one without the other.
        std::lock_guard lock(mutex_);
        // failUntil_ above zero means a window was ever set. The first frame logged after it
        // records its index in log_ and how long after the window's end it arrived.
        if (failUntil_ > std::chrono::nanoseconds::zero() && !afterFailure_)
            afterFailure_ = AfterFailure{log_.size(), now - failUntil_};
        log_.push_back(f);
        handle(f);
    }
    return static_cast<int>(length);
}

// A frame starting 0x05 carries the two signed speeds in bytes 1 to 4 and the digital outputs in
// byte 5. Any other frame except 0xF0 is ignored.
void SimBoard::handle(const Frame& f)
{
    if (f[0] == 0x05) {
        speedHor_ = be16s(&f[1]);
        speedVert_ = be16s(&f[3]);
        digio_ = f[5];
        return;
    }
    if (f[0] != 0xF0)
        return;
    // The code sits in the last byte and every reply echoes it there. Cases that return send
    // nothing; cases that break send r.
    const std::uint8_t code = f[7];
    Frame r{0xF0, 0, 0, 0, 0, 0, 0, code};
    switch (code) {
    case 0x55:  // watchdog
        return;
    case 0xF0:
        if (f[1] == 0xAA)
            ++masterResets_;
        return;
    case 0x42:
        // Bit 0 of bytes 1 and 2 is the motor direction and bit 1 the encoder direction, read back
        // by stepLocked and encoderCount. Writing this marks setup done for 0xC2.
        config_.raMotCcw = f[1] & 1;
        config_.raEncCcw = f[1] & 2;
        config_.deMotCcw = f[2] & 1;
        config_.deEncCcw = f[2] & 2;
        config_.encSwap = f[3] & 1;
        config_.equatorial = f[3] & 0x20;
        config_.written = true;
        setupDone = true;
        return;
    case 0xF4: {
        const std::int32_t p = motorPower.load();
        r[5] = static_cast<std::uint8_t>(p >> 8);
        r[6] = static_cast<std::uint8_t>(p);
        break;
    }
    case 0xC2: {
        // Reports the configuration in the same bit layout, plus 4 in both direction bytes when
        // motEncCr is set and 0x10 once setup is done.
        const std::uint8_t cr = motEncCr ? 4 : 0;
        r[1] = static_cast<std::uint8_t>((config_.raMotCcw ? 1 : 0) | (config_.raEncCcw ? 2 : 0) | cr);
        r[2] = static_cast<std::uint8_t>((config_.deMotCcw ? 1 : 0) | (config_.deEncCcw ? 2 : 0) | cr);
        r[3] = static_cast<std::uint8_t>((setupDone ? 0x10 : 0) | (config_.encSwap ? 1 : 0));
        break;
    }
    case 0xA0:
        r[1] = absoluteEncoders ? 0x08 : 0;
        break;
    case 0x92:
    case 0x93: {
        const Axis& a = axes_[code == 0x92 ? 0 : 1];
        const auto g = static_cast<std::uint32_t>(a.gear);
        r = {0xF0, a.ramp, a.flags, static_cast<std::uint8_t>(g >> 24), static_cast<std::uint8_t>(g >> 16),
             static_cast<std::uint8_t>(g >> 8), static_cast<std::uint8_t>(g), code};
        break;
    }
    case 0x12:
    case 0x13:
        // The gear is taken big-endian from bytes 3 to 6 and acknowledged with an otherwise empty
        // reply.
        axes_[code == 0x12 ? 0 : 1].gear = be32(&f[3]);
        break;
    case 0x27:
        raPulses_ = (f[1] << 8) | f[2];
        dePulses_ = (f[3] << 8) | f[4];
        break;
    case 0x26:
        break;
    case 0x04:
        timeBase = (f[1] << 8) | f[2];
        break;
    case 0x84: {
        const std::int32_t tb = timeBase.load();
        r = {0xF0, static_cast<std::uint8_t>(tb >> 8), static_cast<std::uint8_t>(tb), 0, 0, 0, 0, 0x84};
        break;
    }
    case 0x85: {
        const std::int64_t ms = rtcMs.load();
        // Splits rtcMs into seconds and a remainder: 1234567 answers 1234 in bytes 1 to 4 and 567
        // in bytes 5 and 6.
        const auto sec = static_cast<std::uint32_t>(ms / 1000);
        const auto milli = static_cast<std::uint32_t>(ms % 1000);
        r = {0xF0, static_cast<std::uint8_t>(sec >> 24), static_cast<std::uint8_t>(sec >> 16),
             static_cast<std::uint8_t>(sec >> 8), static_cast<std::uint8_t>(sec),
             static_cast<std::uint8_t>(milli >> 8), static_cast<std::uint8_t>(milli), 0x85};
        break;
    }
    default:
        return;  // nothing the board knows
    }
    answer(r);
}

void SimBoard::answer(const Frame& reply)
{
    // silent mutes every reply, and silenced_ mutes one code, indexed by the reply's last byte.
    if (silent || silenced_[reply[7]])
        return;
    const int copies = answerTwice ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        // Due replyDelaySteps after the current step number: with a delay of 1, it goes out on the
        // next step.
        if (replyDelaySteps > 0)
            pending_.push_back({stepNo_ + replyDelaySteps, reply});
        else
            pushReport(reply);
    }
}

void SimBoard::pushReport(const Frame& f)
{
    if (!output_)
        return;
    // The frame follows a zero report id, making 9 bytes. With shortReports the last byte is
    // dropped and 8 are sent.
    Report r(f.size() + 1, 0);
    for (std::size_t i = 0; i < f.size(); ++i)
        r[i + 1] = f[i];
    if (shortReports)
        r.pop_back();
    output_(r);
}

std::int32_t SimBoard::encoderCount(int channel) const
{
    // A channel reads the other physical axis when the board's swap and the configured swap
    // differ. The count is negated when that axis's encoder reversal and the configured direction
    // differ, then wrapped to 24 bits.
    const bool crossed = encoderSwap_ != config_.encSwap;
    const int physical = crossed ? 1 - channel : channel;
    const bool ccw = channel == 0 ? config_.raEncCcw : config_.deEncCcw;
    const double sign = (axes_[physical].encoderReversed != ccw) ? -1.0 : 1.0;
    return wrap24(sign * axes_[physical].position);
}

void SimBoard::step(int ms)
{
    std::lock_guard lock(mutex_);
    stepLocked(ms);
}

void SimBoard::stepLocked(int ms)
{
    // Counted first, so replies due at this step go out within it.
    ++stepNo_;
    const double dt = ms / 1000.0;
    const std::int32_t speed[2] = {speedHor_, speedVert_};
    const double ramp = rampPerSecond.load() * dt;
    for (int c = 0; c < 2; ++c) {
        const double commanded = speed[c];
        double& v = turning_[c];
        // The turning speed moves toward the command by at most rampPerSecond times dt. With 100
        // per second and 50 ms steps it goes 5, 10, 15, 20 toward a command of 20. With no ramp it
        // jumps.
        v = ramp > 0 ? std::clamp(commanded, v - ramp, v + ramp) : commanded;
        const bool ccw = c == 0 ? config_.raMotCcw : config_.deMotCcw;
        const double sign = (axes_[c].motorReversed != ccw) ? -1.0 : 1.0;
        // Position accumulates unwrapped; only encoderCount wraps it.
        axes_[c].position += sign * v * countsPerSpeedUnit.load() * dt;
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueStep <= stepNo_) {
            pushReport(it->frame);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // silent suppresses position frames, while replies queued before it still go out above.
    if (silent)
        return;
    const std::uint8_t in = handBits.load();
    const auto frame = [&](std::uint8_t type) {
        // Both frame types carry the same layout: type, hand bits, then each channel's 24 bits
        // big-endian.
        const std::int32_t a = encoderCount(0), b = encoderCount(1);
        return Frame{type, in, static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8),
                     static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b >> 16),
                     static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b)};
    };
    if (sendAbsolute)
        pushReport(frame(0x05));
    if (sendIncremental)
        pushReport(frame(0x03));
}

void SimBoard::start(int periodMs)
{
    // Joins any thread already running, so a second start replaces it rather than adding another.
    stop();
    {
        std::lock_guard lock(threadMutex_);
        running_ = true;
    }
    thread_ = std::thread([this, periodMs] {
        std::unique_lock lock(threadMutex_);
        while (running_) {
            // The wait returns true only when stop has cleared running_, so stopping takes no
            // further step.
            if (wake_.wait_for(lock, std::chrono::milliseconds(periodMs), [this] { return !running_; }))
                break;
            // Released during the step so stop can take the mutex meanwhile. Each period is
            // counted from the end of the previous step.
            lock.unlock();
            step(periodMs);
            lock.lock();
        }
    });
}

void SimBoard::stop()
{
    {
        std::lock_guard lock(threadMutex_);
        // Cleared under threadMutex_ before notifying, so the thread cannot test running_ and then
        // miss the wake.
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SimBoard::silenceCode(std::uint8_t code, bool on)
{
    std::lock_guard lock(mutex_);
    silenced_[code] = on;
}

SimBoard::Axis SimBoard::axis(int i) const
{
    std::lock_guard lock(mutex_);
    // i & 1 maps any index to 0 or 1: 2 gives 0 and 3 gives 1.
    return axes_[static_cast<std::size_t>(i & 1)];
}

void SimBoard::setAxis(int i, const Axis& a)
{
    std::lock_guard lock(mutex_);
    axes_[static_cast<std::size_t>(i & 1)] = a;
}

void SimBoard::setEncoderSwap(bool swapped)
{
    std::lock_guard lock(mutex_);
    encoderSwap_ = swapped;
}

void SimBoard::setCounts(std::int32_t ra, std::int32_t de)
{
    std::lock_guard lock(mutex_);
    const std::int32_t want[2] = {ra, de};
    // Mirrors encoderCount under the current swap and directions, so each channel then reads its
    // wanted value for values from 0 to 2^24-1. A later configuration change alters what is read.
    for (int channel = 0; channel < 2; ++channel) {
        const bool crossed = encoderSwap_ != config_.encSwap;
        const int physical = crossed ? 1 - channel : channel;
        const bool ccw = channel == 0 ? config_.raEncCcw : config_.deEncCcw;
        const double sign = (axes_[physical].encoderReversed != ccw) ? -1.0 : 1.0;
        axes_[physical].position = sign * want[channel];
    }
}

SimBoard::Config SimBoard::config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

std::pair<std::int32_t, std::int32_t> SimBoard::speeds() const
{
    std::lock_guard lock(mutex_);
    return {speedHor_, speedVert_};
}

std::pair<std::int32_t, std::int32_t> SimBoard::encoderPulses() const
{
    std::lock_guard lock(mutex_);
    return {raPulses_, dePulses_};
}

std::uint8_t SimBoard::digitalOutputs() const
{
    std::lock_guard lock(mutex_);
    return digio_;
}

std::pair<std::int32_t, std::int32_t> SimBoard::counts() const
{
    std::lock_guard lock(mutex_);
    return {encoderCount(0), encoderCount(1)};
}

int SimBoard::masterResets() const
{
    std::lock_guard lock(mutex_);
    return masterResets_;
}

std::vector<SimBoard::Frame> SimBoard::frames() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<SimBoard::Frame> SimBoard::framesWithCode(std::uint8_t code) const
{
    std::lock_guard lock(mutex_);
    std::vector<Frame> out;
    // Only frames starting 0xF0, matched on their last byte.
    for (const Frame& f : log_)
        if (f[0] == 0xF0 && f[7] == code)
            out.push_back(f);
    return out;
}

std::vector<SimBoard::Frame> SimBoard::motionFrames() const
{
    std::lock_guard lock(mutex_);
    std::vector<Frame> out;
    for (const Frame& f : log_)
        if (f[0] == 0x05)
            out.push_back(f);
    return out;
}

void SimBoard::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

void SimBoard::sendReport(const Report& report)
{
    // Sent as given, with no report id added. It is sent under mutex_, so it never interleaves
    // with replies or position frames.
    std::lock_guard lock(mutex_);
    if (output_)
        output_(report);
}

}  // namespace testing_support
