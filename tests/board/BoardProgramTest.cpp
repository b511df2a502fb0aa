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
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace
{
const char s_szVersion[] = "VXB2710 firmware version 1.0 (virtual)";

class CTempDir
{
public:
    CTempDir()
    {
        const char* pszBase = std::getenv("TMPDIR");
        std::string strTemplate = std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/vxb-board-XXXXXX";
        if (mkdtemp(strTemplate.data()) != nullptr)
            m_path = strTemplate;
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
    EXPECT_THAT(AnswerLines(port.Command("r")), ElementsAre("r", "VX2710 reset", "wr a400", "wr 2a02", "wr 0004",
                                                            "wr 0006", "wr 0008", "wr 000a"));
    EXPECT_THAT(AnswerLines(port.Command("recall 2")),
                ElementsAre("recall 2", "Recalled configuration 2", "wr a400", "wr 2002", "wr 0004", "wr 1236",
                            "wr 0008", "wr 000a"));
    EXPECT_THAT(AnswerLines(port.Command("frob")), ElementsAre("frob", "Unknown command: frob"));
    EXPECT_THAT(AnswerLines(port.Command("reset")),
                ElementsAre("reset", s_szVersion, "VX2710 at power-up defaults", "wr a400", "wr 2a02", "wr 0004",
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
    EXPECT_EQ(port.ReadAnswer(2), std::string("rd 3\r\nrd 3\r\n1236\r\n>ver\r\n") + s_szVersion + "\r\n>");
}

TEST(BoardProgramTest, NoEchoOptionStartsWithEchoOff)
{
    CBoardProcess board({"--no-echo"});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Command("ver"), std::string(s_szVersion) + "\r\n>");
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
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen()) << nRound;
        port.Flush();
        EXPECT_EQ(port.Command("rd 3"), "rd 3\r\nrd 3\r\n1236\r\n>") << nRound;
    }
}

TEST(BoardProgramTest, LinkPointsAtTheSlaveAndGoesAtExit)
{
    CTempDir dir;
    const std::string strLink = dir / "com1";
    // A link left by a board that died is replaced.
    std::filesystem::create_symlink("/dev/pts/nonexistent", strLink);
    CBoardProcess board({"--link", strLink});
    ASSERT_FALSE(board.GetSlavePath().empty());
    EXPECT_EQ(LinkTarget(strLink), board.GetSlavePath());
    {
        CTestPort port(strLink);
        ASSERT_TRUE(port.IsOpen());
        EXPECT_THAT(AnswerLines(port.Command("ver")), ElementsAre("ver", s_szVersion));
    }
    board.Signal(SIGTERM);
    EXPECT_EQ(board.WaitExit(10s), 0);
    EXPECT_FALSE(Exists(strLink));
}

TEST(BoardProgramTest, ReportsEachOpenAndLastClose)
{
    CBoardProcess board({"--report-opens"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(board.ReadLine(), "opened") << nRound;
        // A second opener of the same port is no new open.
        CTestPort second(board.GetSlavePath());
        second.Close();
        EXPECT_THAT(AnswerLines(port.Command("ver")), ElementsAre("ver", s_szVersion));
        port.Close();
        EXPECT_EQ(board.ReadLine(), "closed") << nRound;
    }
}

TEST(BoardProgramTest, LinkDoesNotReplaceAFile)
{
    CTempDir dir;
    const std::string strFile = dir / "com1";
    std::ofstream(strFile) << "keep me\n";
    CBoardProcess board({"--link", strFile}, true);
    EXPECT_EQ(board.WaitExit(10s), 1);
    EXPECT_THAT(board.ReadStderr(), HasSubstr("is not a symbolic link"));
    std::ifstream in(strFile);
    std::string strLine;
    std::getline(in, strLine);
    EXPECT_EQ(strLine, "keep me");
}

TEST(BoardProgramTest, StopsAtEndOfStandardInputAndOnSignals)
{
    CTempDir dir;
    for (int nStop : {0, SIGTERM, SIGINT, SIGHUP})
    {
        const std::string strLink = dir / "com1";
        CBoardProcess board({"--link", strLink});
        ASSERT_TRUE(Exists(strLink));
        if (nStop == 0)
            board.CloseStdin();
        else
            board.Signal(nStop);
        EXPECT_EQ(board.WaitExit(10s), 0) << nStop;
        EXPECT_FALSE(Exists(strLink)) << nStop;
    }
}

TEST(BoardProgramTest, HelpAndBadOptions)
{
    {
        CBoardProcess board({"--help"});
        EXPECT_EQ(board.GetSlavePath(), "Usage: vxb2710-board [options]");
        EXPECT_EQ(board.WaitExit(10s), 0);
    }
    for (const char* psz : {"--bogus", "--baud", "--noise=2", "--hangup-after=none"})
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
    const std::string first = port.ReadUntil([](const std::string& s) { return s.find("a400\r\n") != std::string::npos; });
    EXPECT_EQ(first, "rd\r\nrd: registers 0 to 5\r\na400\r\n");
    const std::string rest = port.ReadAnswer(1, 30s);
    EXPECT_EQ(rest, "2a02\r\n0004\r\n0006\r\n0008\r\n000a\r\n>");
}

TEST(BoardProgramTest, HangupAfterClosesTheLineAfterThatManyAnswers)
{
    CTempDir dir;
    const std::string strLink = dir / "com1";
    CBoardProcess board({"--hangup-after", "2", "--link", strLink});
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
    EXPECT_FALSE(Exists(strLink));
}

TEST(BoardProgramTest, TextFloodComesOnceThePortIsOpen)
{
    constexpr std::size_t nFlood = 300000;
    CBoardProcess board({"--flood", std::to_string(nFlood)});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    const std::string strFlood = port.ReadBytes(nFlood, 30s);
    ASSERT_EQ(strFlood.size(), nFlood);
    EXPECT_EQ(strFlood.find("rd"), std::string::npos);
    EXPECT_EQ(strFlood.find("wr "), std::string::npos);
    EXPECT_THAT(strFlood, HasSubstr("\r\n"));
    // Exactly that much: then the board answers as ever.
    EXPECT_TRUE(Quiet(port));
    EXPECT_EQ(port.Command("ver"), std::string("ver\r\n") + s_szVersion + "\r\n>");
}

TEST(BoardProgramTest, RandomFloodFollowsItsSeed)
{
    constexpr std::size_t nFlood = 100000;
    std::string astrFloods[3];
    const char* const apszSeeds[] = {"1", "1", "2"};
    for (int i = 0; i < 3; ++i)
    {
        CBoardProcess board({"--flood", std::to_string(nFlood), "--flood-random", "--seed", apszSeeds[i]});
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        astrFloods[i] = port.ReadBytes(nFlood, 30s);
        ASSERT_EQ(astrFloods[i].size(), nFlood);
        EXPECT_TRUE(Quiet(port));
    }
    EXPECT_EQ(astrFloods[0], astrFloods[1]);
    EXPECT_NE(astrFloods[0], astrFloods[2]);
    for (char c : {'\0', '\r', '\n', '>'})
        EXPECT_NE(astrFloods[0].find(c), std::string::npos) << static_cast<int>(c);
}

TEST(BoardProgramTest, NoiseCorruptsWhatTheBoardSends)
{
    const std::string strClean = std::string("ver\r\n") + s_szVersion + "\r\n>";
    {
        CBoardProcess board({"--noise", "1"});
        CTestPort port(board.GetSlavePath());
        ASSERT_TRUE(port.IsOpen());
        ASSERT_TRUE(port.Send("ver\r"));
        const std::string str = port.ReadBytes(strClean.size());
        ASSERT_EQ(str.size(), strClean.size());
        for (std::size_t i = 0; i < str.size(); ++i)
            EXPECT_NE(str[i], strClean[i]) << i;
    }
    {
        // A tenth of a long flood, against the same flood sent clean.
        constexpr std::size_t nFlood = 200000;
        std::string astr[2];
        for (int i = 0; i < 2; ++i)
        {
            CBoardProcess board({"--flood", std::to_string(nFlood), "--noise", i == 0 ? "0" : "0.1"});
            CTestPort port(board.GetSlavePath());
            ASSERT_TRUE(port.IsOpen());
            astr[i] = port.ReadBytes(nFlood, 30s);
            ASSERT_EQ(astr[i].size(), nFlood);
        }
        std::size_t nChanged = 0;
        for (std::size_t i = 0; i < nFlood; ++i)
            nChanged += astr[0][i] != astr[1][i];
        EXPECT_NEAR(static_cast<double>(nChanged) / nFlood, 0.1, 0.01);
    }
}

// Only a lower bound on the time: a slow machine can make the line slower,
// never faster.
TEST(BoardProgramTest, BaudPacesTheOutput)
{
    constexpr std::size_t nFlood = 960;
    CBoardProcess board({"--baud", "19200", "--flood", std::to_string(nFlood)});
    CTestPort port(board.GetSlavePath());
    ASSERT_TRUE(port.IsOpen());
    const auto start = std::chrono::steady_clock::now();
    const std::string str = port.ReadBytes(nFlood, 30s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(str.size(), nFlood);
    // 1920 bytes per second: 960 bytes take half a second.
    EXPECT_GE(elapsed, 450ms);
}
