// Line assembly and register read-backs, driven directly through OnReceive
// (no port, no thread).
#include "LinkTestSupport.h"
#include "support/RecordingHost.h"

#include "link/BoardLink.h"
#include "link/HexScan.h"
#include "registers/RegisterBank.h"

#include <map>

using namespace std::string_literals;

namespace
{
// No case stores -1, so this value tells a register nobody wrote from one that received a word,
// even a zero.
constexpr int kUntouched = -1;

struct AssemblyCase
{
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> events;
    // Register number to expected word. A register left out must still hold kUntouched.
    std::map<int, int> stored;
};

// Bits 1 to 3 of a word pick its register, whatever number followed "rd": 0x1234 ends in 0100,
// which gives register 2, and 000e gives 7, which has no place in the bank. A plain "rd" or "card"
// makes the link take six numbers, "rd" with a number takes one. Lines that are no number do not
// use up that count, and neither do "wr" echoes.
const AssemblyCase kCases[] = {
    {"CrRunLfAndPromptDropped", {"ab\r\r\ncd>\r\n"}, {"-> ab", "-> cd"}, {}},
    {"LineJoinedAcrossChunks", {"ab", "c\r"}, {"-> abc"}, {}},
    {"PromptAndLineFeedOnly", {">\n"}, {}, {}},
    {"CrRunSplitAcrossChunks", {"ab\r", "\rcd\r"}, {"-> ab", "-> cd"}, {}},
    {"CrSeparatedByLineFeedGivesNoEmptyLine", {"a\r\n\rb\r"}, {"-> a", "-> b"}, {}},
    {"ZeroByteEndsChunkText", {"ab\0cd\r"s, "e\r"}, {"-> abe"}, {}},
    {"TextAfterLastCrWaits", {"x\ry"}, {"-> x"}, {}},
    {"ReadBackOfSix",
     {"rd\r\na400\r\n2a02\r\n4\r\n6\r\n8\r\na\r\n"},
     {"-> rd", "-> a400", "refresh", "-> 2a02", "refresh", "-> 4", "refresh", "-> 6", "refresh", "-> 8", "refresh",
      "-> a", "refresh"},
     {{0, 0xa400}, {1, 0x2a02}, {2, 4}, {3, 6}, {4, 8}, {5, 0xa}}},
    {"ReadBackOfOneEndsAtNextLine",
     {"rd 3\r0006\rhello\r0008\r"},
     {"-> rd 3", "-> 0006", "refresh", "-> hello", "-> 0008"},
     {{3, 6}}},
    {"WriteEcho", {"wr 1234\r"}, {"-> wr 1234", "refresh"}, {{2, 0x1234}}},
    {"WriteEchoWithLeadingSpaceIgnored", {" wr 1234\r"}, {"->  wr 1234"}, {}},
    {"WriteWithoutSpaceIgnored", {"wr1234\r"}, {"-> wr1234"}, {}},
    {"WriteEchoWithoutNumber", {"wr xyz\r"}, {"-> wr xyz"}, {}},
    {"CardAnnouncesSix",
     {"card\r1\r3\r5\r7\r9\rb\r"},
     {"-> card", "-> 1", "refresh", "-> 3", "refresh", "-> 5", "refresh", "-> 7", "refresh", "-> 9", "refresh", "-> b",
      "refresh"},
     {{0, 1}, {1, 3}, {2, 5}, {3, 7}, {4, 9}, {5, 0xb}}},
    {"NonNumbersSkippedDuringReadBack",
     {"rd 1\rxyz\r0012\rfoo\r0004\r"},
     {"-> rd 1", "-> xyz", "-> 0012", "refresh", "-> foo", "-> 0004"},
     {{1, 0x12}}},
    {"WriteReportDoesNotCount",
     {"rd 2\rwr 0004\r0006\r"},
     {"-> rd 2", "-> wr 0004", "refresh", "-> 0006", "refresh"},
     {{2, 4}, {3, 6}}},
    {"RdStartsNewAnnouncement",
     {"rd\r0002\rrd 0\r0004\r0008\r"},
     {"-> rd", "-> 0002", "refresh", "-> rd 0", "-> 0004", "refresh", "-> 0008"},
     {{1, 2}, {2, 4}}},
    {"IdleNumbersIgnored", {"1234\r"}, {"-> 1234"}, {}},
    {"HexPrefixInReadBack", {"rd\r0x0a02\r"}, {"-> rd", "-> 0x0a02", "refresh"}, {{1, 0xa02}}},
    {"WordAbove16BitsStoredUnmasked", {"wr 12345\r"}, {"-> wr 12345", "refresh"}, {{2, 0x12345}}},
    {"RegisterSevenNotStoredButRefreshed", {"wr 000e\r"}, {"-> wr 000e", "refresh"}, {}},
    {"WordBeyond32BitsWraps", {"wr 123456789\r"}, {"-> wr 123456789", "refresh"}, {{4, 0x23456789}}},
};

class CBoardLinkTest : public linktest::CLinkTest
{
};

class CBoardLinkAssembly : public linktest::CLinkTest, public ::testing::WithParamInterface<AssemblyCase>
{
};

TEST_P(CBoardLinkAssembly, GivesLinesAndStores)
{
    const AssemblyCase& c = GetParam();
    // The read-back state is global and shared by all links, so each case resets it; otherwise a
    // case that ends in the middle of a read-back would change the next one.
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    for (int reg = 0; reg < 6; ++reg)
        bank.SetRegister(reg, kUntouched, 1);
    CBoardLink link(&host, &bank);
    // Drops whatever was recorded while the bank and the link were set up, so that the events come
    // from the chunks alone.
    host.Clear();

    // The size is passed along with the data, so a zero byte inside a chunk reaches the link. Of
    // "ab\0cd\r" only "ab" is kept, and the next chunk "e\r" completes it to "abe".
    for (const std::string& chunk : c.chunks)
        link.OnReceive(chunk.data(), static_cast<int>(chunk.size()));

    EXPECT_EQ(host.Events(), c.events);
    for (int reg = 0; reg < 6; ++reg)
    {
        int word = 0;
        ASSERT_EQ(bank.GetRegister(reg, word, 1), 0);
        auto it = c.stored.find(reg);
        // Registers without an expected word are checked too, which catches a word stored in the
        // wrong place.
        EXPECT_EQ(word, it == c.stored.end() ? kUntouched : it->second) << "register " << reg;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, CBoardLinkAssembly, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AssemblyCase>& info) { return info.param.name; });

TEST_F(CBoardLinkTest, ReadBackStateOutlivesTheLink)
{
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    {
        CBoardLink first(&host, &bank);
        // Announces one word. The link is destroyed before the number comes, so only the global
        // state can tell the second link to store it: 0008 has bits 1 to 3 equal to 4, hence
        // register 4.
        first.HandleBoardLine("rd 4");
    }
    CBoardLink second(&host, &bank);
    second.HandleBoardLine("0008");
    int word = 0;
    bank.GetRegister(4, word, 1);
    EXPECT_EQ(word, 8);
    EXPECT_EQ(g_nReadBackCount, 0);
    // Taking the last announced word brings the count to 0 but leaves the flag set.
    EXPECT_EQ(g_bReadBackArmed, 1);
}

// A board that never sends a carriage return: the held text stays bounded,
// every byte still reaches the console, and the cuts do not depend on how
// the stream was split into chunks.
TEST_F(CBoardLinkTest, PartialLineIsBounded)
{
    // 76200 characters. The two expected pieces hold only while this lies between one and two
    // times kMaxPartial: below that the subtraction wraps round, above it the second piece would
    // be cut again.
    const std::size_t total = 600 * 127;
    const std::string text = std::string(total, 'x') + "\r";
    const std::vector<std::string> expected = {"-> " + std::string(CBoardLink::kMaxPartial, 'x'),
                                               "-> " + std::string(total - CBoardLink::kMaxPartial, 'x')};
    // With 127 and 100 the text divides evenly, so the carriage return arrives alone in a last
    // chunk; the third size delivers everything in one call.
    for (std::size_t chunk : {std::size_t(127), std::size_t(100), text.size()})
    {
        CRecordingHost host;
        CRegisterBank bank(&host, 0);
        CBoardLink link(&host, &bank);
        host.Clear();
        for (std::size_t at = 0; at < text.size(); at += chunk)
            link.OnReceive(text.data() + at, static_cast<int>(std::min(chunk, text.size() - at)));
        EXPECT_EQ(host.Events(), expected) << "chunks of " << chunk;
    }
}

TEST(HexScan, ReadsLikeTheCHexConversion)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Reading stops at the first character that is no hex digit, so "12zz" gives 0x12, and a bare
    // "0x" still counts as a zero. Digits beyond 32 bits push the leading ones out: "123456789"
    // loses its 1. A sign must stand directly before the digits.
    const Case cases[] = {
        {"1234", true, 0x1234}, {"  \t0x1F", true, 0x1f}, {"0X1f", true, 0x1f},
        {"-1", true, -1},       {"+a", true, 10},         {"12zz", true, 0x12},
        {"0xg", true, 0},       {"ffffffff", true, -1},   {"123456789", true, 0x23456789},
        {"", false, 0},         {"g", false, 0},          {"x12", false, 0},
        {"- 1", false, 0},      {"   ", false, 0},        {"0x", true, 0},
    };
    for (const Case& c : cases)
    {
        // A marker that no case expects, so a failed scan that writes to the value anyway is
        // noticed.
        int value = 12345;
        EXPECT_EQ(ScanHex(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, 12345) << c.text;
    }
}
}
