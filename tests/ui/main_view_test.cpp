// The main window's own handlers, its menu and its start and end of the
// mount side, on the offscreen platform with the platform services faked.

#include "board/hal.h"
#include "core/angles.h"
#include "core/params.h"
#include "platform/gui_bridge.h"
#include "tests/support/sim_link.h"
#include "tests/support/wait.h"
#include "tests/ui/main_view_stand.h"
#include "ui/program_close.h"
#include "forms/sound.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using MainView = main_view_testing::MainViewTest;

// Creating the window registers it under MAIN_VIEW, loads the language, starts the 10 ms timer,
// fills the sound list and records window sizes. The controls start with only Init enabled and
// both on-lamps hidden.
TEST_F(MainView, CreationRegistersRecordsAndLoads)
{
    EXPECT_EQ(view->objectName(), "Main_View");
    EXPECT_EQ(view->windowTitle(), "Telescope control");
    EXPECT_EQ(HANDLE("MAIN_VIEW"), view.get());
    EXPECT_TRUE(LANGUAGE::LANGUAGE_OK);
    EXPECT_TRUE(timerWasRunning);
    EXPECT_EQ(view->siderial->interval(), 10);

    std::vector<std::string> sounds;
    // Each sound entry has its name, but its SOUND stays empty because the fixture declares no
    // sound parameters.
    for (const TSoundList& s : view->PLAYSND->LIST) {
        sounds.push_back(s.NAME);
        EXPECT_TRUE(s.SOUND.empty()) << "the sound parameters are not declared";
    }
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sun_Sound", "Horizon_Sound", "Lock_Sound", "Flip_Sound",
                                                "No_Flip_Sound"}));

    // The recorded window width and the Save button's left edge must match the live geometry, and
    // the Version label is not marked resizeable.
    EXPECT_EQ(winsize::GET_CTRL("main_view", "Main_view").WIDTH, view->width());
    EXPECT_EQ(winsize::GET_CTRL("Main_view", "B_save").LEFT, view->B_save->x());
    EXPECT_FALSE(winsize::RESIZEABLE("Version"));

    // Every name must be a direct child of the window, so lookups by object name find it without
    // searching nested widgets.
    for (const char* name : {"tele_RA", "tele_dec", "L_Object", "B_Init", "B_Align", "B_Gear", "B_save", "Button1",
                             "Version", "conn_led_off", "conn_led_on", "abs_led_off", "abs_led_on", "edt_RA_gear",
                             "edt_DE_gear", "chk_ra_mot_ccw", "chk_ra_enc_ccw", "chk_de_mot_ccw", "chk_de_enc_ccw",
                             "chk_ra_mot_enc_cr", "chk_de_mot_enc_cr", "curpos_bev_t", "L_power", "L_Abs"})
        EXPECT_NE(view->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly), nullptr) << name;
    // The position fields start at zero, already in their hour and degree formats.
    EXPECT_EQ(view->tele_RA->text(), "0h00m00.0s");
    EXPECT_EQ(view->tele_dec->text(), "0d00'00.0\"");
    EXPECT_TRUE(view->B_Init->isEnabled());
    EXPECT_FALSE(view->B_Align->isEnabled());
    EXPECT_FALSE(view->B_Gear->isEnabled());
    EXPECT_FALSE(view->B_save->isEnabled());
    EXPECT_TRUE(view->conn_led_on->isHidden());
    EXPECT_TRUE(view->abs_led_on->isHidden());
}

// The table gives each top menu with its items in order, and each item's visibility and enabled
// state. Enabled is compared only for visible items.
TEST_F(MainView, MenuHoldsEveryItemInOrderWithItsVisibility)
{
    struct Item {
        const char* name;
        bool visible, enabled;
    };
    const std::vector<std::pair<const char*, std::vector<Item>>> menus = {
        {"File2", {{"Objects1", false, false}, {"Preselect1", false, false}, {"Exit1", true, true}}},
        {"File3",
         {{"Manual1", true, false}, {"Goto1", true, true}, {"Track1", true, true}, {"Stop1", true, true},
          {"Park1", true, true}, {"Unpark1", true, true}, {"Flip1", true, true}, {"UnFlip1", true, true},
          {"IOCtrl1", true, false}, {"Hardware1", true, false}}},
        {"File1",
         {{"Parameters1", true, false}, {"Language1", true, false}, {"Reset1", true, true}, {"N1", true, true},
          {"Calibrate3", true, true}, {"Calibrate2", true, true}, {"Calibrate1", false, true},
          {"N2", true, true}, {"Reset2", true, true}, {"Park2", false, true}, {"Allign1", false, true}}},
        {"Help1", {{"Help2", true, true}, {"About1", true, false}}},
    };
    // There must be exactly four top menus, indexed in order. The second one, File3, is hidden as
    // a whole.
    const QList<QAction*> top = view->MainMenu1->actions();
    ASSERT_EQ(top.size(), 4);
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QAction* menuItem = top[static_cast<int>(m)];
        EXPECT_EQ(menuItem->objectName().toStdString(), menus[m].first);
        EXPECT_EQ(menuItem->isVisible(), m != 1) << "File3 is hidden as a whole";
        const QList<QAction*> items = menuItem->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<int>(menus[m].second.size())) << menus[m].first;
        for (std::size_t i = 0; i < menus[m].second.size(); ++i) {
            const Item& want = menus[m].second[i];
            QAction* a = items[static_cast<int>(i)];
            EXPECT_EQ(a->objectName().toStdString(), want.name);
            EXPECT_EQ(a->isVisible(), want.visible) << want.name;
            if (want.visible) {  // a hidden item cannot be chosen anyway
                EXPECT_EQ(a->isEnabled(), want.enabled) << want.name;
            }
        }
    }
    // N1 and N2 must be separators, not commands.
    EXPECT_TRUE(view->N1->isSeparator());
    EXPECT_TRUE(view->N2->isSeparator()) << "the board's reset stands apart from Align";
    // Allign1 is hidden in its menu but still holds three actions of its own.
    EXPECT_EQ(view->Allign1->actions().size(), 3);
}

// The parameters count signed tenths of an arcsecond, so 45 shows as REALTOHOUR(4.5) and −45 as
// REALTODEG(−4.5). 12959999 is the last tenth below a full circle of 1296000 arcseconds, and it
// shows as 23h59m59.9s, without wrapping to zero.
TEST_F(MainView, PositionMessagesShowSignedTenthsOfArcseconds)
{
    SIGNAL("Main_view", WM_RA_MESSAGE, std::int64_t{45});
    settle();
    EXPECT_EQ(view->tele_RA->text().toStdString(), REALTOHOUR(4.5));
    EXPECT_EQ(view->tele_dec->text(), "0d00'00.0\"") << "untouched until its own message";
    SIGNAL("Main_view", WM_DE_MESSAGE, std::int64_t{-45});
    SIGNAL("Main_view", WM_RA_MESSAGE, std::int64_t{12959999});
    settle();
    EXPECT_EQ(view->tele_dec->text().toStdString(), REALTODEG(-4.5));
    // The exact string shows that a negative declination keeps its minus sign in front of the
    // padded value.
    EXPECT_EQ(view->tele_dec->text().toStdString(), "-    0d00'04.5\"");
    EXPECT_EQ(view->tele_RA->text().toStdString(), "23h59m59.9s");
}

// The rows show that only the low bits of the parameter count: 0 and 256 mean a board, while 1 and
// 257 mean none.
TEST_F(MainView, DemoMessageTellsWhetherABoardIsThere)
{
    struct Case {
        std::int64_t param;
        bool board;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}, Case{256, true}, Case{257, false}}) {
        // The lamps start on and GET_POWER off. Board rows then show that GET_POWER is raised, and
        // no-board rows show that POWER_ON and ABS_ENC are cleared.
        CONTROL::POWER_ON = true;
        CONTROL::ABS_ENC = true;
        CONTROL::GET_POWER = false;
        SIGNAL("Main_view", WM_DEMO_MESSAGE, c.param);
        settle();
        EXPECT_EQ(status(), c.board ? "Tarnel2 detected" : "Device not found") << c.param;
        EXPECT_EQ(CONTROL::GET_POWER, c.board) << c.param;
        EXPECT_EQ(CONTROL::ABS_ENC, c.board) << c.param;
        EXPECT_EQ(CONTROL::POWER_ON, c.board) << "no board, no power lamp: " << c.param;
    }
}

// The device window tells whether the connected board goes on reporting.
TEST_F(MainView, StatusMessageSaysWhenTheBoardHasStoppedReportingInTheOperatorsLanguage)
{
    // Activation loads the language texts. ONDEMO(0) writes the board-detected status that the
    // reporting message must bring back.
    activateOnly();
    view->ONDEMO(0);
    SIGNAL("Main_view", WM_STATUS_MESSAGE, STATUS_BOARD_QUIET);
    settle();
    EXPECT_EQ(status(), "The board has stopped reporting");
    // The reporting status puts back the board-detected text instead of leaving the quiet message
    // in place.
    SIGNAL("Main_view", WM_STATUS_MESSAGE, STATUS_BOARD_REPORTING);
    settle();
    EXPECT_EQ(status(), "Tarnel2 detected");

    // A QUIET_MSG entry added to the language list, followed by a fresh activation, makes the
    // quiet message come from that entry.
    LANGUAGE::OBJECT_LIST.push_back({"QUIET_MSG", "La carte ne répond plus", "MAIN_VIEW", ""});
    activateOnly();
    SIGNAL("Main_view", WM_STATUS_MESSAGE, STATUS_BOARD_QUIET);
    settle();
    EXPECT_EQ(status(), "La carte ne répond plus");
}

// Hovering writes the button's help text into the status line, and leaving puts the status back.
// Disabled Save shows its help too, and an empty help text shows as empty.
TEST_F(MainView, HoverHelpShowsOverTheStatusAndPutsItBack)
{
    activateOnly();
    // After activation INIT_MSG starts with "Init:", so it came from the language texts.
    EXPECT_EQ(view->INIT_MSG.rfind("Init:", 0), 0u) << view->INIT_MSG;
    view->ONDEMO(0);
    hover(view->B_Init);
    EXPECT_EQ(status(), view->INIT_MSG);
    leave(view->B_Init);
    EXPECT_EQ(status(), "Tarnel2 detected");
    hover(view->B_save);  // disabled buttons explain themselves too
    EXPECT_EQ(status(), view->SAVE_MSG);
    leave(view->B_save);
    EXPECT_EQ(status(), "Tarnel2 detected");
    // With GEAR_MSG emptied, the hover still writes it, showing that hovering always replaces the
    // status, even with an empty text.
    view->GEAR_MSG.clear();
    hover(view->B_Gear);
    EXPECT_EQ(status(), "");
    leave(view->B_Gear);
    EXPECT_EQ(status(), "Tarnel2 detected");
}

// Whatever came between the enter and the leave, the leave shows what the
// program last put in the status line, never a help text.
TEST_F(MainView, LeavingAButtonShowsTheLastStatusNotAnOlderOneOrAHelpText)
{
    // Each case hovers over Init, lets something happen, then leaves. A following hover and leave
    // on Save must put back the same status.
    activateOnly();
    struct Case {
        const char* what;
        std::function<void()> overTheButton;  // the pointer entered B_Init first
        const char* during;                   // nullptr: the help text
        const char* after;
    };
    const Case cases[] = {
        {"the leave was missed and another button entered",
         [&] {
             // A leave, an enter on Save and a new enter on Init in a row stand for pointer events
             // that arrive unpaired. The final leave must still restore the board status.
             leave(view->B_Init);
             hover(view->B_save);
             hover(view->B_Init);
         },
         nullptr, "Tarnel2 detected"},
        {"the board unplugged", [&] { view->ONDEMO(1); }, "Device not found", "Device not found"},
        {"the set-up found done",
         [&] {
             // Gear on a configured board with STATE 10 writes the configuration-done status while
             // the pointer is still over Init. The leave must keep that text, not the status from
             // before the hover.
             CONTROL::DIR_INIT_DONE = true;
             CONTROL::STATE = 10;
             SET_PARAM("Setup_align", false);
             view->Calibrate4Click();
         },
         "Configuration done", "Configuration done"},
        {"an activation whose language file captions the status line",
         [&] {
             // The new activation reads an L_OBJECT caption for the status line. So while the
             // pointer is over Init the help text remains, and the leave shows "Object".
             LANGUAGE::OBJECT_LIST.push_back({"L_OBJECT", "Object", "MAIN_VIEW", ""});
             activateOnly();
         },
         nullptr, "Object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the board-detected status, with the pointer over Init.
        view->ONDEMO(0);
        hover(view->B_Init);
        c.overTheButton();
        EXPECT_EQ(status(), c.during ? std::string(c.during) : view->INIT_MSG);
        leave(view->B_Init);
        EXPECT_EQ(status(), c.after);
        hover(view->B_save);
        EXPECT_EQ(status(), view->SAVE_MSG);
        leave(view->B_save);
        EXPECT_EQ(status(), c.after) << "a second hover puts back the same";
    }
}

// The control loop's thread waits on the no-power box. Closing the window from inside that box
// must close all boxes and let CTRL_CLOSE join the thread, with both motor speeds at 0.
TEST_F(MainView, ClosingWhileTheLoopWaitsForItsBoxEndsTheLoopAtOnce)
{
    testing_support::SimBoard board;
    testing_support::SimLink link{board};
    platform::UiBridge program;  // stands in for the program's own
    // The close handler is attached to the view, so that view->close() below goes through the
    // program's ending path.
    new ProgramClose(program, view.get());
    QWidget device;
    view->setDeviceWindow(&device);
    view->show();
    view->FormActivate();  // starts the loop's thread
    bool joined = false;
    // whileShown runs while the box is up, so the close and the join happen while the loop's
    // thread is still waiting on it.
    dialogs.whileShown = [&](const testing_support::FakeDialogs::Box& box) {
        EXPECT_EQ(box.text, "Motor Power not connected");
        view->close();  // as SIGTERM does, with the box on screen
        joined = CONTROL::CTRL_CLOSE(0);
    };
    CONTROL::GET_INIT = true;  // no motor power: the loop asks and waits
    // waitUntil returns once a box has been shown, and by then whileShown has run its close and
    // join.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !dialogs.shown().empty(); }));
    EXPECT_TRUE(joined) << "the loop's thread outlived the main window";
    EXPECT_EQ(dialogs.closeAllCalls(), 1);
    EXPECT_EQ(board.speeds(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
}

// When the program ends without a display, stopMountSide clears CONTR_RUNNING and joins the loop,
// even while a held key is moving the mount. The last frame sent is the stop frame.
TEST_F(MainView, TheEndWithoutADisplayStopsTheMovingMountAndJoinsTheLoop)
{
    testing_support::SimBoard board;
    testing_support::SimLink link{board};
    platform::UiBridge program;
    QWidget device;
    view->setDeviceWindow(&device);
    view->show();
    view->FormActivate();
    // Motion frames on the simulated board show that the loop's thread is sending before the stop
    // is tried.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !board.motionFrames().empty(); })) << "the loop runs";
    CONTROL::MANUAL.set({300, 0, 0, 0});  // a key held
    // A nonzero RA speed shows that the held key reached the board, so the stop has real motion to
    // end.
    ASSERT_TRUE(testing_support::waitUntil([&] { return board.speeds().first != 0; }));
    ProgramClose::stopMountSide(program);  // what the program does when exit() comes
    EXPECT_FALSE(CONTROL::CONTR_RUNNING);
    EXPECT_TRUE(CONTROL::CTRL_CLOSE(0)) << "the loop's thread was not joined";
    // The final frame must equal HAL::STOP_FRAME(), so the mount is left stopped and not at the
    // held speed.
    EXPECT_EQ(board.frames().back(), HAL::STOP_FRAME());
}

// After activation, each of the four help texts must be non-empty and, in the status label's font,
// no wider than the label's content area, so it shows without being cut.
TEST_F(MainView, EveryHoverTextOfTheShippedLanguageFitsTheStatusLine)
{
    activateOnly();
    const QFontMetrics metrics(view->L_Object->font());
    for (const std::string* text : {&view->INIT_MSG, &view->ALIGN_MSG, &view->GEAR_MSG, &view->SAVE_MSG}) {
        ASSERT_FALSE(text->empty());
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(*text)), view->L_Object->contentsRect().width())
            << *text;
    }
}

// Activation translates the captions. A missing language file is reported once over two
// activations, leaving the design captions and an empty INIT_MSG.
TEST_F(MainView, ActivationTranslatesAndReportsAMissingLanguageFileOnce)
{
    activateOnly();
    EXPECT_EQ(view->File2->title(), "File");
    EXPECT_EQ(view->L_power->text(), "Motor power");
    EXPECT_TRUE(dialogs.shown().empty());

    // The view is destroyed and the language cleared before rebuilding, so nothing from the first
    // load carries over.
    view.reset();
    LANGUAGE::CLEAR();
    system.program = home.path() + "orla_setup";  // no language file there
    makeView();
    activateOnly();
    // A second activation checks that the missing file gives only one box.
    activateOnly();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "language file not found");
    EXPECT_EQ(view->File2->title(), "File2") << "the design captions stay";
    EXPECT_EQ(view->INIT_MSG, "");
}

// The real loop on its own thread, sending to the simulated board.
TEST_F(MainView, FirstActivationStartsTheMountSideAndCloseEndsIt)
{
    testing_support::SimBoard board;
    testing_support::SimLink link{board};
    QWidget device;
    view->setDeviceWindow(&device);
    view->move(100, 50);
    // The first activation sets SETUP_DONE, INIT_DONE and CONTR_RUNNING, starts the loop and
    // places the device window without showing it.
    view->FormActivate();
    EXPECT_TRUE(view->SETUP_DONE);
    EXPECT_TRUE(CONTROL::INIT_DONE);
    EXPECT_TRUE(CONTROL::CONTR_RUNNING);
    EXPECT_EQ(view->Version->text(), "Version 1.4.0 by Loridan");
    // The expected x is 100 plus the main frame's width plus a 20 px gap, and the y stays 50.
    EXPECT_EQ(device.pos(), QPoint(100 + view->frameGeometry().width() + 20, 50));
    EXPECT_TRUE(device.isHidden()) << "placed, not shown";
    // Three motion frames show that the loop's thread is running against the simulated board.
    EXPECT_TRUE(testing_support::waitUntil([&] { return board.motionFrames().size() >= 3; }));

    // The device window is moved away before the second activation, so a repeat placement would be
    // seen.
    device.move(0, 0);
    view->FormActivate();
    EXPECT_EQ(device.pos(), QPoint(0, 0)) << "only the first activation places the device window";

    view->show();
    // Exit hides the window and stops the loop, and the last speeds sent are 0 on both axes.
    view->Exit1->trigger();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(CONTROL::CONTR_RUNNING);
    // Frames are counted right after Exit, so any frame the loop sent during the settle below
    // would show as a larger count.
    const auto frames = board.motionFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(board.speeds(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
    settle();
    EXPECT_EQ(board.motionFrames().size(), frames.size()) << "no frame after the close: the loop has ended";
}

// On a laptop's screen or a small one the device window stays wholly on the
// screen wherever the main window stands: 20 px right of it where that fits,
// else 20 px left of it, else moved no further than onto the screen.
TEST_F(MainView, DockedDeviceWindowStaysOnTheScreenOfTheMainWindow)
{
    // A 330×220 device window is placed beside the main window at each position mainPlaces gives.
    // It goes on the right where that fits, on the left where that fits, and otherwise only as far
    // as the screen's edge.
    QWidget device;
    device.resize(330, 220);
    view->setDeviceWindow(&device);
    view->show();
    settle();
    // mainPlaces gives a name, the screen area and the main window's position for each case,
    // worked out from the main window's width.
    for (const auto& [what, area, at] : main_view_testing::mainPlaces(view->frameGeometry().width())) {
        SCOPED_TRACE(testing::Message() << what << " at " << at.x());
        // The device window is hidden so each Hardware1 trigger shows and places it again at the
        // new position.
        device.hide();
        view->move(at);
        view->Hardware1->trigger();
        settle();
        const QRect frame = device.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "+" << frame.width();
        const QRect main = view->frameGeometry();
        // QRect::right() is left plus width minus one, hence the +1. The right place starts 20 px
        // past the main window's last pixel column.
        const QPoint right(main.right() + 1 + 20, main.top());
        // The left place puts the device window's right edge 20 px short of the main window's left
        // edge.
        const QPoint left(main.left() - 20 - frame.width(), main.top());
        if (area.contains(QRect(right, frame.size())))
            EXPECT_EQ(device.pos(), right) << "the place right of the main window fits";
        else if (area.contains(QRect(left, frame.size())))
            EXPECT_EQ(device.pos(), left) << "the place left of the main window fits";
        else
            EXPECT_EQ(frame.right(), area.right()) << "moved no further than onto the screen";
    }
    view->hide();
}

// Reset1 puts Cycle_Time back to 10 from 20. Hardware1 shows the device window 20 px to the right.
// About runs the injected box once. An OK from the language chooser translates the window again.
TEST_F(MainView, MenuCommandsOfTheParts)
{
    SET_PARAM("Cycle_Time", "20");
    view->Reset1->trigger();
    EXPECT_EQ(GET_PARAM("Cycle_Time"), "10");

    QWidget device;
    view->setDeviceWindow(&device);
    ASSERT_TRUE(view->Hardware1->isEnabled());
    view->move(30, 40);
    view->Hardware1->trigger();
    EXPECT_TRUE(device.isVisible());
    EXPECT_EQ(device.pos(), QPoint(30 + view->frameGeometry().width() + 20, 40));

    int about = 0;
    view->setAboutBox([&] { ++about; });
    ASSERT_TRUE(view->About1->isEnabled());
    view->About1->trigger();
    EXPECT_EQ(about, 1);

    view->SETUP_DONE = true;
    view->setLanguageChooser([] { return true; });
    // Changing the caption first makes the retranslation visible when "Init" comes back.
    view->B_Init->setText("changed");
    view->Language1->trigger();
    EXPECT_EQ(view->B_Init->text(), "Init") << "an OK from the chooser translates the window again";
}

// A slip on the menu must not reset the board: it asks, and only Yes resets.
TEST_F(MainView, MasterResetAsksFirstWithNoAsTheDefault)
{
    // The language texts are loaded so the confirmation text compares exactly. No runs first, then
    // Yes, each against the same simulated board.
    activateOnly();
    testing_support::SimBoard board;
    testing_support::SimLink link{board};
    // A pause callback that does nothing is installed for the resets and removed at the end by
    // passing nullptr.
    HAL::SET_PAUSE([](int) {});
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        dialogs.clear();
        dialogs.answer(yes);
        // The frame count is taken before each trigger, so No is seen sending nothing at all.
        const std::size_t before = board.frames().size();
        view->Reset2->trigger();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const auto box = dialogs.shown()[0];
        EXPECT_TRUE(box.question);
        EXPECT_EQ(box.text, "Are you sure you want to send the board a master reset?");
        EXPECT_EQ(box.defaultButton, platform::DefaultButton::No) << "Enter alone must not reset the board";
        EXPECT_EQ(board.masterResets(), yes ? 1 : 0);
        if (!yes) {
            EXPECT_EQ(board.frames().size(), before) << "No sends nothing";
        }
    }
    HAL::SET_PAUSE(nullptr);
}

// Help where nothing opens says why, naming the file where it was looked for.
TEST_F(MainView, HelpSaysWhereItLookedWhenItOpensNothing)
{
    // The temporary folder becomes the working directory. WorkingFolder's destructor restores the
    // previous one, even when an ASSERT ends the test early.
    const testing_support::TempDir folder;
    struct WorkingFolder {
        const QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } working;
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.path())));
    const std::string path = folder.path() + "Tarnel2_Help.chm";
    const std::string missing = "The help file Tarnel2_Help.chm was not found: it was looked for as " + path + ".";
    // The cases build on each other. The folder made in the second case is removed in the third,
    // which writes the file, and the fourth relies on that file still being there.
    const struct Case {
        const char* what;
        std::function<void()> arrange;
        bool viewer;
        std::string box;  // empty: the file opens, no box
    } cases[] = {
        {"no help file", [] {}, true, missing},
        {"a folder of that name", [] { QDir().mkdir("Tarnel2_Help.chm"); }, true, missing},
        {"no program for it",
         [&] {
             QDir().rmdir("Tarnel2_Help.chm");
             folder.write("Tarnel2_Help.chm", "help");
         },
         false, "No program on this desktop opens the help file " + path + "."},
        {"a program for it", [] {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        dialogs.clear();
        desktop.opened.clear();
        desktop.accepts = c.viewer;
        view->Help2->trigger();
        const auto shown = dialogs.shown();
        // Only a missing file or a folder of that name opens nothing. In the no-program case the
        // desktop is asked and refuses, so one attempt is recorded along with its box.
        EXPECT_EQ(desktop.opened.size(), c.box == missing ? 0u : 1u);
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(desktop.opened, std::vector<std::string>{path});
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FALSE(shown[0].question);
            EXPECT_EQ(shown[0].text, c.box);
        }
    }
}

TEST_F(MainView, TheParameterEditorStartsTheLoopUnlessCancelled)
{
    testing_support::SimBoard board;
    testing_support::SimLink link{board};
    view->SETUP_DONE = true;  // the loop may only start from the editor here
    bool ok = false;
    // The injected editor returns ok, so the first trigger acts as Cancel and the second as OK.
    view->setParameterEditor([&] { return ok; });
    view->Parameters1->trigger();
    // A cancelled editor leaves INIT_DONE false, so the loop has not started.
    EXPECT_FALSE(CONTROL::INIT_DONE);
    ok = true;
    view->Parameters1->trigger();
    EXPECT_TRUE(CONTROL::INIT_DONE);
    // After OK, motion frames reach the simulated board, showing that the loop really started.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !board.motionFrames().empty(); }));
}

// FormResize keeps Version 2 px above the bottom: at a height of 520 its y is 520 minus its height
// minus 2. B_Init keeps its geometry because no scaling is declared.
TEST_F(MainView, ResizeKeepsTheVersionAtTheBottomAndScalesNothing)
{
    const QRect init = view->B_Init->geometry();
    view->resize(700, 520);
    view->FormResize();
    EXPECT_EQ(view->Version->y(), 520 - (view->Version->height() + 2));
    EXPECT_EQ(view->B_Init->geometry(), init) << "Window_Scale is not declared";
    EXPECT_FALSE(winsize::WIN_SCALE);
}

TEST_F(MainView, CompShowsThePadAndTheGraph)
{
    QWidget pad, graph;
    view->Button1->click();  // nothing to show yet
    view->setManualPad(&pad);
    // The pad and the graph are set only after the first click, so the second click has both to
    // show.
    view->setGraphWindow(&graph);
    view->Button1->click();
    EXPECT_TRUE(pad.isVisible());
    EXPECT_TRUE(graph.isVisible());
}

// Without TCP_Show the lamps stay hidden even for 1. Once it is declared as Yes, 1 shows both
// lamps and 0 hides the on-lamp again.
TEST_F(MainView, TcpMessageDrivesThePowerLampsOnlyWhenAsked)
{
    view->ONCHANGETCP(1);
    EXPECT_TRUE(view->conn_led_off->isHidden()) << "TCP_Show is not declared";
    PARAM_ADD("TCP_Show", "Yes", "-test", "Yes;No", "");
    view->ONCHANGETCP(1);
    EXPECT_FALSE(view->conn_led_off->isHidden());
    EXPECT_FALSE(view->conn_led_on->isHidden());
    view->ONCHANGETCP(0);
    EXPECT_TRUE(view->conn_led_on->isHidden());
}

// Saves what the operator sees when ORLA_SCREENSHOTS names a folder.
TEST_F(MainView, Screenshots)
{
    const char* folder = std::getenv("ORLA_SCREENSHOTS");
    if (!folder || !*folder)
        GTEST_SKIP() << "ORLA_SCREENSHOTS is not set";
    QDir().mkpath(folder);
    // Gears, direction flags, power and a configured board are set so the picture shows a
    // filled-in window.
    CONTROL::HW_RA_GEAR = 1572864;
    CONTROL::HW_DE_GEAR = 1048576;
    CONTROL::RA_MOT_CCW = true;
    CONTROL::DE_ENC_CCW = true;
    CONTROL::RA_MOT_ENC_CR = CONTROL::DE_MOT_ENC_CR = true;
    CONTROL::POWER_ON = true;
    CONTROL::DIR_INIT_DONE = true;
    view->SETUP_DONE = true;
    view->show();
    view->FormActivate();
    // The version caption is set explicitly, so the picture shows a fixed caption.
    view->Version->setText("Version 1.4.0 by Loridan");
    view->ONDEMO(0);
    view->FILLCONFIG();
    // Nonzero RA and DE positions give the picture values in both position fields.
    view->ONCHANGERA(1234567);
    view->ONCHANGEDE(-456789);
    view->siderialTimer();
    settle();
    EXPECT_TRUE(view->grab().save(QString::fromLocal8Bit(folder) + "/Main_View.png"));

    // form1 is saved as a second picture and hidden again afterwards.
    form1.show();
    settle();
    EXPECT_TRUE(form1.grab().save(QString::fromLocal8Bit(folder) + "/Form1.png"));
    form1.hide();
}

}  // namespace
