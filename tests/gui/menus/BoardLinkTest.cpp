#include "support/ViewFixture.h"

#include "support/BoardProcess.h"
#include "support/TestPort.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using testsupport::Pump;
using testsupport::PumpUntil;

namespace
{
const std::vector<int> kPortItems = {32771, 32772, 32773, 32774};

// Constructed before the view fixture, which needs the devices' names: a
// plain file refuses the line settings after it opened.
struct SPortsHolder
{
    SPortsHolder() { std::ofstream(m_plainFile) << "not a terminal"; }
    ~SPortsHolder() { std::filesystem::remove(m_plainFile); }

    CPseudoTerminal m_pty;
    std::string m_plainFile = std::filesystem::temp_directory_path() / ("vxb-plain-" + std::to_string(::getpid()));
};

class PortMark : protected SPortsHolder, public CMenuViewFixture
{
protected:
    PortMark() : CMenuViewFixture({"", m_plainFile, m_pty.SlavePath()}) {}
};

struct SBoardHolder
{
    CBoardProcess m_board;
};

// The view on COM1 with the virtual board behind it.
class BoardRoundTrip : protected SBoardHolder, public CMenuViewFixture
{
protected:
    BoardRoundTrip() : CMenuViewFixture({m_board.GetSlavePath()}) {}
};

const std::vector<int> kStartUpWords = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};
}

TEST_F(PortMark, OpenPortCarriesTheOnlyMark)
{
    ASSERT_TRUE(MarkedOf(kPortItems).empty());

    m_pMenu->Action(32773)->trigger();
    EXPECT_TRUE(PumpUntil([&] { return Marked(32773); }));
    EXPECT_EQ(MarkedOf(kPortItems), std::vector<int>{32773});
    EXPECT_TRUE(m_platform.m_astrMessages.empty());

    // A failed open leaves no port open and none marked, also when the
    // device opened and refused the line settings, after which the "open"
    // query still answers with the port's number.
    m_pMenu->Action(32774)->trigger();
    Pump();
    EXPECT_TRUE(MarkedOf(kPortItems).empty());
    m_pMenu->Action(32772)->trigger();
    Pump();
    EXPECT_EQ(Processor().RunCommand("open"), "2");
    EXPECT_TRUE(MarkedOf(kPortItems).empty());
    EXPECT_EQ(m_platform.m_astrMessages,
              (std::vector<std::string>{"Unable to open COM4\n\n/nonexistent/vxb-menus-test: No such device",
                                        "Unable to open COM2\n\n" + m_plainFile + ": not a serial device"}));

    // "close" posts no refresh; the mark goes with the port all the same.
    m_pMenu->Action(32773)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return Marked(32773); }));
    Processor().RunCommand("close");
    EXPECT_TRUE(MarkedOf(kPortItems).empty());
}

TEST_F(BoardRoundTrip, SavedSetupRestoresAllSixRegisters)
{
    ASSERT_FALSE(m_board.GetSlavePath().empty());
    ASSERT_EQ(Processor().GetRememberedPort(), 1);
    ASSERT_EQ(Registers(), kStartUpWords);

    // One setting in every register: RVol, RSD, RSThd, TSAtt, AErle, NSdt.
    for (int id : {32889, 32775, 32780, 32804, 32831, 32882})
        m_pView->OnCommand(id);
    Pump();
    const std::vector<int> changed = Registers();
    for (int r = 0; r < 6; ++r)
        ASSERT_NE(changed[r], kStartUpWords[r]) << r;

    CTempDir dir;
    const std::string path = (dir.Path() / "round-trip.vxs").string();
    m_platform.m_astrDialogPaths.push_back(path);
    m_pView->OnCommand(32929);
    ASSERT_TRUE(std::filesystem::exists(path));

    // Reset: the board reports its power-up words and the bank takes them.
    m_pView->OnCommand(1134);
    ASSERT_TRUE(PumpUntil([&] { return Registers() == kStartUpWords; }));

    // Load: the board echoes each "wr" line and the bank takes the words.
    m_platform.m_astrDialogPaths.push_back(path);
    m_pView->OnCommand(32930);
    EXPECT_TRUE(PumpUntil([&] { return Registers() == changed; }));
    EXPECT_EQ(Get("RVol"), 5);
    // The bank takes each word on the receive thread before the refresh it
    // posts has run here.
    EXPECT_TRUE(PumpUntil([&] { return Marked(32889); }));
    EXPECT_TRUE(m_platform.m_astrMessages.empty());
}

namespace
{
using BoardArgs = std::vector<std::string>;

struct SParamBoardHolder
{
    CBoardProcess m_board{::testing::WithParamInterface<BoardArgs>::GetParam()};
};

// The view on COM1 with a board of the given options behind it.
class ScriptReadBack : protected SParamBoardHolder,
                       public CMenuViewFixture,
                       public ::testing::WithParamInterface<BoardArgs>
{
protected:
    ScriptReadBack() : CMenuViewFixture({m_board.GetSlavePath()}) {}
};

std::string BoardName(const ::testing::TestParamInfo<BoardArgs>& info)
{
    static const char* const kNames[] = {"Fast", "Paced19200", "SplitWrites"};
    return kNames[info.index];
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}

// A script sees the bank as it was when the run began, whatever speed the
// board's answers arrive at: their lines are shown, and their words stored,
// once the run has ended.
TEST_P(ScriptReadBack, ReadBackDuringAScriptLandsAfterIt)
{
    ASSERT_FALSE(m_board.GetSlavePath().empty());
    ASSERT_EQ(Get("RVol"), 4);

    CTempDir dir;
    {
        std::ofstream script("readback.txt");
        // RVol 5 behind the PC's back: the board does not echo the write.
        script << "echo_off\nwr a500\necho_on\nrd\ndelay 500\nget RVol\n";
    }
    m_platform.m_bSleepForReal = true;
    Processor().RunCommand("script readback.txt");
    m_platform.m_bSleepForReal = false;

    const std::string log = ReadFile("readback.txt.log");
    EXPECT_TRUE(log.ends_with("> get RVol\n4\n")) << log;

    // After the run the bank holds the board's words.
    EXPECT_TRUE(PumpUntil([&] { return Registers()[0] == 0xa500; })) << std::hex << Registers()[0];
    EXPECT_EQ(Get("RVol"), 5);
}

// As fast as the reader takes it, at the real line's pace, and a firmware
// that sends its read-back in two writes 50 ms apart.
INSTANTIATE_TEST_SUITE_P(Boards, ScriptReadBack,
                         ::testing::Values(BoardArgs{}, BoardArgs{"--baud", "19200"},
                                           BoardArgs{"--split-answers", "50"}),
                         BoardName);
