// A hand-controller key let go while the user-interface thread is busy (a
// long list loading), on the whole road.

#include "tests/board/road_stand.h"

#include "core/names.h"
#include "platform/gui_bridge.h"

#include <chrono>
#include <ostream>
#include <vector>

namespace {

using namespace road_testing;

class HandRelease : public RoadStand {
protected:
    // The hand controller's keys change to `keys` while this thread, the
    // user-interface thread, handles nothing: `stopped` holds within a tenth
    // of a second, and the windows stay busy for 20 cycles more. The frames
    // sent from the stop on.
    template <class Stopped>
    std::vector<Frame> changeWhileBusy(std::uint8_t keys, Stopped stopped)
    {
        using namespace std::chrono;
        const auto letGo = steady_clock::now();
        board.handBits = keys;
        EXPECT_TRUE(waitUntil(stopped, false));
        const auto took = steady_clock::now() - letGo;
        EXPECT_LT(took, milliseconds(100)) << duration<double, std::milli>(took).count() << " ms";
        EXPECT_GT(platform::pendingUiCalls(), 0) << "the reports are still waiting to be decoded";

        const auto stoppedAt = board.frames().size();
        const int until = cycles.load() + 20;
        EXPECT_TRUE(waitUntil([&] { return cycles.load() >= until; }, false));
        const auto frames = board.frames();
        return {frames.begin() + static_cast<std::ptrdiff_t>(stoppedAt), frames.end()};
    }
};

TEST_F(HandRelease, AKeyLetGoStopsTheMountWithinATenthOfASecondWhileTheWindowsAreBusy)
{
    holdUp();
    const auto frames = changeWhileBusy(0x00, [&] { return board.speeds() == std::pair{0, 0}; });
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_FALSE(moving(frames[i])) << "frame " << i;

    // The windows catch up: the release they decode changes nothing more,
    // and the key pressed again moves the mount.
    ASSERT_TRUE(runCycles(10));
    EXPECT_EQ(board.speeds(), (std::pair{0, 0}));
    EXPECT_NE(CONTROL::NEXT_CONTROL_STATE.load(), CONTROL::CTRL_MOVING);
    holdUp();
}

// Two keys held, a diagonal slew; the keys change to `then` while the
// windows are busy: the axis whose key was let go stops at once, the other
// goes on as it was.
struct OneOfTwo {
    const char* name;
    std::uint8_t held, then;
    int stops;  // 0 the horizontal axis, 1 the vertical
};

void PrintTo(const OneOfTwo& c, std::ostream* os) { *os << c.name; }

class OneOfTwoKeys : public HandRelease, public ::testing::WithParamInterface<OneOfTwo> {};

std::int32_t axis(std::pair<std::int32_t, std::int32_t> speeds, int which)
{
    return which == 0 ? speeds.first : speeds.second;
}

TEST_P(OneOfTwoKeys, TheKeyLetGoStopsItsAxisWithinATenthOfASecondAndTheOtherGoesOn)
{
    const OneOfTwo c = GetParam();
    const int goesOn = 1 - c.stops;
    board.handBits = c.held;
    ASSERT_TRUE(waitUntil([&] { return board.speeds().first != 0 && board.speeds().second != 0; }));
    const auto before = board.speeds();
    const auto frames = changeWhileBusy(c.then, [&] { return axis(board.speeds(), c.stops) == 0; });
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i][0] != 0x05)
            continue;
        EXPECT_EQ(axis(speedsOf(frames[i]), c.stops), 0) << "frame " << i;
        EXPECT_EQ(axis(speedsOf(frames[i]), goesOn), axis(before, goesOn)) << "frame " << i;
    }

    // The windows catch up: the keys held now drive the mount.
    ASSERT_TRUE(runCycles(10));
    EXPECT_EQ(axis(board.speeds(), goesOn), axis(before, goesOn));
    const std::int32_t pressed = axis(board.speeds(), c.stops);
    if (c.then & (c.stops == 0 ? 0x09 : 0x06))
        EXPECT_EQ(pressed, -axis(before, c.stops)) << "the key pressed instead, the other way";
    else
        EXPECT_EQ(pressed, 0);
    board.handBits = 0x00;
    ASSERT_TRUE(waitUntil([&] { return board.speeds() == std::pair{0, 0}; }));
}

INSTANTIATE_TEST_SUITE_P(HandRelease, OneOfTwoKeys,
                         ::testing::Values(OneOfTwo{"UpLetGoRightHeld", 0x0A, 0x08, 1},
                                           OneOfTwo{"RightLetGoUpHeld", 0x0A, 0x02, 0},
                                           OneOfTwo{"UpLetGoForDownLeftHeld", 0x03, 0x05, 1}),
                         [](const ::testing::TestParamInfo<OneOfTwo>& p) { return std::string(p.param.name); });

// What the hand controller reports says nothing of the pad.
TEST_F(HandRelease, APadSlewGoesOnWhileTheHandControllerHoldsNoKey)
{
    ASSERT_TRUE(runCycles(1));  // the loop's start leaves a speed set before it
    auto press = std::make_shared<THWdata>();
    press->BUTTONS = BUP;
    press->SPEED = 1;
    SIGNAL(bus::Control, WM_BUTTON_MESSAGE, press);
    ASSERT_TRUE(waitUntil([&] { return board.speeds() != std::pair{0, 0}; }));
    const auto from = board.frames().size();
    ASSERT_TRUE(runCycles(30));
    const auto frames = board.frames();
    for (std::size_t i = from; i < frames.size(); ++i) {
        if (frames[i][0] == 0x05) {
            EXPECT_TRUE(moving(frames[i])) << "frame " << i;
        }
    }

    press->BUTTONS = 0;
    SIGNAL(bus::Control, WM_BUTTON_MESSAGE, press);
    ASSERT_TRUE(waitUntil([&] { return board.speeds() == std::pair{0, 0}; }));
}

}  // namespace
