/*
 * Checks the virtual board's parts without starting the program: its command line, the faults it
 * puts on the line and the traffic it floods. The option tests parse argument lists into a fresh
 * options structure and look at the result code, the fields and the error text. The fault and
 * flood tests work on plain strings with fixed seeds, so each run sees the same bytes.
 */
#include "board/BoardOptions.h"
#include "board/FloodSource.h"
#include "board/LineFaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BoardOptionsTest, DefaultsServePlainly)
{
    SBoardOptions options;
    std::string error;
    ASSERT_EQ(ParseBoardOptions({}, options, error), EParseResult::Run);
    EXPECT_TRUE(options.strLink.empty());
    EXPECT_EQ(options.nBaud, 0u);
    EXPECT_FALSE(options.bWriteLines);
    EXPECT_EQ(options.nFloodBytes, 0u);
    EXPECT_EQ(options.dNoise, 0.0);
    EXPECT_FALSE(options.bDropCr);
    EXPECT_EQ(options.nHangupAfter, 0u);
    EXPECT_TRUE(options.bEcho);
}

// Mixes both spellings of a value, "--baud=19200" and "--flood 52428800". Some options depend on
// others: --flood-random is refused without --flood, and --write-lines with --flood alone is
// refused too, so --baud is given here as well.
TEST(BoardOptionsTest, ReadsEveryOption)
{
    SBoardOptions options;
    std::string error;
    ASSERT_EQ(ParseBoardOptions({"--link", "/tmp/x", "--baud=19200", "--flood", "52428800", "--flood-random", "--noise",
                                 "0.25", "--drop-cr", "--hangup-after", "3", "--no-echo", "--seed=7", "--report-opens",
                                 "--record", "/tmp/wire", "--split-answers", "50", "--write-lines"},
                                options, error),
              EParseResult::Run)
        << error;
    EXPECT_EQ(options.strLink, "/tmp/x");
    EXPECT_EQ(options.nBaud, 19200u);
    EXPECT_EQ(options.nFloodBytes, 52428800u);
    EXPECT_TRUE(options.bFloodRandom);
    EXPECT_EQ(options.dNoise, 0.25);
    EXPECT_TRUE(options.bDropCr);
    EXPECT_EQ(options.nHangupAfter, 3u);
    EXPECT_FALSE(options.bEcho);
    EXPECT_EQ(options.nSeed, 7u);
    EXPECT_TRUE(options.bReportOpens);
    EXPECT_EQ(options.strRecord, "/tmp/wire");
    EXPECT_EQ(options.nSplitMs, 50u);
    EXPECT_TRUE(options.bWriteLines);
}

// Help is accepted after another valid option, unlike --version, which must be the sole argument.
TEST(BoardOptionsTest, HelpListsEveryOption)
{
    SBoardOptions options;
    std::string error;
    EXPECT_EQ(ParseBoardOptions({"--baud", "9600", "--help"}, options, error), EParseResult::Help);
    const std::string help = BoardHelpText("vxb2710-board");
    for (const char* psz : {"--link", "--no-echo", "--baud", "--flood", "--flood-random", "--flood-session", "--noise",
                            "--drop-cr", "--hangup-after", "--split-answers", "--seed", "--report-opens", "--record",
                            "--write-lines", "--help", "standard input"})
        EXPECT_NE(help.find(psz), std::string::npos) << psz;
}

TEST(BoardOptionsTest, VersionStandsAlone)
{
    SBoardOptions options;
    std::string error;
    EXPECT_EQ(ParseBoardOptions({"--version"}, options, error), EParseResult::Version);
    EXPECT_NE(BoardHelpText("vxb2710-board").find("--version"), std::string::npos);
}

TEST(BoardOptionsTest, RefusesBadOptions)
{
    // Covers unknown names, missing and empty values, trailing characters, values out of range,
    // switches given a value, and options that clash or lack a partner. "nan" needs its own case
    // because it compares false with both limits, so a test for below 0 or above 1 would let it
    // through.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"link"},
        {"--link"},
        {"--record"},
        {"--record="},
        {"--link="},
        {"--baud"},
        {"--baud", "fast"},
        {"--baud", "0"},
        {"--baud", "-9600"},
        {"--baud", "9600x"},
        {"--flood", "1e6"},
        {"--flood-random"},
        {"--flood-session"},
        {"--flood", "100", "--flood-session", "--flood-random"},
        {"--flood-session=yes"},
        {"--noise", "1.5"},
        {"--noise", "-0.1"},
        {"--noise", "nan"},
        {"--hangup-after", "0"},
        {"--drop-cr=yes"},
        {"--report-opens=yes"},
        {"--seed", ""},
        {"--version", "--help"},
        {"--help", "--version"},
        {"--link", "/tmp/x", "--version"},
        {"--version=1"},
        {"--split-answers", "0"},
        {"--split-answers", "60001"},
        {"--write-lines"},
        {"--write-lines", "--flood", "100"},
        {"--baud", "19200", "--write-lines=yes"},
    };
    for (const auto& args : cases)
    {
        // Fresh for each case, so neither a field nor an error text left by an earlier case can
        // make this one pass.
        SBoardOptions options;
        std::string error;
        EXPECT_EQ(ParseBoardOptions(args, options, error), EParseResult::Error) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(LineFaultsTest, DropsCarriageReturnsFromNewBytesOnly)
{
    CLineFaults faults(true, 0.0, 1);
    std::string str = "old\r\n";
    str += "wr a400\r\n>\r\r";
    // The 5 is where the new bytes start: "old\r\n" is five bytes long and keeps its carriage
    // return, while the three after it are removed.
    faults.Apply(str, 5);
    EXPECT_EQ(str, "old\r\nwr a400\n>");
}

TEST(LineFaultsTest, NoiseCorruptsTheGivenFraction)
{
    const std::string clean(200000, 'a');
    for (double noise : {0.0, 0.01, 0.5, 1.0})
    {
        // One object handles all the pieces, so its count of corrupted bytes adds up over the
        // whole text.
        CLineFaults faults(false, noise, 3);
        std::string str = clean;
        // In pieces, as the server hands them over.
        for (std::size_t from = 0; from < clean.size(); from += 1000)
        {
            std::string piece = clean.substr(from, 1000);
            faults.Apply(piece, 0);
            // Putting the piece back at the same offset relies on noise replacing bytes without
            // adding or removing any; another length would shift the rest.
            str.replace(from, 1000, piece);
        }
        std::size_t changed = 0;
        for (std::size_t i = 0; i < str.size(); ++i)
            changed += str[i] != clean[i];
        // Equality means that a byte counted as corrupted really differs from the original.
        EXPECT_EQ(changed, faults.GetCorruptedBytes());
        EXPECT_NEAR(static_cast<double>(changed) / static_cast<double>(str.size()), noise, 0.01) << noise;
    }
}

TEST(FloodSourceTest, TextChatterIsHarmlessToTheRegisterModel)
{
    CFloodSource flood(false, 1);
    std::string str;
    // Generate appends to the string, so repeated calls build one long stream and also cover the
    // joins between calls.
    while (str.size() < 1000000)
        flood.Generate(4096, str);
    // Either text could pass for a register command or its echo and change the bank during a
    // flood.
    EXPECT_EQ(str.find("rd"), std::string::npos);
    EXPECT_EQ(str.find("wr "), std::string::npos);
    EXPECT_EQ(str.find('\0'), std::string::npos);
    // The chatter must still contain the various line endings and prompts, or it would not
    // exercise the line assembly.
    for (const char* psz : {"\r\n", ">", "\r\r\n", "\n\r", "Heartbeat"})
        EXPECT_NE(str.find(psz), std::string::npos) << psz;
}

TEST(FloodSourceTest, SessionTrafficHasAnEchoAndAReadBackEveryEightLines)
{
    CFloodSource flood(EFloodKind::Session, 1);
    std::string str;
    flood.Generate(20000, str);
    EXPECT_NE(str.find(">"), std::string::npos);
    // Lines as the PC assembles them: prompts and line feeds dropped.
    std::vector<std::string> lines(1);
    // A carriage return ends a line, while line feeds and prompts vanish, so "\r\n" yields one
    // line and not an extra empty one.
    for (char c : str)
    {
        if (c == '\r')
            lines.emplace_back();
        else if (c != '\n' && c != '>')
            lines.back() += c;
    }
    // What follows the last carriage return is empty or a line cut off by the end of the flood.
    lines.pop_back();
    ASSERT_GE(lines.size(), 200u);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const std::string word = (i / 8) % 2 ? "a500" : "a400";
        if (i % 8 == 0)
            EXPECT_EQ(line, "wr " + word) << i;
        else if (i % 8 == 3)
            EXPECT_EQ(line, "rd 0") << i;
        else if (i % 8 == 4)
            EXPECT_EQ(line, word) << i;
        else
        {
            EXPECT_GE(line.size(), 20u) << line;
            EXPECT_LE(line.size(), 60u) << line;
            EXPECT_EQ(line.find("rd"), std::string::npos) << line;
            EXPECT_EQ(line.find("wr "), std::string::npos) << line;
        }
    }
}

TEST(FloodSourceTest, RandomBytesCoverTheFramingBytesAndFollowTheSeed)
{
    std::string str, again, other;
    // A new source for each string starts from its seed, so equal seeds must give equal bytes. If
    // spread evenly, 65536 bytes hold each value about 256 times, enough to expect all four
    // framing bytes.
    CFloodSource(true, 5).Generate(65536, str);
    CFloodSource(true, 5).Generate(65536, again);
    CFloodSource(true, 6).Generate(65536, other);
    EXPECT_EQ(str.size(), 65536u);
    EXPECT_EQ(str, again);
    EXPECT_NE(str, other);
    for (char c : {'\0', '\r', '\n', '>'})
        EXPECT_NE(str.find(c), std::string::npos) << static_cast<int>(c);
}
