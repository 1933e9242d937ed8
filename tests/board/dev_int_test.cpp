// The device window against the fake HID backend and the simulated board,
// through the real connection and reader thread.

#include "board/control.h"
#include "board/dev_int.h"
#include "board/frames.h"
#include "board/hal.h"
#include "board/hand_keys.h"
#include "core/names.h"
#include "core/params.h"
#include "core/system_init.h"
#include "platform/stop_signals.h"
#include "tests/support/allocations.h"
#include "tests/support/bus_recorder.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_hid.h"
#include "tests/support/sim_board_interface.h"
#include "tests/support/test_clock.h"
#include "tests/support/wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>

namespace {

using testing_support::BusRecorder;
using testing_support::SimBoard;
using testing_support::SimBoardInterface;
using testing_support::waitUntil;

// Every test starts from cleared handles and parameters, the default parameters reloaded, fresh
// board values, no dummy device and the power lamp off. It then registers two recorders. The
// Main_view recorder collects the demo and status messages, and the Control recorder collects the
// power and button messages.
class DeviceWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clearing comes before the recorders register below, so that handles and settings
        // left by an earlier test cannot reach this one.
        CLEAR_HANDLES();
        PARAM_CLEAR();
        // PARAM_CLEAR empties the table, so the defaults the window reads must be loaded again
        // after it.
        system_init::INIT_PARAM();
        HAL::RESET_BOARD_VALUES();
        // Starting false lets a test see whether opening the window picked the dummy device.
        HAL::DUMMY_SELECT = false;
        // UnplugAndReplug sets this to true and expects the lost board to clear it, so every test
        // starts from a known value.
        CONTROL::POWER_ON = false;
        main.listenAs("Main_view");
        control.listenAs("Control");
    }
    void TearDown() override
    {
        // Resetting here makes the window go before CLEAR_HANDLES runs, rather than during member
        // destruction afterwards.
        window.reset();
        CLEAR_HANDLES();
    }

    // Boards live in a std::list, so a SimBoard& kept by a test stays valid when later boards are
    // added.
    SimBoard& newBoard() { return boards.emplace_back(); }
    // The product id shows in the listed entry. The default 0x0001 reads "VID 04D8:0001". The
    // returned interface lets a test set failure flags before open(), or unplug and remove it
    // later.
    std::shared_ptr<SimBoardInterface> addBoard(SimBoard& b, const std::string& path, std::uint16_t pid = 0x0001)
    {
        auto i = fake.add<SimBoardInterface>(b, path);
        i->productId = pid;
        return i;
    }
    void open()
    {
        // Building the window scans the backend and connects at once: the tests read the entries
        // and the connection straight after this call.
        window = std::make_unique<Tdev_int>();
        // Delivers the messages the constructor posted, so the recorders already hold them.
        QCoreApplication::processEvents();
    }
    std::vector<std::int64_t> demo()
    {
        // Posted messages reach the recorder only once events are processed. The result is every
        // demo value so far: 1 when no board is claimed, and 0 when one is connected.
        QCoreApplication::processEvents();
        return main.params(WM_DEMO_MESSAGE);
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        // Items in the combo box's order. In every test the board entries come first and the dummy
        // entry comes last.
        for (int i = 0; i < window->ComboBox1->count(); ++i)
            out.push_back(window->ComboBox1->itemText(i).toStdString());
        return out;
    }
    std::vector<std::int32_t> buttonMasks()
    {
        QCoreApplication::processEvents();
        // Keeps only the button messages, in the order they arrived. A mask is posted only when it
        // changes, so repeated bits add nothing.
        std::vector<std::int32_t> out;
        for (const auto& m : control.received)
            if (m.number == WM_BUTTON_MESSAGE)
                out.push_back(m.hw->BUTTONS);
        return out;
    }
    // One tick after the reader handed the board's next encoder frame over.
    void tickAfterFrame(SimBoard& b)
    {
        // The wait needs both the position flag and the hand bits to match, so the tick below acts
        // on this frame's keys. A reader that never hands the frame over fails here instead of
        // ticking on stale values.
        b.step();
        ASSERT_TRUE(waitUntil([&] { return HAL::POS_RECEIVED.load() && HAL::DIG_IN_R == b.handBits.load(); }));
        window->Timer1Timer();
        QCoreApplication::processEvents();
    }

    // Before the backend: its interfaces refer to them until it is gone.
    std::list<SimBoard> boards;
    testing_support::FakeHidBackend fake;
    // Records each message box the window would show; tests read them through shown().
    testing_support::FakeDialogs boxes;
    BusRecorder main, control;
    std::unique_ptr<Tdev_int> window;
};

TEST_F(DeviceWindow, NoBoardSelectsTheDummyDevice)
{
    // This device has another vendor and product id, so it is not listed.
    fake.add("/dev/hidraw0", 0x1234, 0x5678);  // another vendor's device
    open();
    EXPECT_EQ(entries(), std::vector<std::string>{"dummy usb device 1"});
    // With no board, the dummy device counts as connected: the button offers "Disconnect", and the
    // first tick hides the window.
    EXPECT_TRUE(HAL::DUMMY_SELECT);
    EXPECT_FALSE(window->HidDevice1->GETCONNECTED());
    EXPECT_EQ(demo(), std::vector<std::int64_t>{1});
    EXPECT_EQ(window->B_Connect->text(), "Disconnect");
    window->Timer1Timer();
    EXPECT_FALSE(window->isVisible());
}

// Counts the repaints a window asks for.
struct UpdateCounter final : QObject {
    int updates = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The bool adds 0 or 1. Returning false passes every event on, so counting does not change
        // how the window draws.
        updates += e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(DeviceWindow, TheTickRedrawsOnlyWhatChangedAndAHiddenWindowNotAtAll)
{
    open();  // no board: the dummy device, and the window hides
    // These values feed E_An1_R and E_An1_D. The fields are four characters wide, padded with
    // spaces, as "   7" and "  30" show.
    HAL::MOVE(-250, 7);
    window->Timer1Timer();
    EXPECT_NE(window->E_An1_R->text(), "-250") << "a hidden window's fields wait";
    window->show();
    EXPECT_EQ(window->E_An1_R->text(), "-250") << "and are up to date once it shows";
    EXPECT_EQ(window->E_An1_D->text(), "   7");

    // Repaints caused by show() are flushed before the counter is installed, so only those caused
    // by the ticks are counted.
    QCoreApplication::processEvents();
    UpdateCounter counter;
    window->installEventFilter(&counter);
    for (int i = 0; i < 5; ++i) {
        window->Timer1Timer();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.updates, 0) << "nothing changed, nothing redrawn";
    HAL::MOVE(30, 7);
    window->Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->E_An1_R->text(), "  30");
    EXPECT_GT(counter.updates, 0);
}

// The tick runs a hundred times a second all the time, the window mostly hidden.
TEST_F(DeviceWindow, AHiddenTickWhereNothingChangedAllocatesNothing)
{
    // Allocations are counted through a replaced allocator, which is unavailable when a sanitizer
    // provides its own.
    if (!testing_support::allocationsCounted())
        GTEST_SKIP() << "a sanitizer owns the allocator";
    SimBoard& board = newBoard();
    auto plugged = addBoard(board, "/dev/hidraw0");
    // Both states run in one test. The first removes the board added above, so open() finds none.
    // The second plugs the same SimBoard in again and opens a new window, which replaces the
    // first.
    for (const char* state : {"the dummy device", "a board connected"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "the dummy device") {
            fake.remove(plugged);
            open();
            ASSERT_TRUE(HAL::DUMMY_SELECT);
        } else {
            plugged = addBoard(board, "/dev/hidraw0");
            open();
            ASSERT_TRUE(window->HidDevice1->GETCONNECTED());
        }
        // One tick and the hide happen outside the count, so only the steady hidden ticks are
        // measured.
        window->Timer1Timer();
        window->hide();
        QCoreApplication::processEvents();
        long made = 0;
        {
            // made() is read while the counter is still in scope, after fifty ticks.
            const testing_support::AllocationCount count;
            for (int i = 0; i < 50; ++i)
                window->Timer1Timer();
            made = count.made();
        }
        EXPECT_EQ(made, 0);
    }
}

TEST_F(DeviceWindow, OneBoardIsListedConnectedAndTheWindowHides)
{
    SimBoard& board = newBoard();
    addBoard(board, "/dev/hidraw3", 0x00AF);
    open();
    // A product id of 0x00AF appears in the board's entry, which is listed ahead of the dummy
    // entry.
    EXPECT_EQ(entries(), (std::vector<std::string>{"Tarnel2 ver.0001 VID 04D8:00AF", "dummy usb device 1"}));
    EXPECT_TRUE(window->HidDevice1->GETCONNECTED());
    EXPECT_FALSE(HAL::DUMMY_SELECT);
    EXPECT_EQ(demo(), std::vector<std::int64_t>{0});
    EXPECT_FALSE(window->isVisible());

    // Frames travel both ways through the connection.
    HAL::SEND_POWER_REQUEST();
    // The simulated board answers the power request. The reader then stores its configuration and
    // motor power, which shows that frames travel in both directions.
    ASSERT_TRUE(waitUntil([] { return HAL::HW_CONFIG_RECEIVED == 0xF4u; }));
    EXPECT_EQ(HAL::HW_MOTOR_POWER, 12000);
}

TEST_F(DeviceWindow, OfTwoBoardsTheLastIsConnectedAndAHandChoiceIsHonoured)
{
    SimBoard& first = newBoard();
    SimBoard& second = newBoard();
    addBoard(first, "/dev/hidraw1", 0x0001);
    addBoard(second, "/dev/hidraw2", 0x0002);
    open();
    // The board added last, at /dev/hidraw2, is the one connected.
    EXPECT_EQ(window->HidDevice1->GETDEVICEPATH(), "/dev/hidraw2");

    // B_ConnectClick toggles: the first click disconnects, and after the choice of entry 0 the
    // second click connects that board.
    window->B_ConnectClick();  // disconnect
    window->ComboBox1->setCurrentIndex(0);
    window->B_ConnectClick();
    EXPECT_EQ(window->HidDevice1->GETDEVICEPATH(), "/dev/hidraw1") << "the entry the operator chose";
    // Connected, then disconnected, then connected again.
    EXPECT_EQ(demo(), (std::vector<std::int64_t>{0, 1, 0}));
}

TEST_F(DeviceWindow, AFailedConnectIsShownAndDoesNotClaimABoard)
{
    SimBoard& board = newBoard();
    // The open gets as far as reading the report lengths and fails there. The box text carries
    // that reason.
    addBoard(board, "/dev/hidraw0")->lengthsFail = true;
    open();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Could not open device 1\nthe report lengths cannot be read");
    // The demo value goes 0 and then 1, ending with no board claimed.
    EXPECT_EQ(demo(), (std::vector<std::int64_t>{0, 1}));
    EXPECT_FALSE(window->HidDevice1->GETCONNECTED());
    EXPECT_EQ(window->B_Connect->text(), "Connect");
    window->Timer1Timer();
    EXPECT_TRUE(window->isVisible()) << "shown, so the operator can try again";
}

TEST_F(DeviceWindow, ABoardTheOperatorMayNotOpenIsListedAndItsConnectSaysWhy)
{
    SimBoard& board = newBoard();
    // A board that cannot be opened is still listed under its usual name. Only the connect fails,
    // with the system's reason in the box.
    addBoard(board, "/dev/hidraw0")->openFails = true;
    open();
    EXPECT_EQ(entries(), (std::vector<std::string>{"Tarnel2 ver.0001 VID 04D8:0001", "dummy usb device 1"}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Could not open device 1\nPermission denied");
    EXPECT_EQ(demo(), (std::vector<std::int64_t>{0, 1}));

    // Each retry shows the same box again and keeps demo at 1.
    window->B_ConnectClick();  // the operator tries again
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "Could not open device 1\nPermission denied");
    EXPECT_EQ(demo().back(), 1);
    EXPECT_FALSE(window->HidDevice1->GETCONNECTED());
}

TEST_F(DeviceWindow, UnplugAndReplug)
{
    SimBoard& board = newBoard();
    auto node = addBoard(board, "/dev/hidraw0");
    open();
    ASSERT_TRUE(window->HidDevice1->GETCONNECTED());
    // Set by hand so the test can see that losing the board clears it.
    CONTROL::POWER_ON = true;

    // The interface fails first, then leaves the enumeration, and only then is the window told of
    // the change.
    node->unplug();
    fake.remove(node);
    fake.fireChange();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->HidDevice1->GETCONNECTED());
    EXPECT_FALSE(CONTROL::POWER_ON) << "no power lamp without a board";
    // Once for the lost connection, once for the change that found no board.
    EXPECT_EQ(demo(), (std::vector<std::int64_t>{0, 1, 1}));
    window->Timer1Timer();
    EXPECT_TRUE(window->isVisible());

    // The next change finds no board either: the dummy device is selected.
    fake.fireChange();
    QCoreApplication::processEvents();
    SimBoard& again = newBoard();
    // The returning board has a new path, and the rescan connects it by that path.
    addBoard(again, "/dev/hidraw5");
    fake.fireChange();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->HidDevice1->GETCONNECTED());
    EXPECT_EQ(window->HidDevice1->GETDEVICEPATH(), "/dev/hidraw5");
    EXPECT_FALSE(HAL::DUMMY_SELECT);
    EXPECT_EQ(demo().back(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DeviceWindow, ABoardBackUnderAnotherNodeNameBetweenTwoReportsIsConnectedAgain)
{
    SimBoard& board = newBoard();
    auto node = addBoard(board, "/dev/hidraw0");
    open();
    ASSERT_TRUE(window->HidDevice1->GETCONNECTED());

    // The reader's failure takes the connection down before any change is reported, and the test
    // waits for that.
    node->unplug();  // its reader's failure takes the connection down first
    ASSERT_TRUE(waitUntil([&] { return !window->HidDevice1->GETCONNECTED(); }));
    fake.remove(node);
    SimBoard& again = newBoard();
    addBoard(again, "/dev/hidraw1");
    // One interface has gone and another has come, so the count is unchanged. The window still
    // rescans and connects the new node.
    fake.fireChange();  // one report for both: as many interfaces as before
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->HidDevice1->GETCONNECTED());
    EXPECT_EQ(window->HidDevice1->GETDEVICEPATH(), "/dev/hidraw1");
    EXPECT_EQ(demo().back(), 0);
    EXPECT_TRUE(boxes.shown().empty()) << "a board that is gone was told nothing";
}

TEST_F(DeviceWindow, HandControllerBitsBecomeButtonMessages)
{
    SimBoard& board = newBoard();
    addBoard(board, "/dev/hidraw0");
    open();
    window->Timer1Timer();
    QCoreApplication::processEvents();
    // The first tick posts the power state, 1, once.
    EXPECT_EQ(control.params(WM_POWER_MESSAGE), std::vector<std::int64_t>{1});

    // The bits trace to masks as follows. 0x02 gives BUP; the repeated 0x02 posts nothing; 0x03
    // gives BUP|BLEFT; 0x00 gives 0; 0xF0 posts nothing, because its high bits give the same mask
    // 0; 0x0C gives BDOWN|BRIGHT.
    for (int bits : {0x02, 0x02, 0x03, 0x00, 0xF0, 0x0C}) {
        board.handBits = static_cast<std::uint8_t>(bits);
        tickAfterFrame(board);
    }
    EXPECT_EQ(buttonMasks(), (std::vector<std::int32_t>{BUP, BUP | BLEFT, 0, BDOWN | BRIGHT}));
    EXPECT_EQ(control.params(WM_POWER_MESSAGE).size(), 1u) << "posted at the first tick only";
    for (const auto& m : control.received) {
        if (m.number == WM_BUTTON_MESSAGE) {
            // Every button message carries speed 1.
            EXPECT_EQ(m.hw->SPEED, 1);
        }
    }
    window->show();  // the operator opens the window from the menu
    // The window shows the last mask once visible: BDOWN is set, so Down_button is checked.
    EXPECT_TRUE(window->Down_button->isChecked());
    EXPECT_EQ(window->E_Pos_R->text(), "0");

    // A key held when the board goes away is released.
    window->B_ConnectClick();
    window->Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonMasks().back(), 0);
}

TEST_F(DeviceWindow, AFailedReadReleasesAHeldKeyAndTheRescanConnectsAgain)
{
    SimBoard& board = newBoard();
    auto node = addBoard(board, "/dev/hidraw0");
    open();
    board.handBits = 0x02;
    tickAfterFrame(board);
    ASSERT_EQ(buttonMasks().back(), BUP);

    // The board stays listed, so no device change tells of it.
    node->failReads(true);
    ASSERT_TRUE(waitUntil([&] {
        // The predicate pumps events, so the window can act on the reader's failure while the test
        // waits.
        QCoreApplication::processEvents();
        return !window->HidDevice1->GETCONNECTED();
    }));
    EXPECT_EQ(demo().back(), 1) << "the status line no longer claims a board";
    window->Timer1Timer();
    EXPECT_EQ(buttonMasks().back(), 0) << "the key held at the failure is released";
    EXPECT_TRUE(window->isVisible());

    node->failReads(false);
    // Called directly, since no device change will fire for a board that never left the list.
    window->HidDevices1DeviceChange();  // the window's rescan
    EXPECT_TRUE(window->HidDevice1->GETCONNECTED());
    EXPECT_EQ(demo().back(), 0);
}

// What becomes of a frame on each road through the device window's
// connection, and whether a set-up run's configuration frame sent that way
// counts as its board's: only one that went out does.
struct Road {
    // Used by PrintTo and as the instantiated test's name suffix.
    const char* name;
    // Readies the road with the board connected; returns the connection the
    // frames are built for.
    std::function<HAL::Connection(Tdev_int& window, SimBoard& board)> arrange;
    // What SEND_CONF must return on this road.
    HAL::Written written;
};

// Lets GoogleTest print a Road by its name.
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

// Each road starts from the board connected. It changes one thing between building a frame and
// writing it, then returns the connection the frame was built for.
const Road kRoads[] = {
    {"ItsConnectionUp", [](Tdev_int&, SimBoard&) { return HAL::CURRENT_CONNECTION(); }, HAL::Written::WentOut},
    {"Sealed",
     [](Tdev_int&, SimBoard&) {
         // TearDown unseals again, so a later test is not left sealed.
         HAL::SEAL();
         return HAL::CURRENT_CONNECTION();
     },
     HAL::Written::Dropped},
    {"NoLink",
     [](Tdev_int&, SimBoard&) {
         // The connection is taken before the link goes, so the frame is built for a connection
         // that no longer has a link.
         const HAL::Connection up = HAL::CURRENT_CONNECTION();
         HAL::SET_LINK(nullptr);
         return up;
     },
     HAL::Written::Dropped},
    // Selected, before the window lets the board go.
    {"TheDummyDevice",
     [](Tdev_int&, SimBoard&) {
         // The board is still connected, yet with the dummy device selected the frame is dropped.
         HAL::DUMMY_SELECT = true;
         return HAL::CURRENT_CONNECTION();
     },
     HAL::Written::Dropped},
    {"NoConnection",
     [](Tdev_int& window, SimBoard&) {
         // The connection is captured before the disconnect, so the frame names a connection that
         // is gone.
         const HAL::Connection up = HAL::CURRENT_CONNECTION();
         window.B_ConnectClick();  // disconnect
         return up;
     },
     HAL::Written::Dropped},
    {"AnotherConnectionUp",
     [](Tdev_int& window, SimBoard&) {
         // The reconnect reaches the same board through a new connection. A frame built for the
         // old one is dropped.
         const HAL::Connection up = HAL::CURRENT_CONNECTION();
         window.B_ConnectClick();  // disconnect, and connect again
         window.B_ConnectClick();
         return up;
     },
     HAL::Written::Dropped},
    {"AFailedWrite",
     [](Tdev_int&, SimBoard& board) {
         // A failWrites of -1 makes writes fail outright. A positive value makes them short, as
         // the next road's name says.
         board.failWrites = -1;
         return HAL::CURRENT_CONNECTION();
     },
     HAL::Written::Failed},
    {"AShortWrite",
     [](Tdev_int&, SimBoard& board) {
         board.failWrites = 4;
         return HAL::CURRENT_CONNECTION();
     },
     HAL::Written::Failed},
    // The board takes writes again, but the connection is on its way down.
    {"AfterAFailedWrite",
     [](Tdev_int&, SimBoard& board) {
         // One failed watchdog write is enough. Writes work again afterwards, but frames for this
         // connection still fail.
         board.failWrites = -1;
         HAL::SEND_WD();
         board.failWrites = 0;
         return HAL::CURRENT_CONNECTION();
     },
     HAL::Written::Failed},
};

class FrameRoad : public DeviceWindow, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override
    {
        DeviceWindow::SetUp();
        // board is initialised by newBoard() while the fixture is built, before SetUp runs, and is
        // plugged in here after the base set-up.
        addBoard(board, "/dev/hidraw0");
        open();
        ASSERT_TRUE(window->HidDevice1->GETCONNECTED());
        // Setup_done starts at "No" with the choices "Yes;No". The test expects it to become true
        // only when the configuration went out.
        PARAM_ADD(param::Setup_done, "No", "", "Yes;No", "");
    }
    void TearDown() override
    {
        DeviceWindow::TearDown();
        // Undoes the Sealed road after the window is gone.
        HAL::UNSEAL();
    }

    SimBoard& board = newBoard();
};

TEST_P(FrameRoad, OnlyAFrameThatWentOutIsTheBoards)
{
    // This value stands for what the set-up run learnt, waiting to be sent to the board.
    SET_PARAM(param::Enc_swap, true);  // what a set-up run learnt
    const HAL::Connection builtFor = GetParam().arrange(*window, board);
    const HAL::Written written = GetParam().written;
    const bool wentOut = written == HAL::Written::WentOut;

    // An RTC request goes out on the road first. Its result must match the road's expected
    // outcome.
    EXPECT_EQ(HAL::SEND_CONF(HAL::SERVICE_FRAME(HAL::CODE_RTC_REQUEST), builtFor), written);
    // Traced for WentOut: the configuration frame reaches the board, HW_ENC_SWAP becomes true, the
    // learnt Enc_swap is cleared, and Setup_done becomes true. On any other road all of these stay
    // as they were.
    EXPECT_EQ(HAL::SAVE_HW_CONF(builtFor), wentOut);
    EXPECT_EQ(board.framesWithCode(HAL::CODE_RTC_REQUEST).size(), wentOut ? 1u : 0u);
    EXPECT_EQ(board.framesWithCode(HAL::CODE_CONFIG).size(), wentOut ? 1u : 0u);
    EXPECT_EQ(HAL::HW_ENC_SWAP, wentOut) << "the board's configuration as the program holds it";
    EXPECT_EQ(GET_BPARAM(param::Enc_swap), !wentOut) << "what the run learnt";
    EXPECT_EQ(GET_BPARAM(param::Setup_done), wentOut);
}

// Tests are named after each road, for example
// Ways/FrameRoad.OnlyAFrameThatWentOutIsTheBoards/Sealed.
INSTANTIATE_TEST_SUITE_P(Ways, FrameRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

// The board's reports on the test's clock: seconds of silence pass at once.
class QuietBoard : public DeviceWindow {
protected:
    void SetUp() override
    {
        DeviceWindow::SetUp();
        // The interface is kept so that a test can reach it after open().
        node = addBoard(board, "/dev/hidraw0");
        open();
    }
    // The reader reads the clock: it goes first.
    void TearDown() override { DeviceWindow::TearDown(); }

    // One encoder frame, told apart from the one before by its count, read
    // at the clock's time and decoded; then one tick of the window.
    void frame()
    {
        // Each frame's first count is one higher than the last. The wait ends when TEL_POS.RA
        // shows the new value, so a stale position cannot satisfy it.
        board.setCounts(++tag, 0);
        board.step();
        ASSERT_TRUE(waitUntil([&] { return HAL::TEL_POS.load().RA == tag; }));
        tick();
    }
    void tick()
    {
        window->Timer1Timer();
        QCoreApplication::processEvents();
    }
    std::vector<std::int64_t> status()
    {
        QCoreApplication::processEvents();
        return main.params(WM_STATUS_MESSAGE);
    }

    // The reader times reports on this clock, so advancing it makes silence pass without waiting.
    testing_support::TestClock clock;
    SimBoard board;
    std::shared_ptr<SimBoardInterface> node;
    std::int32_t tag = 0;
};

TEST_F(QuietBoard, ASecondWithoutReportsLetsTheKeysGoUntilTheBoardReportsThemLetGo)
{
    board.handBits = 0x02;
    frame();
    ASSERT_EQ(buttonMasks().back(), BUP);

    // Twice a second, or at any pace up to a second, is reporting.
    for (const int gapMs : {500, 500, 999, 1, 998}) {
        clock.advance(gapMs);
        frame();
    }
    // 999 ms of silence changes nothing: no release, no status, and the key still counts.
    clock.advance(999);
    tick();
    EXPECT_EQ(buttonMasks(), std::vector<std::int32_t>{BUP});
    EXPECT_TRUE(status().empty());
    EXPECT_FALSE(HAL::HAND_KEYS.released(clock.monotonic()));

    // One more millisecond reaches a full second of silence, and the quiet is acted on.
    clock.advance(1);
    tick();
    EXPECT_EQ(buttonMasks().back(), 0) << "a second of silence releases the key";
    EXPECT_EQ(status(), std::vector<std::int64_t>{STATUS_BOARD_QUIET});
    EXPECT_TRUE(window->HidDevice1->GETCONNECTED()) << "its writes may still work: the connection stays";
    EXPECT_TRUE(HAL::HAND_KEYS.released(clock.monotonic()));
    EXPECT_TRUE(boxes.shown().empty());
    // Five more seconds of silence post nothing further.
    clock.advance(5000);
    tick();
    EXPECT_EQ(status().size(), 1u) << "said once";

    // A reply is no encoder frame: the keys stay let go.
    board.sendReport({0, 0xF0, 0, 0, 0, 0, 0, 0, 0x55});
    ASSERT_TRUE(waitUntil([&] { return !HAL::HAND_KEYS.quiet(clock.monotonic()); }));
    tick();
    EXPECT_EQ(buttonMasks().back(), 0);
    EXPECT_TRUE(HAL::HAND_KEYS.released(clock.monotonic()));

    // Nor does the key it reports still held: it counts once let go.
    frame();
    frame();
    EXPECT_EQ(buttonMasks().back(), 0) << "the key still held does not press";
    EXPECT_EQ(status(), (std::vector<std::int64_t>{STATUS_BOARD_QUIET, STATUS_BOARD_REPORTING}));
    EXPECT_TRUE(HAL::HAND_KEYS.released(clock.monotonic()));

    board.handBits = 0x00;
    frame();
    board.handBits = 0x02;
    frame();
    EXPECT_EQ(buttonMasks().back(), BUP) << "pressed afresh";
    EXPECT_FALSE(HAL::HAND_KEYS.released(clock.monotonic()));
}

// No frame has arrived since the connect. After a second, quiet is reported without any button
// message, because no key had been reported yet.
TEST_F(QuietBoard, ABoardSilentFromItsConnectIsTold)
{
    clock.advance(1000);
    tick();
    EXPECT_EQ(status(), std::vector<std::int64_t>{STATUS_BOARD_QUIET});
    EXPECT_TRUE(buttonMasks().empty()) << "no key had been told";
    frame();
    EXPECT_EQ(status(), (std::vector<std::int64_t>{STATUS_BOARD_QUIET, STATUS_BOARD_REPORTING}));
}

// What the board kept while the process stood still comes first after the
// continue and tells of keys held when it stopped.
void noStop(int) {}

TEST_F(QuietBoard, AKeyHeldWhenTheProcessStoppedCountsAsReleasedUntilLetGo)
{
    // The stop action is replaced by one that does nothing, so the signal runs the window's stop
    // handling without halting the test process.
    platform::catchStopSignals();
    platform::setStopAction(&noStop);
    board.handBits = 0x02;
    frame();
    ASSERT_EQ(buttonMasks().back(), BUP);

    platform::stopProcess(SIGTSTP);
    // The stop releases the held key, which posts a mask of 0.
    ASSERT_TRUE(waitUntil([&] { return buttonMasks().back() == 0; }));
    frame();
    frame();
    EXPECT_EQ(buttonMasks(), (std::vector<std::int32_t>{BUP, 0})) << "the key reported held does not press";

    board.handBits = 0x00;
    frame();
    board.handBits = 0x02;
    frame();
    EXPECT_EQ(buttonMasks(), (std::vector<std::int32_t>{BUP, 0, BUP})) << "pressed again, it counts";
    // Clears the stop action, so later tests do not inherit it.
    platform::setStopAction(nullptr);
}

}  // namespace
