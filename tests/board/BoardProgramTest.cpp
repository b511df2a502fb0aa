// The real board program on a real pseudo-terminal, talked to as the PC's
// serial layer does.
#include "support/BoardProcess.h"
#include "support/TestPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <thread>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace
{
const char kVersion[] = "VXB2710 firmware version 1.0 (virtual)";

class CTempDir
{
public:
    CTempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vxb-board-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~CTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

std::string LinkTarget(const std::string& strPath)
{
    std::error_code ec;
    return std::filesystem::read_symlink(strPath, ec).string();
}

bool Exists(const std::string& strPath)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(strPath, ec));
}

// Nothing arrives within a short while: for checking that bytes did not
// come; a late byte would show up in the following reads anyway.
bool Quiet(CTestPort& port)
{
    return port.ReadUntil([](const std::string& str) { return !str.empty(); }, 200ms).empty();
}
} // namespace

TEST(BoardProgramTest, ServesTheDefaultsOnItsSlave)
{
    CBoardProcess board;
    ASSERT_THAT(board.GetSlavePath(), HasSubstr("/dev/pts/"));
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_THAT(AnswerLines(port.Command("rd")),
                ElementsAre("rd", "rd: registers 0 to 5", "a400", "2a02", "0004", "0006", "0008", "000a"));
}

TEST(BoardProgramTest, CommandsChangeTheChipAndReport)
{
    CBoardProcess board;
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Command("wr 1236"), "wr 1236\r\n>");
    EXPECT_EQ(port.Command("rd 3"), "rd 3\r\nrd 3\r\n1236\r\n>");
    EXPECT_THAT(AnswerLines(port.Command("vol_up")), ElementsAre("vol_up", "wr a300"));
    EXPECT_THAT(AnswerLines(port.Command("vol_down")), ElementsAre("vol_down", "wr a400"));
    EXPECT_THAT(AnswerLines(port.Command("mute")), ElementsAre("mute", "wr af00"));
    EXPECT_THAT(AnswerLines(port.Command("unmute")), ElementsAre("unmute", "wr a400"));
    EXPECT_THAT(AnswerLines(port.Command("wrb 18 40")), ElementsAre("wrb 18 40", "wr 2002"));
    EXPECT_THAT(AnswerLines(port.Command("save 2")), ElementsAre("save 2", "Saved configuration 2"));
    EXPECT_THAT(AnswerLines(port.Command("r")),
                ElementsAre("r", "VX2710 reset", "wr a400", "wr 2a02", "wr 0004", "wr 0006", "wr 0008", "wr 000a"));
    EXPECT_THAT(AnswerLines(port.Command("recall 2")),
                ElementsAre("recall 2", "Recalled configuration 2", "wr a400", "wr 2002", "wr 0004", "wr 1236",
                            "wr 0008", "wr 000a"));
    EXPECT_THAT(AnswerLines(port.Command("frob")), ElementsAre("frob", "Unknown command: frob"));
    EXPECT_THAT(AnswerLines(port.Command("reset")),
                ElementsAre("reset", kVersion, "VX2710 at power-up defaults", "wr a400", "wr 2a02", "wr 0004",
                            "wr 0006", "wr 0008", "wr 000a"));
}

TEST(BoardProgramTest, EchoFollowsEchoCommands)
{
    CBoardProcess board;
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Command("echo_off"), "echo_off\r\nNo echo\r\n>");
    EXPECT_EQ(port.Command("wr 1236"), ">");
    EXPECT_EQ(port.Command("echo_on"), "Now echoing\r\n>");
    EXPECT_EQ(port.Command("wr 0008"), "wr 0008\r\n>");
    // Several lines in one write are answered in order, each after its echo.
    ASSERT_TRUE(port.Send("rd 3\rver\r"));
    EXPECT_EQ(port.ReadAnswer(2), std::string("rd 3\r\nrd 3\r\n1236\r\n>ver\r\n") + kVersion + "\r\n>");
}

TEST(BoardProgramTest, NoEchoOptionStartsWithEchoOff)
{
    CBoardProcess board({"--no-echo"});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Command("ver"), std::string(kVersion) + "\r\n>");
    EXPECT_EQ(port.Command("echo_on"), "Now echoing\r\n>");
    EXPECT_EQ(port.Command("rd 0"), "rd 0\r\nrd 0\r\na400\r\n>");
}

// The PC opens and closes the port many times; the board serves every
// opener and keeps its state, also when one left with answers unread.
TEST(BoardProgramTest, ServesEachNewOpener)
{
    CBoardProcess board;
    {
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(port.Command("wr 1236"), "wr 1236\r\n>");
        ASSERT_TRUE(port.Send("rd\r"));
        // The answer has arrived, and is left unread.
        pollfd fd{port.GetFd(), POLLIN, 0};
        ASSERT_EQ(poll(&fd, 1, 5000), 1);
    }
    for (int round = 0; round < 20; ++round)
    {
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen()) << round;
        port.Flush();
        EXPECT_EQ(port.Command("rd 3"), "rd 3\r\nrd 3\r\n1236\r\n>") << round;
    }
}

TEST(BoardProgramTest, LinkPointsAtTheSlaveAndGoesAtExit)
{
    CTempDir dir;
    const std::string link = dir / "com1";
    // A link left by a board that died is replaced.
    std::filesystem::create_symlink("/dev/pts/nonexistent", link);
    CBoardProcess board({"--link", link});
    ASSERT_FALSE(board.GetSlavePath().empty());
    EXPECT_EQ(LinkTarget(link), board.GetSlavePath());
    {
        CTestPort port(link);
        ASSERT_TRUE(port.IsOpen());
        EXPECT_THAT(AnswerLines(port.Command("ver")), ElementsAre("ver", kVersion));
    }
    board.Signal(SIGTERM);
    EXPECT_EQ(board.WaitExit(10s), 0);
    EXPECT_FALSE(Exists(link));
}

TEST(BoardProgramTest, ReportsEachOpenAndLastClose)
{
    CBoardProcess board({"--report-opens"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    for (int round = 0; round < 2; ++round)
    {
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(board.ReadLine(), "opened") << round;
        // A second opener of the same port is no new open.
        CTestPort second(board.GetSlavePath());
        second.Close();
        EXPECT_THAT(AnswerLines(port.Command("ver")), ElementsAre("ver", kVersion));
        port.Close();
        EXPECT_EQ(board.ReadLine(), "closed") << round;
    }
}

TEST(BoardProgramTest, LinkDoesNotReplaceAFile)
{
    CTempDir dir;
    const std::string file = dir / "com1";
    std::ofstream(file) << "keep me\n";
    CBoardProcess board({"--link", file}, true);
    EXPECT_EQ(board.WaitExit(10s), 1);
    EXPECT_THAT(board.ReadStderr(), HasSubstr("is not a symbolic link"));
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "keep me");
}

TEST(BoardProgramTest, StopsAtEndOfStandardInputAndOnSignals)
{
    CTempDir dir;
    for (int stop : {0, SIGTERM, SIGINT, SIGHUP})
    {
        const std::string link = dir / "com1";
        CBoardProcess board({"--link", link});
        ASSERT_TRUE(Exists(link));
        if (stop == 0)
            board.CloseStdin();
        else
            board.Signal(stop);
        EXPECT_EQ(board.WaitExit(10s), 0) << stop;
        EXPECT_FALSE(Exists(link)) << stop;
    }
}

TEST(BoardProgramTest, HelpAndBadOptions)
{
    {
        CBoardProcess board({"--help"});
        EXPECT_EQ(board.GetSlavePath(), "Usage: vxb2710-board [options]");
        EXPECT_EQ(board.WaitExit(10s), 0);
    }
    for (const char* psz : {"--bogus", "--baud", "--noise=2", "--hangup-after=none", "--write-lines"})
    {
        CBoardProcess board({psz}, true);
        EXPECT_TRUE(board.GetSlavePath().empty()) << psz;
        EXPECT_EQ(board.WaitExit(10s), 2) << psz;
        EXPECT_THAT(board.ReadStderr(), HasSubstr("--help")) << psz;
    }
}

TEST(BoardProgramTest, DropCrSendsLinesWithoutCarriageReturns)
{
    CBoardProcess board({"--drop-cr"});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Command("rd 0"), "rd 0\nrd 0\na400\n>");
}

TEST(BoardProgramTest, SplitAnswersSendsTheSecondHalfLater)
{
    // Long enough that the first half is surely read before the second comes.
    CBoardProcess board({"--split-answers", "5000"});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Send("rd\r"));
    const std::string first =
        port.ReadUntil([](const std::string& s) { return s.find("a400\r\n") != std::string::npos; });
    EXPECT_EQ(first, "rd\r\nrd: registers 0 to 5\r\na400\r\n");
    const std::string rest = port.ReadAnswer(1, 30s);
    EXPECT_EQ(rest, "2a02\r\n0004\r\n0006\r\n0008\r\n000a\r\n>");
}

TEST(BoardProgramTest, HangupAfterClosesTheLineAfterThatManyAnswers)
{
    CTempDir dir;
    const std::string link = dir / "com1";
    CBoardProcess board({"--hangup-after", "2", "--link", link});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Command("wr 1236"), "wr 1236\r\n>");
    // Empty lines do not count as answered.
    EXPECT_EQ(port.Command(""), "\r\n>");
    // The second answer still arrives in full, then the line goes dead.
    ASSERT_TRUE(port.Send("rd 3\rver\r"));
    EXPECT_EQ(port.ReadAnswer(), "rd 3\r\nrd 3\r\n1236\r\n>");
    port.ReadUntil([](const std::string&) { return false; }, 10s);
    EXPECT_TRUE(port.IsHungUp());
    pollfd fd{port.GetFd(), POLLIN, 0};
    EXPECT_EQ(poll(&fd, 1, 0), 1);
    EXPECT_NE(fd.revents & POLLHUP, 0);
    EXPECT_EQ(board.WaitExit(10s), 0);
    EXPECT_FALSE(Exists(link));
}

TEST(BoardProgramTest, TextFloodComesOnceThePortIsOpen)
{
    constexpr std::size_t floodBytes = 300000;
    CBoardProcess board({"--flood", std::to_string(floodBytes)});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    const std::string flood = port.ReadBytes(floodBytes, 30s);
    ASSERT_EQ(flood.size(), floodBytes);
    EXPECT_EQ(flood.find("rd"), std::string::npos);
    EXPECT_EQ(flood.find("wr "), std::string::npos);
    EXPECT_THAT(flood, HasSubstr("\r\n"));
    // Exactly that much: then the board answers as ever.
    EXPECT_TRUE(Quiet(port));
    EXPECT_EQ(port.Command("ver"), std::string("ver\r\n") + kVersion + "\r\n>");
}

// A PC purges its input right after it opens the port; the flood must come
// after the purge, whole, however late the purge comes (within the board's
// wait for it), and also to a PC that never purges.
TEST(BoardProgramTest, FloodComesWholeAfterThePortIsPurged)
{
    constexpr std::size_t floodBytes = 60000;
    struct SCase
    {
        const char* pszName;
        bool bPurge;
        std::chrono::milliseconds purgeAfter;
    };
    const SCase cases[] = {
        {"never purged", false, 0ms},
        {"purged at once", true, 0ms},
        {"purged a while after the open", true, 100ms},
    };
    std::string whole;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CBoardProcess board({"--flood", std::to_string(floodBytes)});
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        if (c.bPurge)
        {
            std::this_thread::sleep_for(c.purgeAfter);
            port.Flush();
        }
        const std::string flood = port.ReadBytes(floodBytes, 30s);
        ASSERT_EQ(flood.size(), floodBytes);
        if (whole.empty())
            whole = flood;
        EXPECT_EQ(flood, whole);
        EXPECT_EQ(board.ReadLine(), "flood started");
    }
}

// The marks a benchmark times by: "flood read" only once the PC has read
// every byte, never for a PC that let go with bytes unread.
TEST(BoardProgramTest, FloodMarksTellStartedSentAndRead)
{
    CBoardProcess board({"--flood", "1000"});
    {
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(board.ReadLine(), "flood started");
        EXPECT_EQ(board.ReadLine(), "flood sent");
        EXPECT_EQ(board.ReadLine(500ms), "");
        EXPECT_EQ(port.ReadBytes(1000).size(), 1000u);
        EXPECT_EQ(board.ReadLine(), "flood read");
    }
    CBoardProcess left({"--flood", "1000"});
    {
        CTestPort port(left.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(left.ReadLine(), "flood started");
        EXPECT_EQ(left.ReadLine(), "flood sent");
    }
    // Closed unread: the flood went with the close, the next program gets
    // none of it.
    CTestPort next(left.GetSlavePath());
    ASSERT_TRUE(next.IsOpen());
    EXPECT_EQ(left.ReadLine(500ms), "");
}

TEST(BoardProgramTest, RandomFloodFollowsItsSeed)
{
    constexpr std::size_t floodBytes = 100000;
    std::string floods[3];
    const char* const seeds[] = {"1", "1", "2"};
    for (int i = 0; i < 3; ++i)
    {
        CBoardProcess board({"--flood", std::to_string(floodBytes), "--flood-random", "--seed", seeds[i]});
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        floods[i] = port.ReadBytes(floodBytes, 30s);
        ASSERT_EQ(floods[i].size(), floodBytes);
        EXPECT_TRUE(Quiet(port));
    }
    EXPECT_EQ(floods[0], floods[1]);
    EXPECT_NE(floods[0], floods[2]);
    for (char c : {'\0', '\r', '\n', '>'})
        EXPECT_NE(floods[0].find(c), std::string::npos) << static_cast<int>(c);
}

TEST(BoardProgramTest, NoiseCorruptsWhatTheBoardSends)
{
    const std::string clean = std::string("ver\r\n") + kVersion + "\r\n>";
    {
        CBoardProcess board({"--noise", "1"});
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        ASSERT_TRUE(port.Send("ver\r"));
        const std::string str = port.ReadBytes(clean.size());
        ASSERT_EQ(str.size(), clean.size());
        for (std::size_t i = 0; i < str.size(); ++i)
            EXPECT_NE(str[i], clean[i]) << i;
    }
    {
        // A tenth of a long flood, against the same flood sent clean.
        constexpr std::size_t floodBytes = 200000;
        std::string astr[2];
        for (int i = 0; i < 2; ++i)
        {
            CBoardProcess board({"--flood", std::to_string(floodBytes), "--noise", i == 0 ? "0" : "0.1"});
            CTestPort port(board.GetSlavePath());
            ASSERT_TRUE(port.IsOpen());
            astr[i] = port.ReadBytes(floodBytes, 30s);
            ASSERT_EQ(astr[i].size(), floodBytes);
        }
        std::size_t changed = 0;
        for (std::size_t i = 0; i < floodBytes; ++i)
            changed += astr[0][i] != astr[1][i];
        EXPECT_NEAR(static_cast<double>(changed) / floodBytes, 0.1, 0.01);
    }
}

// Only a lower bound on the time: a slow machine can make the line slower,
// never faster.
TEST(BoardProgramTest, BaudPacesTheOutput)
{
    constexpr std::size_t floodBytes = 960;
    CBoardProcess board({"--baud", "19200", "--flood", std::to_string(floodBytes)});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    const auto start = std::chrono::steady_clock::now();
    const std::string str = port.ReadBytes(floodBytes, 30s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(str.size(), floodBytes);
    // 1920 bytes per second: 960 bytes take half a second.
    EXPECT_GE(elapsed, 450ms);
}

// With --write-lines the reader gets whole lines per read at the line's
// rate, and the same bytes as unpaced. Only an upper bound on the rate: a
// slow machine can make the line slower, never faster.
TEST(BoardProgramTest, WriteLinesSendsEachLineInOneWrite)
{
    struct SCase
    {
        const char* pszFlood;
        const char* pszBaud;
        std::size_t nBytes;
        bool bLines;
    };
    // Two seconds of session traffic at the real line's speed; one second
    // of random bytes, mostly without line feeds, in writes of at most 256.
    const SCase cases[] = {
        {"--flood-session", "19200", 3840, true},
        {"--flood-random", "192000", 19200, false},
    };
    for (const SCase& c : cases)
    {
        const std::string bytes = std::to_string(c.nBytes);
        std::string unpaced;
        {
            CBoardProcess board({"--flood", bytes, c.pszFlood});
            CTestPort port(board.GetSlavePath());
            ASSERT_TRUE(port.IsOpen()) << c.pszFlood;
            unpaced = port.ReadBytes(c.nBytes, 30s);
            ASSERT_EQ(unpaced.size(), c.nBytes) << c.pszFlood;
        }
        CBoardProcess board({"--baud", c.pszBaud, "--write-lines", "--flood", bytes, c.pszFlood});
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen()) << c.pszFlood;
        // Where each read ended, and when.
        std::vector<std::size_t> readEnds;
        std::vector<std::chrono::steady_clock::time_point> readTimes;
        const std::string paced = port.ReadUntil(
            [&](const std::string& str) {
                if (!str.empty() && (readEnds.empty() || readEnds.back() != str.size()))
                {
                    readEnds.push_back(str.size());
                    readTimes.push_back(std::chrono::steady_clock::now());
                }
                return str.size() >= c.nBytes;
            },
            60s);
        ASSERT_EQ(paced, unpaced) << c.pszFlood;
        ASSERT_GE(readEnds.size(), 2u) << c.pszFlood;

        // What came after the first read (which may hold a backlog), over
        // the time it took.
        const double seconds = std::chrono::duration<double>(readTimes.back() - readTimes.front()).count();
        const double rate = static_cast<double>(c.nBytes - readEnds.front()) / seconds;
        EXPECT_LE(rate, 1.5 * std::stod(c.pszBaud) / 10) << c.pszFlood;

        if (c.bLines)
        {
            // A UART's byte or two per write would end almost no read at a
            // line end; a rare read split by the kernel is allowed. The last
            // read ends where the flood was cut off.
            readEnds.pop_back();
            std::size_t wholeReads = 0;
            for (std::size_t end : readEnds)
                wholeReads += paced[end - 1] == '\n' || paced[end - 1] == '>';
            EXPECT_GE(wholeReads * 10, readEnds.size() * 9) << wholeReads << " of " << readEnds.size();
        }
        // Answers still come whole, prompt last.
        EXPECT_EQ(port.Command("rd 0"), "rd 0\r\nrd 0\r\na400\r\n>") << c.pszFlood;
    }
}
