/*
 * Drives a virtual board with command lines passed to Receive and checks the returned text as well
 * as the register words behind it. Most tests share a fixture whose board has echo off; its helper
 * sends one command, checks the closing prompt and splits the answer into lines. Small predicates
 * apply the PC's scanning patterns to those lines, so a test can tell register reports from other
 * text. The last tests build their own boards to check echo, line framing, the line limit and
 * overlong input byte for byte. Within a test the board keeps its state from command to command,
 * so the order of the calls matters.
 */
#include "board/VirtualBoard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// The firmware without echo, one command line at a time.
class VirtualBoardTest : public ::testing::Test
{
protected:
    // Supplies the carriage return that makes the board execute the line, and returns the raw
    // answer with its prompt.
    std::string Answer(const std::string& line)
    {
        std::string out;
        m_board.Receive(line + "\r", out);
        return out;
    }

    // A silent command answers with the prompt alone and gives an empty vector, which the tests
    // match with an empty ElementsAre().
    std::vector<std::string> Lines(const std::string& line)
    {
        const std::string out = Answer(line);
        EXPECT_EQ(out.back(), '>') << line;
        std::vector<std::string> lines;
        std::size_t pos = 0;
        // For "rd 3\r\n1236\r\n>" pos moves from 0 to 6 to 12, the index of the prompt in a text
        // of 13 characters.
        for (std::size_t end; (end = out.find("\r\n", pos)) != std::string::npos; pos = end + 2)
            lines.push_back(out.substr(pos, end - pos));
        EXPECT_EQ(pos, out.size() - 1) << "text after the last line end: " << out;
        return lines;
    }

    // Reads the words directly instead of sending "rd", so a check of the state does not depend on
    // the command under test.
    std::vector<int> Registers() const
    {
        std::vector<int> words;
        for (int n = 0; n < CVirtualBoard::kRegisters; ++n)
            words.push_back(m_board.GetRegister(n));
        return words;
    }

    // Without echo, an answer does not begin with a copy of the command.
    CVirtualBoard m_board{false};
};

// The index equals the register number, which each word also carries in bits 1 to 3: 0x000a is
// binary 1010, so register 5.
const std::vector<int> kDefaults = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};
// The same words as kDefaults in the board's report format; the two lists have to change together.
const std::vector<std::string> kDefaultReports = {"wr a400", "wr 2a02", "wr 0004", "wr 0006", "wr 0008", "wr 000a"};

// The PC's reading of a board line (its "wr %x", "rd %x" and "%x" patterns).
bool PcStoresWord(const std::string& line)
{
    unsigned n;
    // Both conditions count: the blank in a sscanf format also matches no blank at all, so
    // "wr1236" passes the scan and is turned down by the find. The scan in turn ties "wr" to the
    // start of the line.
    return line.find("wr ") != std::string::npos && std::sscanf(line.c_str(), "wr %x", &n) == 1;
}
bool PcAnnouncesOne(const std::string& line)
{
    unsigned n;
    // %x also accepts hex letters, so a heading such as "rd all" would match, with the a read as a
    // number.
    return std::sscanf(line.c_str(), "rd %x", &n) == 1;
}
bool PcReadsNumber(const std::string& line)
{
    unsigned n;
    // Leading blanks are skipped and hex letters count as digits, so even a text such as "Echo"
    // reads as a number, 0xe.
    return std::sscanf(line.c_str(), "%x", &n) == 1;
}
} // namespace

TEST_F(VirtualBoardTest, ReadAllGivesHeadingAndDefaultWords)
{
    const auto lines = Lines("rd");
    // Stops the test here on a wrong count, because the lines below index the heading and the
    // words after it.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[0].find("rd"), std::string::npos);
    EXPECT_FALSE(PcAnnouncesOne(lines[0])) << "the PC would expect one word after: " << lines[0];
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
                ElementsAre("a400", "2a02", "0004", "0006", "0008", "000a"));
}

TEST_F(VirtualBoardTest, WriteStoresByRegisterBitsAndReadsBack)
{
    // The low digit 6 is binary 0110, so bits 1 to 3 select register 3. The register bits stay in
    // the stored word.
    EXPECT_THAT(Lines("wr 1236"), ElementsAre());
    EXPECT_THAT(Lines("rd 3"), ElementsAre("rd 3", "1236"));
    EXPECT_TRUE(PcAnnouncesOne("rd 3"));
    EXPECT_THAT(Lines("wr A5F0"), ElementsAre());
    EXPECT_EQ(m_board.GetRegister(0), 0xa5f0);
    // Fewer than four digits are enough: a means 0x000a, which selects register 5.
    EXPECT_THAT(Lines("wr a"), ElementsAre());
    EXPECT_EQ(m_board.GetRegister(5), 0xa);
}

TEST_F(VirtualBoardTest, BadWritesChangeNothing)
{
    // 000c and 000e select registers 6 and 7, just past the last one, 5. The others have too many
    // digits, no number or an extra argument.
    for (const char* psz : {"wr 000c", "wr 000e", "wr 12345", "wr xyz", "wr", "wr 1 2"})
    {
        const auto lines = Lines(psz);
        ASSERT_EQ(lines.size(), 1u) << psz;
        EXPECT_FALSE(PcStoresWord(lines[0])) << psz;
    }
    EXPECT_EQ(Registers(), kDefaults);
    EXPECT_THAT(Lines("wr 000c"), ElementsAre("Invalid register 6"));
}

TEST_F(VirtualBoardTest, ReadOfBadRegisterIsAnError)
{
    EXPECT_THAT(Lines("rd 6"), ElementsAre("Invalid register 6"));
    // The message repeats the argument as typed, even when it is not a number.
    EXPECT_THAT(Lines("rd x"), ElementsAre("Invalid register x"));
    EXPECT_THAT(Lines("rd 1 2"), ElementsAre("Too many arguments"));
}

TEST_F(VirtualBoardTest, WriteBits)
{
    struct SCase
    {
        const char* pszLine;
        int nRegister;
        int nWord;
    };
    // wrb ab cd: c bits of value d from bit b of register a.
    const SCase cases[] = {
        {"wrb 08 41", 0, 0xa100}, // RVol = 1
        {"wrb 0f 10", 0, 0x2100}, // Mic off
        {"wrb 18 40", 1, 0x2002}, // TVol = 0
        {"wrb 5e 11", 5, 0x400a}, // TD on
        {"wrb 5e1 1", 5, 0x400a}, // the digits split anywhere
        {"wrb 3c 43", 3, 0x3006},
    };
    // The cases build on each other. The first puts 1 into bits 8 to 11 of a400, giving a100; the
    // second clears bit 15 of that result, giving 2100.
    for (const SCase& c : cases)
    {
        char sz[16];
        std::snprintf(sz, sizeof sz, "wr %04x", c.nWord);
        EXPECT_THAT(Lines(c.pszLine), ElementsAre(sz)) << c.pszLine;
        EXPECT_EQ(m_board.GetRegister(c.nRegister), c.nWord) << c.pszLine;
    }
}

TEST_F(VirtualBoardTest, BadWriteBitsChangeNothing)
{
    const std::string usage = "Usage: wrb ab cd (c bits of value d from bit b in register a)";
    const std::string range = "Invalid bit range (bits 4 to 15 only)";
    // For "0e 31", three bits from bit 14 would reach bit 16. For "24 1f" the range is valid, as
    // bit 4 is the lowest one allowed, but the value 15 needs more than one bit.
    const std::pair<const char*, std::string> cases[] = {
        {"wrb 64 11", "Invalid register 6"},
        {"wrb 02 11", range}, // the register number is not a field
        {"wrb 0e 31", range}, // past bit 15
        {"wrb 00 01", range},
        {"wrb 08 01", range}, // no bits at all
        {"wrb 24 1f", "Value does not fit in 1 bits"},
        {"wrb", usage},
        {"wrb 0f", usage},
        {"wrb 0f 1", usage},
        {"wrb zz 11", usage},
        {"wrb 0f 10 0", usage},
    };
    for (const auto& [pszLine, strAnswer] : cases)
        EXPECT_THAT(Lines(pszLine), ElementsAre(strAnswer)) << pszLine;
    EXPECT_EQ(Registers(), kDefaults);
}

TEST_F(VirtualBoardTest, ChipResetReportsDefaults)
{
    // These writes change registers 3 and 0, so the reset has two words to restore.
    Answer("wr 1236");
    Answer("wr ff00");
    auto expected = kDefaultReports;
    expected.insert(expected.begin(), "VX2710 reset");
    EXPECT_THAT(Lines("r"), ElementsAreArray(expected));
    EXPECT_EQ(Registers(), kDefaults);
}

TEST_F(VirtualBoardTest, ControllerResetGivesBannerDefaultsAndEcho)
{
    Answer("wr 1236");
    // Saved while register 3 holds 1236 and the others their defaults, which is what the recall
    // after the reset must bring back.
    Answer("save 4");
    const auto lines = Lines("reset");
    // The banner, one line whose text is not checked, and six register reports. "reset" itself is
    // not echoed, since echo is still off when it arrives.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "VXB2710 firmware version 1.0 (virtual)");
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()), ElementsAreArray(kDefaultReports));
    EXPECT_EQ(Registers(), kDefaults);
    EXPECT_TRUE(m_board.IsEchoOn());
    // The saved configurations are kept in EEPROM. Echo is on again.
    EXPECT_THAT(Lines("recall 4"), ElementsAre("recall 4", "Recalled configuration 4", "wr a400", "wr 2a02", "wr 0004",
                                               "wr 1236", "wr 0008", "wr 000a"));
}

TEST_F(VirtualBoardTest, SaveAndRecall)
{
    Answer("wr 1236");
    Answer("wr 9f00");
    EXPECT_THAT(Lines("save 9"), ElementsAre("Saved configuration 9"));
    // Puts the defaults back first, so that the words reported next must come from the saved
    // configuration.
    Answer("r");
    EXPECT_THAT(Lines("recall 9"), ElementsAre("Recalled configuration 9", "wr 9f00", "wr 2a02", "wr 0004", "wr 1236",
                                               "wr 0008", "wr 000a"));
    EXPECT_EQ(m_board.GetRegister(3), 0x1236);
    EXPECT_THAT(Lines("recall 0"), ElementsAre("No configuration saved as 0"));
    for (const char* psz : {"save", "save 10", "save a", "recall", "recall -1"})
        EXPECT_EQ(Lines(psz).size(), 1u) << psz;
}

TEST_F(VirtualBoardTest, VolumeStepsAndClamps)
{
    // RVol starts at 4; vol_up is louder, so a smaller value.
    const char* const up[] = {"wr a300", "wr a200", "wr a100", "wr a000", "wr a000"};
    // The volume is the field in bits 8 to 11, so one step turns a400 into a300. At 0 the word
    // stays as it is but is still reported.
    for (const char* psz : up)
        EXPECT_THAT(Lines("vol_up"), ElementsAre(psz));
    // Fifteen steps go from 0 to the field's highest value, f; one more leaves it there.
    for (int n = 1; n <= 15; ++n)
        Answer("vol_down");
    EXPECT_EQ(m_board.GetRegister(0), 0xaf00);
    EXPECT_THAT(Lines("vol_down"), ElementsAre("wr af00"));
}

TEST_F(VirtualBoardTest, MuteRemembersVolume)
{
    Answer("wr a7f0");
    // Mute sets the volume field to f and leaves the other bits alone: a7f0 becomes aff0.
    EXPECT_THAT(Lines("mute"), ElementsAre("wr aff0"));
    // A second mute must not take f for the level to remember, or the unmute below would answer
    // aff0 instead of a7f0.
    EXPECT_THAT(Lines("mute"), ElementsAre("wr aff0"));
    EXPECT_THAT(Lines("unmute"), ElementsAre("wr a7f0"));
    EXPECT_THAT(Lines("unmute"), ElementsAre("wr a7f0"));
    // Stepping while muted starts from mute and forgets the old level.
    Answer("mute");
    EXPECT_THAT(Lines("vol_up"), ElementsAre("wr aef0"));
    EXPECT_THAT(Lines("unmute"), ElementsAre("wr aef0"));
}

TEST_F(VirtualBoardTest, BoardEventsAnswerShortLines)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszAnswer;
    };
    // The order matters: "swp" shows switch 3 down from the earlier "swd 3" and switch 8 up again,
    // and the answer to "ring" depends on the hook command before it. Command names are
    // case-sensitive. In the last case the > comes back as ?, so the answer holds no second prompt
    // character.
    const SCase cases[] = {
        {"ver", "VXB2710 firmware version 1.0 (virtual)"},
        {"swd 3", "Switch 3 down"},
        {"swd 8", "Switch 8 down"},
        {"swu 8", "Switch 8 up"},
        {"swp", "Switches 1 to 8: up up down up up up up up"},
        {"swd 9", "Usage: swd [1..8]"},
        {"swu 0", "Usage: swu [1..8]"},
        {"off_hook", "Line off hook"},
        {"ring", "Ring ignored, line off hook"},
        {"on_hook", "Line on hook"},
        {"ring", "Ringing"},
        {"d_reset", "Tone transceiver reset"},
        {"doff", "Tone transmit off"},
        {"dtmf 7", "Transmitting tone 7"},
        {"dtmf #", "Transmitting tone #"},
        {"dtmf x", "Usage: dtmf [x] (x = 0..9, *, #, A..D)"},
        {"kd e", "Keypad key e down"},
        {"ku 0", "Keypad key 0 up"},
        {"kd f", "Usage: kd [0-e]"},
        {"st 3", "Single tone 3 on"},
        {"pd 1", "Pushbutton 1 down"},
        {"pu 4", "Pushbutton 4 up"},
        {"pd 5", "Usage: pd [1..4]"},
        {"mwr 0400 12 r", "Memory write 12 to 0400 in SRAM"},
        {"mwr ffff 1 e", "Memory write 01 to ffff in EEPROM"},
        {"mwr 0400 12 x", "Usage: 'mwr' abcd ef g (g = r for SRAM, e for EEPROM)"},
        {"uc", "Jumper UC set"},
        {"ext", "Jumper EXT set"},
        {"d 5551234", "Number dialled: 5551234"},
        {"d 12345678901234", "Number dialled: 12345678901234"},
        {"d 123456789012345", "Number too long (up to 14 digits)"},
        {"d 12a", "Usage: d {number} (up to 14 digits)"},
        {"D", "OK"},
        {"E 1 2", "OK"},
        {"foo", "Unknown command: foo"},
        {"VER", "Unknown command: VER"},
        {"kd>", "Unknown command: kd?"},
    };
    for (const SCase& c : cases)
        EXPECT_THAT(Lines(c.pszLine), ElementsAre(c.pszAnswer)) << c.pszLine;
    EXPECT_EQ(Registers(), kDefaults);
}

// Only the register reports may look like register data to the PC: any other
// line with "rd", a "wr " or a leading number would put wrong words into its
// bank during a read-back, or keep a finished read-back from ending.
TEST_F(VirtualBoardTest, OtherAnswersNeverReadAsRegisterData)
{
    // The order matters here too: "save 1" gives "recall 1" something to report while "recall 2"
    // finds nothing, and "reset" turns echo on until "echo_off".
    const char* const lines[] = {
        "ver",       "reset",     "r",        "wr 000c", "wr",        "wr zz", "wrb",    "wrb 64 11",
        "wrb 0e 31", "wrb 24 1f", "rd 9",     "rd 1 2",  "swd 1",     "swd",   "swu 1",  "swp",
        "off_hook",  "on_hook",   "d_reset",  "doff",    "dtmf 1",    "dtmf",  "kd 1",   "kd",
        "ku 1",      "st 1",      "st",       "pd 1",    "pd",        "pu 1",  "save 1", "save",
        "recall 1",  "recall 2",  "recall",   "ring",    "mwr 0 0 r", "mwr",   "uc",     "ext",
        "d 1",       "d",         "echo_off", "echo_on", "D",         "E",     "bogus",  "x",
    };
    for (const char* psz : lines)
    {
        for (const std::string& line : Lines(psz))
        {
            if (line == psz)
                continue; // the echo of the PC's own line (after "reset")
            // rfind with position 0 tests for a prefix, without searching the rest of the line.
            if (line.rfind("wr ", 0) == 0)
            {
                EXPECT_TRUE(PcStoresWord(line)) << psz << ": " << line;
                continue;
            }
            // Stricter than the PC's pattern, as "rd" may not occur even inside a word such as
            // "hardware".
            EXPECT_EQ(line.find("rd"), std::string::npos) << psz << ": " << line;
            EXPECT_EQ(line.find("wr "), std::string::npos) << psz << ": " << line;
            EXPECT_FALSE(PcReadsNumber(line)) << psz << ": " << line;
            // A > could be taken for the prompt, and a carriage return here would be one without
            // its line feed, since the lines were split at the pairs.
            EXPECT_EQ(line.find_first_of(">\r"), std::string::npos) << psz << ": " << line;
        }
    }
}

TEST(VirtualBoardEchoTest, EchoComesBeforeTheAnswer)
{
    CVirtualBoard board;
    std::string out;
    board.Receive("wr 1236\r", out);
    EXPECT_EQ(out, "wr 1236\r\n>");
    out.clear();
    board.Receive("rd 3\r", out);
    // The first "rd 3" is the echo, the second the board's own announcement of the word.
    EXPECT_EQ(out, "rd 3\r\nrd 3\r\n1236\r\n>");
}

TEST(VirtualBoardEchoTest, EchoOffAndOn)
{
    CVirtualBoard board;
    std::string out;
    board.Receive("echo_off\r", out);
    // The command is still echoed itself, because echo goes off when the line is executed.
    EXPECT_EQ(out, "echo_off\r\nNo echo\r\n>");
    EXPECT_FALSE(board.IsEchoOn());
    out.clear();
    board.Receive("wr 1236\recho_on\rver\r", out);
    // Three lines in one call: the write gives just a prompt, "echo_on" is not echoed yet, and
    // "ver" is. The setting therefore takes effect from line to line, not from call to call.
    EXPECT_EQ(out, ">Now echoing\r\n>ver\r\nVXB2710 firmware version 1.0 (virtual)\r\n>");
    EXPECT_EQ(board.GetRegister(3), 0x1236);
}

TEST(VirtualBoardEchoTest, StartsWithoutEchoOnRequest)
{
    CVirtualBoard board(false);
    std::string out;
    board.Receive("ver\r", out);
    EXPECT_EQ(out, "VXB2710 firmware version 1.0 (virtual)\r\n>");
}

TEST(VirtualBoardInputTest, LinesEndAtCarriageReturnsOnly)
{
    CVirtualBoard board(false);
    std::string out;
    // Line feeds are ignored, even inside a line; bare line ends get a prompt.
    board.Receive("\n\r\rw\nr 1236\r\n", out);
    EXPECT_EQ(out, ">>>");
    EXPECT_EQ(board.GetRegister(3), 0x1236);
    // The two bare line ends got prompts but do not count as answered lines.
    EXPECT_EQ(board.GetAnsweredLines(), 1u);
    // A line may arrive in pieces.
    out.clear();
    board.Receive("  rd", out);
    EXPECT_TRUE(board.HasPartialLine());
    board.Receive("\t 3 \r", out);
    EXPECT_FALSE(board.HasPartialLine());
    // Blanks and tabs around the words are dropped, and the announcement uses the plain form
    // whatever the spacing typed.
    EXPECT_EQ(out, "rd 3\r\n1236\r\n>");
}

TEST(VirtualBoardInputTest, StopsAtTheLineLimit)
{
    CVirtualBoard board(false);
    std::string out;
    const std::string in = "ver\rwr 1236\rver\r";
    // The result is the number of characters consumed, here "ver" and its carriage return; the
    // caller passes the rest again.
    EXPECT_EQ(board.Receive(in, out, 1), 4u);
    EXPECT_EQ(board.GetAnsweredLines(), 1u);
    // The limit counts all lines answered since the board was made. With one already answered, 2
    // admits just "wr 1236" and its carriage return, 8 characters, and leaves the last "ver"
    // unread.
    EXPECT_EQ(board.Receive(std::string_view(in).substr(4), out, 2), 8u);
    EXPECT_EQ(board.GetRegister(3), 0x1236);
    EXPECT_EQ(board.GetAnsweredLines(), 2u);
}

TEST(VirtualBoardInputTest, OverlongLineIsRefusedAsAWhole)
{
    CVirtualBoard board;
    std::string out;
    // The padding is blanks, so a board that cut the line at the limit would find a valid write in
    // the front part and change register 3.
    const std::string line = "wr 1236" + std::string(CVirtualBoard::kMaxLine, ' ');
    board.Receive(line + "\r", out);
    // Everything is echoed, nothing is executed.
    EXPECT_EQ(out, line + "\r\nLine too long (up to 255 characters)\r\n>");
    EXPECT_EQ(board.GetRegister(3), 0x0006);
    out.clear();
    // The carriage return ends the refusal, and the next line is executed as usual.
    board.Receive("rd 3\r", out);
    EXPECT_EQ(out, "rd 3\r\nrd 3\r\n0006\r\n>");
}
