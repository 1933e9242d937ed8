// Writes that fail for a moment while a key slews the mount, on the whole
// road: what the board is told last, and that the loop goes on while the
// operator reads the "USB Error" box.

#include "tests/board/road_stand.h"

#include "core/names.h"
#include "core/params.h"
#include "platform/gui_bridge.h"
#include "usb/HidDevices.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace road_testing;
using testing_support::Report;
using testing_support::SimBoardInterface;

struct Failure {
    const char* name;
    int writes;  // what the board's writes do meanwhile: -1 fail, n > 0 take n bytes
    const char* text;
};

const Failure kFailures[] = {
    {"FailedForAMoment", -1, "Unable to write to the USB device."},
    {"OneShortWrite", 4, "Unable to write all bytes to the USB device."},
};

std::string nameOf(const ::testing::TestParamInfo<Failure>& p) { return p.param.name; }

class FlakyWrite : public RoadStand, public ::testing::WithParamInterface<Failure> {};

TEST_P(FlakyWrite, TheBoardTakesTheStopOnceItsWritesWorkAgainAndNothingAfterIt)
{
    HAL::DIGIO = 0x21;  // the outputs ride along in the stop frame
    holdUp();
    board.failWrites = GetParam().writes;
    ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
    board.failWrites = 0;  // the moment has passed

    ASSERT_TRUE(waitUntil([&] { return !node->lastWritesOfClosedHandles().empty(); }));
    EXPECT_EQ(node->lastWritesOfClosedHandles(), std::vector<Report>{reportOf(HAL::STOP_FRAME())});
    const auto frames = board.frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back(), (Frame{0x05, 0, 0, 0, 0, 0x21, 0, 0})) << "the last frame stops both axes";
    EXPECT_TRUE(moving(frames[frames.size() - 2])) << "up to the stop the mount was moving";
    EXPECT_EQ(board.speeds(), (std::pair{0, 0}));

    board.handBits = 0;  // the key let go
    ASSERT_TRUE(runCycles(20));
    EXPECT_EQ(board.frames().size(), frames.size()) << "nothing after the stop";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "USB Error");
    EXPECT_EQ(boxes.shown()[0].text, GetParam().text);

    ASSERT_TRUE(CONTROL::CTRL_CLOSE());
    window.reset();
    EXPECT_EQ(board.frames().size(), frames.size()) << "the program's end sends nothing after it";
}

INSTANTIATE_TEST_SUITE_P(Ways, FlakyWrite, ::testing::ValuesIn(kFailures), nameOf);

// Writes that fail for a while, as a long cable or a hub make them: the
// mount is slewed by the key or the pad, let go of during the failure or
// after it, or the program is closed during it.
enum class When { During, After, Closed };

struct Lasting {
    const char* name;
    int failMs;
    Slew slew;
    When when;
    int atMs;      // how far into the failure the key is let go or the close comes
    bool busy;     // this thread handles nothing from the failure on
};

const Lasting kLasting[] = {
    {"Key50msLetGoDuringWindowsBusy", 50, Slew::Key, When::During, 20, true},
    {"Pad300msLetGoDuring", 300, Slew::Pad, When::During, 100, false},
    {"Key300msLetGoAfter", 300, Slew::Key, When::After, 0, false},
    {"Pad1sLetGoAfter", 1000, Slew::Pad, When::After, 0, false},
    {"Key1sLetGoDuringWindowsBusy", 1000, Slew::Key, When::During, 500, true},
    {"Key3sHeldWindowsBusy", 3000, Slew::Key, When::After, 0, true},
    {"Key50msClosed", 50, Slew::Key, When::Closed, 10, false},
    {"Pad300msClosed", 300, Slew::Pad, When::Closed, 50, false},
    {"Key3sClosedHalfASecondBeforeItsEnd", 3000, Slew::Key, When::Closed, 2500, false},
};

void PrintTo(const Lasting& c, std::ostream* os) { *os << c.name; }

class LastingFailure : public RoadStand, public ::testing::WithParamInterface<Lasting> {};

TEST_P(LastingFailure, TheFirstFrameAfterItStopsTheMountAndNothingMovingFollows)
{
    using namespace std::chrono;
    const Lasting& c = GetParam();
    HAL::DIGIO = 0x21;  // the outputs ride along in the stop frame
    pressUp(c.slew);
    board.failWritesFor(milliseconds(c.failMs));
    const bool events = !c.busy;
    if (c.when != When::After) {
        ASSERT_TRUE(waitUntil([&] { return board.failedFor() >= milliseconds(c.atMs); }, events));
        if (c.when == When::During) {
            letGo(c.slew);
        } else {
            ASSERT_TRUE(CONTROL::CTRL_CLOSE()) << "the close waits no longer than its bound";
        }
    }
    ASSERT_TRUE(waitUntil([&] { return board.firstFrameAfterFailure().has_value(); }, events));
    if (c.busy) {
        EXPECT_LT(board.firstFrameAfterFailure()->late, milliseconds(100)) << "from the failure's end";
    }
    expectStopFirstAfterTheFailure();

    if (c.when == When::After)
        letGo(c.slew);
    if (c.when != When::Closed) {
        ASSERT_TRUE(runCycles(20));
    }
    ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
    ASSERT_TRUE(CONTROL::CTRL_CLOSE());
    window.reset();
    expectStopFirstAfterTheFailure();
    EXPECT_EQ(board.frames().back(), HAL::STOP_FRAME()) << "the board's last frame";
    EXPECT_EQ(boxesSaying("Unable to write to the USB device."), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LastingFailure, ::testing::ValuesIn(kLasting),
                         [](const ::testing::TestParamInfo<Lasting>& p) { return std::string(p.param.name); });

// Failures while the "USB Error" box is up, the board connected again in
// between: the box up tells of them all.
using BoxesAtOnce = RoadStand;

TEST_F(BoxesAtOnce, FailuresWhileTheUsbErrorBoxIsUpShowNoOther)
{
    holdUp();
    int depth = 0, deepest = 0;
    bool done = false;
    boxes.whileShown = [&](const testing_support::FakeDialogs::Box& box) {
        if (box.title != "USB Error")
            return;
        deepest = std::max(deepest, ++depth);
        for (int i = 0; depth == 1 && i < 3; ++i) {
            board.failWrites = 0;
            node->unplug();
            node->replug();
            fake.fireChange();
            ASSERT_TRUE(window->HidDevice1->GETCONNECTED());
            board.failWrites = -1;
            ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
            ASSERT_TRUE(waitUntil([] { return platform::pendingUiCalls() == 0; }));
        }
        board.failWrites = 0;
        done = done || depth == 1;
        --depth;
    };
    board.failWrites = -1;
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(deepest, 1) << "a box shown while one was up";
    EXPECT_EQ(boxesSaying("Unable to write to the USB device."), 1u);
}

// While the box is up a board is connected again by a device change: the
// same board plugged back, or a second one of the vendor.
enum class Again { SameBoardPluggedBack, SecondBoard };

class BoxUp : public RoadStand, public ::testing::WithParamInterface<Again> {};

TEST_P(BoxUp, TheLoopDrivesABoardConnectedAgainAtOnceAndStopsItAtTheClose)
{
    const bool second = GetParam() == Again::SecondBoard;
    SimBoard& again = second ? other : board;
    holdUp();
    std::int64_t msToFirstFrame = -1;
    bool closed = false;
    boxes.whileShown = [&](const testing_support::FakeDialogs::Box& box) {
        if (box.title != "USB Error")
            return;
        // The box waits for the operator in a loop of its own, as this one does.
        board.failWrites = 0;
        if (second) {
            fake.add<SimBoardInterface>(other, "/dev/hidraw1");
            other.start(5);
            SET_PARAM(param::USB_DEV, "");
        } else {
            node->unplug();
            node->replug();
        }
        const auto before = again.frames().size();
        fake.fireChange();
        ASSERT_TRUE(window->HidDevice1->GETCONNECTED());
        ASSERT_EQ(window->HidDevice1->GETDEVICEPATH(), second ? "/dev/hidraw1" : "/dev/hidraw0");
        QElapsedTimer sinceConnect;
        sinceConnect.start();
        ASSERT_TRUE(waitUntil([&] { return again.frames().size() > before; })) << "no frame while the box is up";
        msToFirstFrame = sinceConnect.elapsed();

        // The key is let go and the program closes, the box still up.
        board.handBits = 0;
        ASSERT_TRUE(runCycles(10));
        closed = CONTROL::CTRL_CLOSE();
    };
    board.failWrites = -1;
    ASSERT_TRUE(waitUntil([&] { return !boxes.shown().empty(); }));
    EXPECT_GE(msToFirstFrame, 0);
    EXPECT_LT(msToFirstFrame, 100) << "ms from the connect to the board's first frame";
    EXPECT_TRUE(closed) << "the loop was not joined while the box was up";
    ASSERT_EQ(boxes.shown().size(), 1u);

    EXPECT_EQ(again.frames().back(), HAL::STOP_FRAME()) << "the loop's last frame";
    if (second) {
        EXPECT_EQ(board.frames().back(), HAL::STOP_FRAME()) << "the first board's last frame";
        EXPECT_FALSE(anyMoving(other.frames())) << "the first board's key moved the second";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, BoxUp, ::testing::Values(Again::SameBoardPluggedBack, Again::SecondBoard),
                         [](const ::testing::TestParamInfo<Again>& p) {
                             return p.param == Again::SecondBoard ? "SecondBoard" : "SameBoardPluggedBack";
                         });

// The operator presses Connect while the stop is still being tried after a
// failed write: the interface is listed but cannot be opened for writing,
// or each write to it blocks as the USB time-out makes it.
using ConnectMeanwhile = RoadStand;

TEST_F(ConnectMeanwhile, AConnectThatFailsLeavesTheStopToBeTakenOnceTheBoardTakesWrites)
{
    holdUp();
    board.failWrites = -1;
    ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
    ASSERT_TRUE(waitUntil([&] { return window->B_Connect->text() == "Connect"; }));
    node->allowOpens(1);  // its report lengths, no write handle
    window->B_ConnectClick();
    ASSERT_FALSE(window->HidDevice1->GETCONNECTED());
    ASSERT_EQ(boxes.shown().back().text.rfind("Could not connect to device 1", 0), 0u) << boxes.shown().back().text;
    EXPECT_TRUE(moving(board.frames().back())) << "what the board took before its writes failed";

    node->allowOpens(-1);
    board.failWrites = 0;
    ASSERT_TRUE(waitUntil([&] { return board.frames().back() == HAL::STOP_FRAME(); }));
    board.handBits = 0;
    ASSERT_TRUE(CONTROL::CTRL_CLOSE());
    window.reset();
    EXPECT_EQ(board.frames().back(), HAL::STOP_FRAME());
}

TEST_F(ConnectMeanwhile, NoWindowWaitsForAWriteThatBlocks)
{
    holdUp();
    board.failWrites = -1;
    ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
    board.handBits = 0;
    node->holdWrites(true);
    ASSERT_TRUE(waitUntil([&] { return node->writesHeld() == 1; })) << "the stop's try under way";
    board.failWrites = 0;

    ASSERT_TRUE(waitUntil([&] { return window->B_Connect->text() == "Connect"; }));
    window->B_ConnectClick();
    EXPECT_TRUE(window->HidDevice1->GETCONNECTED());
    EXPECT_GE(node->writesHeld(), 1) << "Connect returned only once the write under way did";
    node->holdWrites(false);
    ASSERT_TRUE(waitUntil([] { return THidDevice::endedRetriesWriting() == 0; }));
    ASSERT_TRUE(runCycles(5));

    // Failed again, and the program ends while the stop's try blocks: the
    // end waits for the stop up to its bound, and for nothing else.
    board.failWrites = -1;
    ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
    node->holdWrites(true);
    ASSERT_TRUE(waitUntil([&] { return node->writesHeld() == 1; }));
    ASSERT_TRUE(CONTROL::CTRL_CLOSE());
    window.reset();
    EXPECT_EQ(node->writesHeld(), 1) << "the end returned only once the write under way did";
    board.failWrites = 0;
    node->holdWrites(false);
    ASSERT_TRUE(waitUntil([] { return THidDevice::endedRetriesWriting() == 0; }));
    EXPECT_EQ(board.frames().back(), HAL::STOP_FRAME()) << "the write under way was the stop";
    EXPECT_EQ(node->openHandles(), 0);
}

}  // namespace
