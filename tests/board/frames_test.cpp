/*
 * Checks the board's eight-byte frames in both directions: each HAL send call must put exact bytes
 * on a recording link, and HAL::DECODE must fill the HAL board values from frames written as
 * spaced hex text. SetUp installs the recording link and a pause hook that logs durations instead
 * of sleeping. TearDown removes both and clears the parameters, so each test starts with an empty
 * log. The gate tests depend on the link being asked on every write: a dropped frame never reaches
 * the log, while the HAL state it carries is still updated.
 */
#include "board/frames.h"
#include "board/hal.h"
#include "core/params.h"
#include "core/system_init.h"
#include "tests/support/fresh_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using HAL::Frame;

// Renders a frame as upper-case hex pairs joined by single spaces, the form the expected strings
// use; byte 0xA5 gives "A5" from its high nibble 0xA and its low nibble 5.
std::string hex(const Frame& f)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : f) {
        if (!s.empty())
            s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

Frame parse(const std::string& text)
{
    Frame f{};
    // Reads the pairs at offsets 0, 3, ..., 21, so the text must hold all eight pairs in the hex()
    // layout; std::stoi throws on a pair that is not hex.
    for (std::size_t i = 0; i < 8; ++i)
        f[i] = static_cast<std::uint8_t>(std::stoi(text.substr(i * 3, 2), nullptr, 16));
    return f;
}

struct RecordingLink final : HAL::Link {
    bool connected = true;
    std::vector<std::string> sent;
    HAL::Written write(const Frame& f, HAL::Connection builtFor) override
    {
        // A frame built for another connection, or sent while disconnected, is reported as Dropped
        // and kept out of the log; GatesDropSilently relies on both paths.
        if (!belongs(builtFor, connection()) || !connected)
            return HAL::Written::Dropped;
        sent.push_back(hex(f));
        return HAL::Written::WentOut;
    }
};

class BoardFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::freshBoardRun();
        HAL::SET_LINK(&link);
        HAL::SET_PAUSE([](int ms) { pauses.push_back(ms); });
        pauses.clear();
    }
    void TearDown() override
    {
        HAL::SET_LINK(nullptr);
        HAL::SET_PAUSE(nullptr);
        PARAM_CLEAR();
    }
    void decode(const std::string& text)
    {
        const Frame f = parse(text);
        HAL::DECODE(f.data(), f.size());
    }

    RecordingLink link;
    // Static so that the capture-free lambda given to SET_PAUSE can append to it; SetUp empties it
    // because it outlives each test.
    static inline std::vector<int> pauses;
};

TEST_F(BoardFrames, EveryOutgoingFrameByteForByte)
{
    // The first expected frame shows 10000 as 27 10 and -10000 as D8 F0, big-endian 16-bit two's
    // complement, followed by the low byte of 0x1A5.
    HAL::SEND_CTRL(10000, -10000, 0x1A5);
    HAL::SEND_CTRL(0, 0, 0x07);
    HAL::SEND_CTRL(-1, 1, 0);
    HAL::SEND_WD();
    HAL::SEND_MOT_ENC_ALIGN();
    HAL::SEND_POWER_REQUEST();
    HAL::SEND_ALIGN_REQUEST();
    HAL::SEND_SETUP_REQUEST();
    HAL::SEND_RA_GEAR_REQUEST();
    HAL::SEND_DE_GEAR_REQUEST();
    HAL::SEND_ENC_VAL(2048, 4096);
    HAL::SEND_ENC_VAL(70000, -1);
    HAL::SEND_RTC_REQUEST();
    HAL::SEND_TIMEBASE_REQUEST();
    HAL::SEND_GEAR_RA();  // no gear reply yet: ramp and flags 00
    const std::vector<std::string> expected = {
        "05 27 10 D8 F0 A5 00 00", "05 00 00 00 00 07 00 00", "05 FF FF 00 01 00 00 00",
        "F0 00 00 00 00 00 00 55", "F0 04 00 00 00 00 00 26", "F0 00 00 00 00 00 00 F4",
        "F0 00 00 00 00 00 00 C2", "F0 00 00 00 00 00 00 A0", "F0 00 00 00 00 00 00 92",
        "F0 00 00 00 00 00 00 93", "F0 08 00 10 00 00 00 27", "F0 11 70 FF FF 00 00 27",
        "F0 00 00 00 00 00 00 85", "F0 00 00 00 00 00 00 84", "F0 00 00 00 00 00 00 12",
    };
    EXPECT_EQ(link.sent, expected);
}

TEST_F(BoardFrames, GearFramesCarryTheLastRepliesRampAndFlags)
{
    // These replies set the ramp and flags bytes that the next gear frames copy into bytes 1 and
    // 2; bytes 3 to 6 carry HW_RA_GEAR and HW_DE_GEAR big-endian, so -2 becomes FF FF FF FE.
    decode("F0 05 03 00 00 00 01 92");
    decode("F0 09 02 00 00 00 01 93");
    HAL::HW_RA_GEAR = 0x12345678;
    HAL::HW_DE_GEAR = -2;
    HAL::SEND_GEAR_RA();
    HAL::SEND_GEAR_DE();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F0 05 03 12 34 56 78 12", "F0 09 02 FF FF FF FE 13"}));
}

TEST_F(BoardFrames, TimeBaseSendsTheLastReplysMilliseconds)
{
    decode("F0 00 10 01 02 03 04 84");
    // 70000 is 0x11170, and only its low 16 bits, 11 70, go out; bytes 3 to 6 repeat the 01 02 03
    // 04 of the reply decoded above.
    HAL::SEND_TIMEBASE(70000);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F0 11 70 01 02 03 04 04"}));
}

TEST_F(BoardFrames, MasterResetPairWithItsPause)
{
    HAL::SEND_MASTER_RESET();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F0 55 55 55 55 55 55 F0", "F0 AA AA AA AA AA AA F0"}));
    // The hook records the 10 requested between the two frames instead of sleeping.
    EXPECT_EQ(pauses, std::vector<int>{10});
}

TEST_F(BoardFrames, ConfigurationFrameFromTheParameters)
{
    for (const char* name : {"RA_mot_CCW", "RA_enc_CCW", "DE_mot_CCW", "DE_enc_CCW", "Enc_swap"})
        SET_PARAM(name, true);
    // Sends one frame built from the five parameters, then sets each of them back to "No" while
    // mirroring them into the HW_ flags.
    HAL::SAVE_HW_CONF();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F0 03 03 21 00 00 00 42"}));
    for (const char* name : {"RA_mot_CCW", "RA_enc_CCW", "DE_mot_CCW", "DE_enc_CCW", "Enc_swap"})
        EXPECT_EQ(GET_PARAM(name), "No") << name;
    EXPECT_EQ(GET_PARAM("Equatorial"), "Yes");
    EXPECT_TRUE(HAL::HW_RA_MOT_CCW && HAL::HW_RA_ENC_CCW && HAL::HW_DE_MOT_CCW && HAL::HW_DE_ENC_CCW);
    EXPECT_TRUE(HAL::HW_ENC_SWAP);

    // Dropped by the gate, it still mirrors the flags and clears the parameters.
    SET_PARAM("RA_enc_CCW", true);
    SET_PARAM("Equatorial", false);
    // With DUMMY_SELECT set, nothing is sent, yet the flags still follow the parameters:
    // RA_enc_CCW is true and the others are false after the clear above.
    HAL::DUMMY_SELECT = true;
    HAL::SAVE_HW_CONF();
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_FALSE(HAL::HW_RA_MOT_CCW);
    EXPECT_TRUE(HAL::HW_RA_ENC_CCW);
    EXPECT_EQ(GET_PARAM("RA_enc_CCW"), "No");
    HAL::DUMMY_SELECT = false;
    HAL::SAVE_HW_CONF();
    // With every parameter now cleared or false, the frame carries only zero bytes between its
    // first and last byte.
    EXPECT_EQ(link.sent.back(), "F0 00 00 00 00 00 00 42");
}

TEST_F(BoardFrames, GatesDropSilently)
{
    HAL::DUMMY_SELECT = true;
    HAL::SEND_CTRL(5, -5, 0);
    HAL::SEND_POWER_REQUEST();
    HAL::SEND_WD();  // the watchdog ignores the dummy flag
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F0 00 00 00 00 00 00 55"}));
    EXPECT_EQ(HAL::AN_MOT_R, 5);
    EXPECT_EQ(HAL::AN_MOT_D, -5);

    HAL::DUMMY_SELECT = false;
    // After the dummy gate, a disconnected link and then no link at all also drop writes, while
    // AN_MOT_R still records the last speed requested, 9.
    link.connected = false;
    HAL::SEND_CTRL(7, 8, 0);
    HAL::SEND_WD();
    HAL::SET_LINK(nullptr);
    HAL::SEND_CTRL(9, 9, 0);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(HAL::AN_MOT_R, 9);
}

TEST_F(BoardFrames, DecoderFillsTheBoardValues)
{
    // Bytes 2 to 4 and 5 to 7 are unsigned 24-bit big-endian counts: FF FF FF gives 16777215 and
    // 80 00 00 gives 8388608. Byte 1 goes to DIG_IN_R.
    decode("05 0B FF FF FF 80 00 00");
    EXPECT_EQ(HAL::DIG_IN_R, 0x0B);
    EXPECT_EQ(HAL::TEL_POS.load(), (HAL::AxisCounts{16777215, 8388608}));
    EXPECT_TRUE(HAL::POS_RECEIVED);

    // A frame led by 03 fills the incremental counts in the same layout and leaves the absolute
    // ones untouched.
    decode("03 04 00 00 10 01 00 00");
    EXPECT_EQ(HAL::DIG_IN_R, 0x04);
    EXPECT_EQ(HAL::TEL_INC_POS.load(), (HAL::AxisCounts{16, 65536}));
    EXPECT_EQ(HAL::TEL_POS.load().RA, 16777215);

    // The last byte selects the reply: here the ramp comes from byte 1, the flags from byte 2, and
    // a signed 32-bit gear from bytes 3 to 6, with 00 01 86 A0 being 100000.
    decode("F0 07 01 00 01 86 A0 92");
    EXPECT_EQ(HAL::HW_RA_RAMP, 7);
    EXPECT_EQ(HAL::HW_RA_FLAGS, 1);
    EXPECT_EQ(HAL::HW_RA_GEAR, 100000);
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0x92u);

    decode("F0 FF 80 FF FF FF FE 93");
    EXPECT_EQ(HAL::HW_DE_RAMP, 255);
    EXPECT_EQ(HAL::HW_DE_FLAGS, 128);
    EXPECT_EQ(HAL::HW_DE_GEAR, -2);

    decode("F0 00 01 51 80 01 F4 85");
    EXPECT_EQ(HAL::RTC, 86400);
    EXPECT_EQ(HAL::RTCMSEC, 500);

    decode("F0 12 34 56 78 9A BC 84");
    EXPECT_EQ(HAL::TIMEBASE, 0x1234);
    EXPECT_EQ(HAL::LST_MS_OFFSET, 0x5678);
    EXPECT_EQ(HAL::LST_MSEC, 0x9ABC);

    decode("F0 00 00 00 00 15 7C F4");
    EXPECT_EQ(HAL::HW_MOTOR_POWER, 5500);
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 244u);

    decode("F0 08 00 00 00 00 00 A0");
    EXPECT_TRUE(HAL::HW_ABS_ENC);
    // F7 sets every bit of byte 1 except 0x08, so only that bit decides HW_ABS_ENC.
    decode("F0 F7 00 00 00 00 00 A0");
    EXPECT_FALSE(HAL::HW_ABS_ENC);

    decode("F0 05 06 10 00 00 00 C2");
    EXPECT_TRUE(HAL::HW_RA_MOT_CCW);
    EXPECT_FALSE(HAL::HW_RA_ENC_CCW);
    EXPECT_TRUE(HAL::HW_RA_MOT_ENC_CR);
    EXPECT_FALSE(HAL::HW_DE_MOT_CCW);
    EXPECT_TRUE(HAL::HW_DE_ENC_CCW);
    EXPECT_TRUE(HAL::HW_DE_MOT_ENC_CR);
    EXPECT_TRUE(HAL::HW_CONFIG);
    EXPECT_TRUE(HAL::HW_CONF_ENC);
    EXPECT_FALSE(HAL::HW_ENC_SWAP);
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0xC2u);
    // Each configuration reply rewrites the flags from its own bytes, so this one turns
    // HW_ENC_SWAP on and HW_CONFIG off.
    decode("F0 00 00 01 00 00 00 C2");
    EXPECT_TRUE(HAL::HW_ENC_SWAP);
    EXPECT_FALSE(HAL::HW_CONFIG);
}

TEST_F(BoardFrames, MailboxTakesRecognisedCodesOnly)
{
    for (const char* ack : {"04", "09", "12", "13", "26", "27"}) {
        decode(std::string("F0 01 02 03 04 05 06 ") + ack);
        EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, std::stoul(ack, nullptr, 16)) << ack;
    }
    HAL::HW_CONFIG_RECEIVED = 0;
    // 26 is among the codes above, and the RA gear stays 0 even though bytes 3 to 6 would give
    // 100000.
    decode("F0 07 01 00 01 86 A0 26");
    EXPECT_EQ(HAL::HW_RA_GEAR, 0) << "an acknowledgement carries no values";

    decode("F0 00 00 00 00 00 00 92");
    // Unlisted codes, and a frame not led by F0, leave the mailbox at 0x92.
    for (const char* other : {"F0 09 09 09 09 09 09 90", "F0 09 09 09 09 09 09 42",
                              "F0 09 09 09 09 09 09 00", "07 09 09 09 09 09 09 92"}) {
        decode(other);
        EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0x92u) << other;
    }
    EXPECT_EQ(HAL::HW_RA_RAMP, 0);

    decode("F0 00 00 00 00 00 00 C2");
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0xC2u) << "a later reply overwrites";
    // TAKE_REPLY clears the mailbox only when the code matches, and 0 is not taken from an empty
    // mailbox.
    EXPECT_FALSE(HAL::TAKE_REPLY(0x92));
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0xC2u);
    EXPECT_TRUE(HAL::TAKE_REPLY(0xC2));
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0u);
    EXPECT_FALSE(HAL::TAKE_REPLY(0));
}

TEST_F(BoardFrames, ShortReportsAreNotFrames)
{
    const std::uint8_t abs7[] = {0x05, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    const std::uint8_t svc7[] = {0xF0, 0x00, 0x00, 0x00, 0x00, 0x15, 0x7C};
    // Every length from 0 to 7, and a null pointer, is ignored; none of the values checked below
    // moves from its reset state.
    for (std::size_t n = 0; n <= 7; ++n) {
        HAL::DECODE(abs7, n);
        HAL::DECODE(svc7, n);
    }
    HAL::DECODE(nullptr, 8);
    EXPECT_FALSE(HAL::POS_RECEIVED);
    EXPECT_EQ(HAL::DIG_IN_R, 0);
    EXPECT_EQ(HAL::HW_MOTOR_POWER, 0);
    EXPECT_EQ(HAL::HW_CONFIG_RECEIVED, 0u);
    // Bytes beyond the eighth are not looked at.
    const std::uint8_t nine[] = {0x05, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0xEE};
    HAL::DECODE(nine, 9);
    EXPECT_EQ(HAL::TEL_POS.load(), (HAL::AxisCounts{1, 2}));
}

}  // namespace
