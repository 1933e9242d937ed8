// The main window's set-up flow, driven through its handlers without a
// board: the configuration display, the requests of Init and Align, where
// Gear opens the wizard, the 10 ms timer and the checks of Save.

#include "board/frames.h"
#include "core/params.h"
#include "tests/ui/main_view_stand.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using MainViewSetup = main_view_testing::MainViewTest;
using setup::SetupWizardLink;

// The three flags set true should check exactly their three boxes. The other three CONTROL
// direction flags are left unset here, so their boxes stay unchecked.
TEST_F(MainViewSetup, ConfigurationMessageShowsTheBoardStateOnly)
{
    // A negative RA gear and a DE gear of 1048576 show that each gear field holds the integer as
    // written, with its sign and without any scaling.
    CONTROL::HW_RA_GEAR = -5;
    CONTROL::HW_DE_GEAR = 1048576;
    CONTROL::RA_MOT_CCW = CONTROL::DE_ENC_CCW = CONTROL::DE_MOT_ENC_CR = true;
    // ONDEMO(0) writes the board-detected status first. The check below then shows that the
    // configuration message leaves the status line as it was.
    view->ONDEMO(0);
    // SIGNAL queues the message instead of calling the handler. settle() must therefore run before
    // any check, so that the handler has filled the fields.
    SIGNAL("Main_view", WM_CAL_MESSAGE, std::int64_t{0});
    settle();
    EXPECT_EQ(view->edt_RA_gear->text(), "-5");
    EXPECT_EQ(view->edt_DE_gear->text(), "1048576");
    const std::pair<QCheckBox*, bool> flags[] = {
        {view->chk_ra_mot_ccw, true},  {view->chk_ra_enc_ccw, false}, {view->chk_de_mot_ccw, false},
        {view->chk_de_enc_ccw, true},  {view->chk_ra_mot_enc_cr, false}, {view->chk_de_mot_enc_cr, true},
    };
    for (const auto& [box, on] : flags)
        EXPECT_EQ(box->isChecked(), on) << box->objectName().toStdString();
    EXPECT_EQ(status(), "Tarnel2 detected");
    // Showing the configuration only fills the display: the wizard stays idle and no stop request
    // goes to the control side.
    EXPECT_EQ(wizard.step(), SetupWizardLink::StepIdle);
    EXPECT_EQ(control.count(WM_STOP_MESSAGE), 0u);
}

// ONCALIBRATE chooses its action from the low 32 bits of its 64-bit parameter. 1<<32 has a low
// half of 0 and shows the configuration, 9 asks for the clock sync, and (3<<32)|4 has a low half
// of 4 and runs Gear.
TEST_F(MainViewSetup, CalibrationMessageDispatchesOnItsLow32Bits)
{
    CONTROL::HW_RA_GEAR = 7;
    view->ONCALIBRATE(std::int64_t{1} << 32);  // low half 0: the configuration
    EXPECT_EQ(view->edt_RA_gear->text(), "7");
    EXPECT_FALSE(CONTROL::SET_TIME_SYNC);
    view->ONCALIBRATE(9);
    EXPECT_TRUE(CONTROL::SET_TIME_SYNC) << "any other value asks for the clock sync";
    // DIR_INIT_DONE is set so that Gear gets past its board check and sends its WM_STOP_MESSAGE.
    // One counted stop message is how the test sees that code 4 reached Gear.
    CONTROL::DIR_INIT_DONE = true;
    view->ONCALIBRATE((std::int64_t{3} << 32) | 4);
    settle();
    EXPECT_EQ(control.count(WM_STOP_MESSAGE), 1u) << "4 runs the Gear command";
}

// Init holds the keyboard focus when the window opens, so Return alone starts the set-up the same
// way a click does.
TEST_F(MainViewSetup, InitHasTheFocusAtTheStartAndEnterBeginsTheSetUp)
{
    EXPECT_EQ(view->focusWidget(), view->B_Init);
    QTest::keyClick(view->B_Init, Qt::Key_Return);
    EXPECT_EQ(status(), "Detect board setup");
    // INIT_CMD in SETUP_COMMAND is the request the control side acts on. The status text is what
    // the operator sees meanwhile.
    EXPECT_EQ(CONTROL::SETUP_COMMAND, CONTROL::INIT_CMD);
    // A gear field the operator clicks into takes the focus, caret and all.
    EXPECT_EQ(view->edt_RA_gear->focusPolicy(), Qt::StrongFocus);
}

// Init and the Calibrate3 menu item raise the same pair of requests. Calibrate2, the Align item,
// stores Setup_align, asks for init and sets STATE to 5. B_GearClick asks for init again after
// zeroing its counters.
TEST_F(MainViewSetup, InitAndAlignRaiseTheirRequests)
{
    view->B_Init->click();
    EXPECT_EQ(status(), "Detect board setup");
    EXPECT_EQ(CONTROL::SETUP_COMMAND, CONTROL::INIT_CMD);
    EXPECT_TRUE(CONTROL::GET_POWER);

    // Both requests are cleared first, so the menu item is seen raising them itself and not merely
    // leaving Init's values in place.
    CONTROL::SETUP_COMMAND = 0;
    CONTROL::GET_POWER = false;
    view->Calibrate3->trigger();
    EXPECT_EQ(CONTROL::SETUP_COMMAND, CONTROL::INIT_CMD);
    EXPECT_TRUE(CONTROL::GET_POWER);

    view->Calibrate2->trigger();
    EXPECT_EQ(GET_PARAM("Setup_align"), "Yes");
    EXPECT_TRUE(CONTROL::GET_INIT);
    EXPECT_EQ(CONTROL::STATE, 5);

    // A count of 40 and a nonzero HW_CONFIG_RECEIVED make it visible that B_GearClick sets both
    // back to 0 before it asks for init.
    CONTROL::GET_INIT = false;
    CONTROL::GET_INIT_COUNT = 40;
    HAL::HW_CONFIG_RECEIVED = 0xC2;
    view->B_GearClick();
    EXPECT_TRUE(CONTROL::GET_INIT);
    EXPECT_EQ(CONTROL::GET_INIT_COUNT, 0);
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0u);
}

// Each row sets the board state and then checks where Gear opens the wizard. A board without
// direction set-up asks for the pulses and opens at step 1. After an Align it opens at step 1
// without asking. STATE 5 or 1 opens at that step. STATE 10 shows the configuration-done text and
// keeps the wizard hidden.
TEST_F(MainViewSetup, GearOpensTheWizardWhereTheBoardStateAsks)
{
    struct Case {
        bool dirInitDone, align;
        std::int32_t state;
        bool absEnc;
        bool asked;  // the encoder pulses dialog came first
        std::int32_t step;
        const char* status;  // "" is the empty alignment help: no language file read here
        // This is the text both gear fields are expected to hold afterwards. Absolute encoders put
        // the words "Abs enc" in place of the number.
        const char* gears;
    };
    const Case cases[] = {
        {false, false, 10, false, true, 1, "", "100"},
        {true, true, 10, true, false, 1, "", "100"},
        {true, false, 5, false, false, 5, "before", "100"},
        {true, false, 1, false, false, 1, "before", "100"},
        {true, false, 10, false, false, 10, "Configuration done", "100"},
        {true, false, 10, true, false, 10, "Configuration done", "Abs enc"},
    };
    // ALIGN_MSG is emptied so that the help text written on a step-1 opening compares equal to the
    // empty status of the first two rows.
    view->ALIGN_MSG.clear();
    // Placing the main window at 200,80 gives a known base for the position the wizard is checked
    // against at the end.
    view->move(200, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirInitDone << c.align << " " << c.state << c.absEnc);
        // Every row begins from the same point: the wizard hidden at the origin and idle, no
        // messages recorded, Align disabled, and the status set to "before" so that an untouched
        // status can be recognised.
        wizard.window_.hide();
        wizard.window_.move(0, 0);
        wizard.setStep(SetupWizardLink::StepIdle);
        control.received.clear();
        view->L_Object->setText("before");
        view->B_Align->setEnabled(false);
        CONTROL::SET_ENC_VAL = false;
        CONTROL::DIR_INIT_DONE = c.dirInitDone;
        CONTROL::ABS_ENC = c.absEnc;
        CONTROL::STATE = c.state;
        CONTROL::HW_RA_GEAR = CONTROL::HW_DE_GEAR = 100;
        SET_PARAM("Setup_align", c.align);
        // When the encoder pulses dialog appears, this callback presses its Start button so the
        // flow can go on. pulsesAsked then records whether the dialog came at all.
        whenPulsesAsked([](TForm1& f) { f.B_Start->click(); });

        view->Calibrate4Click();
        settle();

        // Every row sends exactly one WM_STOP_MESSAGE, with parameter 0, whichever way it then
        // goes.
        EXPECT_EQ(control.params(WM_STOP_MESSAGE), std::vector<std::int64_t>{0});
        EXPECT_EQ(pulsesAsked, c.asked);
        EXPECT_EQ(CONTROL::SET_ENC_VAL, c.asked);
        EXPECT_EQ(wizard.step(), c.step);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(view->edt_RA_gear->text(), c.gears);
        EXPECT_EQ(view->edt_DE_gear->text(), c.gears);
        // Gear uses up the stored Setup_align: it reads false after every row, including the
        // second row, which set it to true.
        EXPECT_FALSE(GET_BPARAM("Setup_align"));
        // Only rows that stop below StepFinished should leave the wizard on screen.
        const bool shown = c.step < SetupWizardLink::StepFinished;
        EXPECT_EQ(wizard.window_.isVisible(), shown);
        // Align is enabled only on a step-1 opening that writes the empty help text, which means
        // the first two rows. Row four also opens at step 1 but keeps "before", so Align stays
        // disabled there.
        EXPECT_EQ(view->B_Align->isEnabled(), c.step == 1 && c.status[0] == '\0');
        if (shown) {
            // The expected x is 200 plus the width of the main window's frame, so the wizard's
            // left edge meets the main window's right edge. The y stays 80.
            EXPECT_EQ(wizard.window_.pos(), QPoint(200 + view->frameGeometry().width(), 80))
                << "right beside the main window";
        }
    }
}

// Init, Align and Gear pressed while a run is in progress end it as Cancel
// does before their own steps; a run not in progress is left alone.
TEST_F(MainViewSetup, InitAlignAndGearEndARunInProgressFirst)
{
    // Each entry pairs a press with a check that the command then went on to its own steps. That
    // way, ending a run first is shown not to stop the command itself.
    struct Press {
        const char* what;
        std::function<void()> press;
        std::function<bool()> wentOn;  // the command's own steps were taken
    };
    const Press presses[] = {
        {"Init", [&] { view->B_Init->click(); }, [] { return CONTROL::SETUP_COMMAND == CONTROL::INIT_CMD; }},
        {"Align", [&] { view->Calibrate2->trigger(); }, [] { return CONTROL::GET_INIT.load(); }},
        {"Gear", [&] { view->Calibrate4Click(); }, [&] { return wizard.step() == SetupWizardLink::StepGears; }},
    };
    // With DIR_INIT_DONE true and STATE at StepGears, Gear opens the wizard at the gear step
    // instead of asking for pulses, which is what its check expects.
    CONTROL::DIR_INIT_DONE = true;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        // The loop runs both with and without a run, so cancelled must count 1 only when a run was
        // in progress.
        for (const bool inProgress : {true, false}) {
            CONTROL::SETUP_COMMAND = 0;
            CONTROL::GET_INIT = false;
            CONTROL::STATE = SetupWizardLink::StepGears;
            SET_PARAM("Setup_align", false);
            wizard.cancelled = 0;
            // begin(3) starts a run at step 3, standing in for a set-up the operator left half
            // done.
            if (inProgress)
                wizard.begin(3);
            else
                wizard.setStep(SetupWizardLink::StepIdle);
            p.press();
            settle();
            EXPECT_EQ(wizard.cancelled, inProgress ? 1 : 0);
            // Either way no run is left in progress after the press.
            EXPECT_FALSE(wizard.runInProgress());
            EXPECT_TRUE(p.wentOn());
        }
    }
}

// Gear after a set-up, as an operator meets it: after an Align it opens the
// set-up at its gear part however the set-up the Align began ended, and while
// it runs; without an Align it goes by the board's configuration as last read.
TEST_F(MainViewSetup, GearOpensTheGearPartAfterAnAlignWhateverBecameOfItsSetUp)
{
    // A finished run is applied only by a timer tick, so this end step calls finish and then ticks
    // once, as the timer would.
    const auto finish = [&] {
        wizard.finish(1.0, 1.0);
        view->siderialTimer();
    };
    const struct Case {
        const char* what;
        bool align;                 // else Init
        bool boardDone;             // the board's direction set-up, as Init reads it
        std::function<void()> end;  // what became of the set-up the command began
        std::int32_t step;          // where Gear then opens it
    } cases[] = {
        {"Align, then Cancel (or the window closed)", true, true, [&] { wizard.cancelRun(); },
         SetupWizardLink::StepGears},
        {"Align, then the set-up finished", true, true, finish, SetupWizardLink::StepGears},
        {"Align, its set-up still running", true, true, [] {}, SetupWizardLink::StepGears},
        {"Init on a board set up", false, true, [] {}, SetupWizardLink::StepFinished},
        {"Init after a master reset, then the set-up finished", false, false, finish,
         SetupWizardLink::StepDirections},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts as the program does on a configured board: STATE at StepFinished,
        // Setup_align false, and the wizard idle and hidden.
        CONTROL::STATE = SetupWizardLink::StepFinished;  // as at the start
        CONTROL::DIR_INIT_DONE = true;
        SET_PARAM("Setup_align", false);
        wizard.setStep(SetupWizardLink::StepIdle);
        wizard.window_.hide();
        // With DIR_INIT_DONE true, this tick enables Align and Gear, so the click below on B_Align
        // can take effect.
        view->siderialTimer();  // Align and Gear enabled
        if (c.align)
            view->B_Align->click();
        else
            view->B_Init->click();
        // boardDone is applied after the click and before the board's answer, so the answer reads
        // the board state this case describes.
        CONTROL::DIR_INIT_DONE = c.boardDone;
        whenPulsesAsked([](TForm1& f) { f.B_Start->click(); });
        view->ONCALIBRATE(4);  // the board's answer to the set-up query
        settle();
        // A run starts after any Align, and after Init only on a board without direction set-up,
        // as in the last case. Init on a configured board stays at StepFinished.
        const bool ran = c.align || !c.boardDone;
        ASSERT_EQ(wizard.step(), ran ? SetupWizardLink::StepDirections : SetupWizardLink::StepFinished);
        // begin at StepDirections makes the run live, so the case's end step cancels, finishes or
        // keeps running a real run.
        if (ran)
            wizard.begin(SetupWizardLink::StepDirections);
        c.end();
        // This tick applies a finished run before Gear is checked and pressed, as the timer would
        // between the operator's clicks.
        view->siderialTimer();
        ASSERT_TRUE(view->B_Gear->isEnabled());
        view->L_Object->setText("before");
        whenPulsesAsked([](TForm1& f) { f.B_Start->click(); });
        view->B_Gear->click();
        settle();
        EXPECT_FALSE(wizard.runInProgress());
        EXPECT_EQ(wizard.step(), c.step);
        // Only the board left unconfigured by a master reset asks for the encoder pulses again
        // when Gear is pressed.
        EXPECT_EQ(pulsesAsked, !c.boardDone) << "the pulses asked again";
        EXPECT_EQ(wizard.window_.isVisible(), c.step < SetupWizardLink::StepFinished);
        // The configuration-done text is checked only where Gear keeps the wizard hidden. The
        // other cases open it at the gear step.
        if (c.step == SetupWizardLink::StepFinished) {
            EXPECT_EQ(status(), "Configuration done");
        }
    }
}

// Rejecting the pulses dialog, as its title-bar close does, goes on just as Start does: the
// encoder request is set, the init count and config byte are zeroed, and the wizard shows at
// StepDirections.
TEST_F(MainViewSetup, PulsesDialogClosedByItsTitleBarGoesOnAlike)
{
    CONTROL::GET_INIT_COUNT = 30;
    HAL::HW_CONFIG_RECEIVED = 0x92;
    whenPulsesAsked([](TForm1& f) { f.reject(); });
    view->Calibrate4Click();
    EXPECT_TRUE(pulsesAsked);
    EXPECT_TRUE(CONTROL::SET_ENC_VAL);
    EXPECT_EQ(CONTROL::GET_INIT_COUNT, 0);
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0u);
    EXPECT_EQ(wizard.step(), SetupWizardLink::StepDirections);
    EXPECT_TRUE(wizard.window_.isVisible());
}

// With no wizard set, Gear returns before any of its effects: no stop message is sent, the status
// is unchanged and no encoder request is made.
TEST_F(MainViewSetup, GearBeforeTheWizardExistsDoesNothing)
{
    view->setWizard(nullptr);
    view->L_Object->setText("before");
    view->Calibrate4Click();
    settle();
    EXPECT_EQ(control.count(WM_STOP_MESSAGE), 0u);
    EXPECT_EQ(status(), "before");
    EXPECT_FALSE(CONTROL::SET_ENC_VAL);
}

// Each tick shows the power and absolute-encoder lamps from POWER_ON and ABS_ENC. It enables Align
// once DIR_INIT_DONE is true, and enables Gear only on a configured board without absolute
// encoders, as in the third row.
TEST_F(MainViewSetup, TimerFollowsPowerEncodersAndTheBoardsSetUp)
{
    struct Case {
        bool power, abs, dirInitDone;
    };
    // Row order matters. Align starts disabled in the first row and nothing disables it
    // afterwards, so a row with DIR_INIT_DONE false placed after a true one would fail.
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        CONTROL::POWER_ON = c.power;
        CONTROL::ABS_ENC = c.abs;
        CONTROL::DIR_INIT_DONE = c.dirInitDone;
        // Gear is disabled before each tick, so its state afterwards comes from that tick alone.
        view->B_Gear->setEnabled(false);
        view->siderialTimer();
        EXPECT_EQ(view->conn_led_on->isHidden(), !c.power);
        EXPECT_EQ(view->abs_led_on->isHidden(), !c.abs);
        EXPECT_FALSE(view->conn_led_off->isHidden()) << "the off lamp stays under the on lamp";
        EXPECT_EQ(view->B_Align->isEnabled(), c.dirInitDone) << "nothing here disables Align again";
        EXPECT_EQ(view->B_Gear->isEnabled(), c.dirInitDone && !c.abs);
    }
}

// A cancelled run leaves the fields and boxes alone. A finished run is applied on the next tick,
// once: gear fields, direction boxes taken from the CONTROL flags, the status "Setup done", Save
// enabled and the wizard back to idle.
TEST_F(MainViewSetup, TimerCompletesAFinishedRunOnce)
{
    CONTROL::HW_RA_GEAR = 3;
    CONTROL::HW_DE_GEAR = 5;
    CONTROL::RA_ENC_CCW = CONTROL::DE_MOT_CCW = true;
    // The field is set to 3, matching HW_RA_GEAR, so an unchanged field after the cancelled run
    // reads "3".
    view->edt_RA_gear->setText("3");
    wizard.cancel();
    view->siderialTimer();
    EXPECT_EQ(view->edt_RA_gear->text(), "3") << "a cancelled run changes nothing";
    EXPECT_FALSE(view->B_save->isEnabled());
    // The box stays unchecked although RA_ENC_CCW is true, which shows that a cancelled run does
    // not copy the direction flags either.
    EXPECT_FALSE(view->chk_ra_enc_ccw->isChecked());

    wizard.finish(1.5, 1.5);
    view->siderialTimer();
    EXPECT_EQ(view->edt_RA_gear->text(), "4");
    EXPECT_EQ(view->edt_DE_gear->text(), "8");
    EXPECT_TRUE(view->chk_ra_enc_ccw->isChecked());
    EXPECT_TRUE(view->chk_de_mot_ccw->isChecked());
    EXPECT_FALSE(view->chk_ra_mot_ccw->isChecked());
    EXPECT_EQ(status(), "Setup done");
    EXPECT_TRUE(view->B_save->isEnabled());
    EXPECT_EQ(wizard.step(), SetupWizardLink::StepIdle);

    // A second tick leaves the text the test wrote, so the finished run is not applied a second
    // time.
    view->L_Object->setText("later");
    view->siderialTimer();
    EXPECT_EQ(status(), "later");
}

// Each wrong pair has at least one text outside 1 to 2147483647: an empty text, 0, a non-number,
// or 2147483648, one past the largest 32-bit int. Save refuses with a single plain message before
// any confirmation, and the board gears 11 and 22 stay as they were.
TEST_F(MainViewSetup, SaveChecksBothGearTextsBeforeChangingAnything)
{
    CONTROL::HW_RA_GEAR = 11;
    CONTROL::HW_DE_GEAR = 22;
    const std::pair<const char*, const char*> wrong[] = {{"", "100"}, {"100", "0"}, {"Abs enc", "Abs enc"},
                                                         {"100", "2147483648"}};
    for (const auto& [ra, de] : wrong) {
        dialogs.clear();
        view->edt_RA_gear->setText(ra);
        view->edt_DE_gear->setText(de);
        view->B_saveClick();
        // The refusal is one box even when both texts are wrong, as with the "Abs enc" pair.
        ASSERT_EQ(dialogs.shown().size(), 1u) << ra << " " << de;
        EXPECT_FALSE(dialogs.shown()[0].question) << "refused before the confirmation";
        EXPECT_NE(dialogs.shown()[0].text.find("1 to 2147483647"), std::string::npos);
        EXPECT_EQ(CONTROL::HW_RA_GEAR, 11);
        EXPECT_EQ(CONTROL::HW_DE_GEAR, 22);
    }
    // A valid pair answered No reaches the confirmation question, and the gears are still not
    // written.
    dialogs.clear();
    dialogs.answer(false);
    view->edt_RA_gear->setText("1572864");
    view->edt_DE_gear->setText("524288");
    view->B_saveClick();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].question);
    EXPECT_EQ(CONTROL::HW_RA_GEAR, 11) << "No leaves the board's gears held";
    EXPECT_EQ(CONTROL::HW_DE_GEAR, 22);
}

}  // namespace
