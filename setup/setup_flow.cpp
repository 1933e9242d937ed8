/*
 * Carries the setup wizard's steps out on the board's shared CONTROL and HAL flags and its
 * parameters. The request functions only set flags and counters; they wait for nothing.
 * boardConfig reads back what the board holds, and planGear with startStep picks the wizard's
 * first step. The take functions consume a finished wizard's result once, and the gear texts are
 * parsed and corrected here.
 */
#include "setup/setup_flow.h"

#include "board/control.h"
#include "board/frames.h"
#include "core/names.h"
#include "core/params.h"
#include "core/rounding.h"
#include "core/text.h"
#include "platform/every_wake.h"

#include <cmath>

namespace setup_flow {
namespace {

using setup::SetupWizardLink;

std::optional<std::int32_t> boardGear(std::string_view text)
{
    // A number beyond 32 bits is refused, not cut to its low bits.
    const std::optional<std::int32_t> v = param_text::toInt32(text);
    // Zero and negatives are refused too: "0" and "-5" both give nothing.
    if (!v || *v < 1)
        return std::nullopt;
    return v;
}

std::optional<std::string> correctedText(std::int32_t gear, double factor)
{
    // No text when correctedGear gives no number.
    if (const std::optional<std::int64_t> g = correctedGear(gear, factor))
        return text::decimal(*g);
    return std::nullopt;
}

}  // namespace

BoardConfig boardConfig()
{
    BoardConfig c;
    c.raGear = text::decimal(CONTROL::HW_RA_GEAR.load());
    c.deGear = text::decimal(CONTROL::HW_DE_GEAR.load());
    c.raMotCcw = CONTROL::RA_MOT_CCW.load();
    c.raEncCcw = CONTROL::RA_ENC_CCW.load();
    c.deMotCcw = CONTROL::DE_MOT_CCW.load();
    c.deEncCcw = CONTROL::DE_ENC_CCW.load();
    c.raMotEncCr = CONTROL::RA_MOT_ENC_CR.load();
    c.deMotEncCr = CONTROL::DE_MOT_ENC_CR.load();
    return c;
}

void requestBoardSetup()
{
    // A set-up command goes out together with a power request.
    CONTROL::SETUP_COMMAND = CONTROL::INIT_CMD;
    CONTROL::GET_POWER = true;
}

void requestAlignment()
{
    SET_PARAM(param::Setup_align, true);
    CONTROL::GET_INIT = true;
    CONTROL::STATE = SetupWizardLink::StepGears;
}

void repeatSetupQuery()
{
    // Counter and received flag both go back to zero, so the query runs as from its start.
    CONTROL::GET_INIT_COUNT = 0;
    CONTROL::GET_INIT = true;
    HAL::HW_CONFIG_RECEIVED = 0;
}

void requestClockSync() { CONTROL::SET_TIME_SYNC = true; }

void requestEncoderValues()
{
    CONTROL::GET_INIT_COUNT = 0;
    HAL::HW_CONFIG_RECEIVED = 0;
    CONTROL::SET_ENC_VAL = true;
}

GearPlan planGear()
{
    GearPlan p;
    p.askPulses = !CONTROL::DIR_INIT_DONE.load();
    // The direction part runs also when an alignment was asked for (requestAlignment sets
    // Setup_align).
    p.directionPart = p.askPulses || GET_BPARAM(param::Setup_align);
    return p;
}

std::int32_t startStep(const GearPlan& plan, std::int32_t current)
{
    if (plan.directionPart) {
        // Done is cleared and the alignment request is consumed, so a run that starts over asks
        // again.
        SET_PARAM(param::Setup_done, false);
        SET_PARAM(param::Setup_align, false);
        return SetupWizardLink::StepDirections;
    }
    // Setup_done is not a declared parameter, so this reads false.
    return GET_BPARAM(param::Setup_done) ? SetupWizardLink::StepFinished : current;
}

EVERY_WAKE std::optional<FinishedRun> takeFinishedRun(SetupWizardLink& wizard)
{
    // Only a finished step with an OK result counts.
    if (wizard.step() != SetupWizardLink::StepFinished || wizard.modalResult() != SetupWizardLink::ResultOk)
        return std::nullopt;
    // Result and step are reset, so a later wake's call returns nothing: each run is taken once.
    wizard.setModalResult(SetupWizardLink::NoResult);
    wizard.setStep(SetupWizardLink::StepIdle);
    SET_PARAM(param::Setup_done, true);

    FinishedRun run;
    run.raMotCcw = CONTROL::RA_MOT_CCW.load();
    run.raEncCcw = CONTROL::RA_ENC_CCW.load();
    run.deMotCcw = CONTROL::DE_MOT_CCW.load();
    run.deEncCcw = CONTROL::DE_ENC_CCW.load();
    if (CONTROL::ABS_ENC.load()) {
        // Absolute encoders measure no half turns; there is no gear to correct.
        run.raGear = run.deGear = kAbsEnc;
    } else {
        run.raGear = correctedText(CONTROL::HW_RA_GEAR.load(), wizard.raFactor());
        run.deGear = correctedText(CONTROL::HW_DE_GEAR.load(), wizard.deFactor());
        // Only corrected incremental gears may be saved.
        run.saveAllowed = true;
    }
    return run;
}

EVERY_WAKE std::optional<std::string> takeUnwrittenRun(SetupWizardLink& wizard)
{
    if (wizard.step() != SetupWizardLink::StepFinished || wizard.modalResult() != SetupWizardLink::ResultNotWritten)
        return std::nullopt;
    // The step stays finished; only the result is cleared, so the notice is given once.
    wizard.setModalResult(SetupWizardLink::NoResult);
    return std::string(kSetUpNotWritten);
}

std::optional<std::int64_t> correctedGear(std::int32_t gear, double factor)
{
    // The sign only tells which way the axis was turned.
    return num::roundHalfEven<std::int64_t>(std::fabs(static_cast<double>(gear) * factor));
}

std::variant<GearValues, std::string> parseGearTexts(std::string_view ra, std::string_view de)
{
    const std::optional<std::int32_t> r = boardGear(ra);
    const std::optional<std::int32_t> d = boardGear(de);
    if (r && d)
        return GearValues{*r, *d};
    const char* which = !r && !d ? "The RA and Dec gears must be whole numbers"
                        : !r     ? "The RA gear must be a whole number"
                                 : "The Dec gear must be a whole number";
    // The upper bound is the largest 32-bit value, as toInt32 accepts.
    return std::string(which) + " from 1 to 2147483647. Nothing was written to the board.";
}

}  // namespace setup_flow
