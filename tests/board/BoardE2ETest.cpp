// The whole PC side (command processor, register bank, board link on its
// receive thread) against the real virtual board program.
#include "support/BoardProcess.h"
#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/WaitFor.h"

#include "engine/CommandProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

using testsupport::WaitFor;

namespace
{
using Words = std::array<int, 6>;

// The bank after a reset. The low hex digit of each word is twice its register number, which is
// how a bare "wr" selects its target: 1236 ends in 6 and goes to register 3.
const Words kDefaults = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};

class BoardE2ETest : public ::testing::Test
{
protected:
    BoardE2ETest()
        : m_board({"--link", (m_dir.Path() / "com1").string()})
        , m_com1("VXB2710_COM1", (m_dir.Path() / "com1").string())
    {
    }

    void SetUp() override
    {
        // The board must be up before the processor is built, because the constructor already
        // opens COM1 and reports it.
        ASSERT_FALSE(m_board.GetSlavePath().empty());
        m_pProcessor = std::make_unique<CCommandProcessor>(&m_window, &m_platform);
        ASSERT_EQ(m_window.Lines(), std::vector<std::string>{"Opened COM1"});
    }

    void TearDown() override { m_pProcessor.reset(); }

    Words Bank() const
    {
        Words words{};
        for (int n = 0; n < 6; ++n)
            m_pProcessor->GetRegister(n, words[static_cast<std::size_t>(n)], 1);
        return words;
    }

    // Board lines arrive on the receive thread; these wait for what they bring.
    bool WaitForLine(const std::string& line)
    {
        // Searches every line since the start on each poll, so a line that came before the call
        // matches as well.
        return WaitFor([&] {
            for (const std::string& str : m_window.Lines())
                if (str == line)
                    return true;
            return false;
        });
    }

    bool WaitForBank(const Words& words)
    {
        // Polls because the words change one by one on the receive thread; only a moment when all
        // six match ends the wait early.
        return WaitFor([&] { return Bank() == words; });
    }

    // The order of these members matters. The folder must exist before the board puts its link
    // there, and destruction runs backwards, so the processor goes before the window, platform,
    // environment and board it works with.
    CTempDir m_dir;
    CBoardProcess m_board;
    CScopedEnv m_com1;
    CFakePlatform m_platform;
    CFakeNotifyWindow m_window;
    std::unique_ptr<CCommandProcessor> m_pProcessor;
};
} // namespace

// With the echo off, writes change the chip but send nothing back that could update the bank, so
// only a read reveals them.
TEST_F(BoardE2ETest, SynchronizeReadsWhatChangedBehindThePcsBack)
{
    m_pProcessor->RunCommand("echo_off");
    m_pProcessor->RunCommand("wr 1236");
    m_pProcessor->RunCommand("wr a5f0");
    m_pProcessor->RunCommand("echo_on");
    // This answer follows the two writes, so an echo of them would have come by now and the check
    // for defaults is not just early.
    ASSERT_TRUE(WaitForLine("-> Now echoing"));
    EXPECT_EQ(Bank(), kDefaults);

    m_pProcessor->RunCommand("rd");
    EXPECT_TRUE(WaitForBank({0xa5f0, 0x2a02, 0x0004, 0x1236, 0x0008, 0x000a}));

    // One register on its own, as the bank's read hook asks for it.
    m_pProcessor->RunCommand("echo_off");
    m_pProcessor->RunCommand("wr 0018");
    m_pProcessor->RunCommand("rd 4");
    EXPECT_TRUE(WaitForBank({0xa5f0, 0x2a02, 0x0004, 0x1236, 0x0018, 0x000a}));
}

TEST_F(BoardE2ETest, WriteEchoesAndBoardReportsUpdateTheBank)
{
    m_pProcessor->RunCommand("wr 2b02");
    EXPECT_TRUE(WaitForBank({0xa400, 0x2b02, 0x0004, 0x0006, 0x0008, 0x000a}));
    // Sets bit 14 (hex e) of register 5, turning 0x000a into 0x400a.
    m_pProcessor->RunCommand("wrb 5e 11");
    EXPECT_TRUE(WaitForBank({0xa400, 0x2b02, 0x0004, 0x0006, 0x0008, 0x400a}));
    m_pProcessor->RunCommand("r");
    EXPECT_TRUE(WaitForBank(kDefaults));
}

// RVol is the second hex digit of register 0, 4 in 0xa400. A smaller number is louder: vol_up goes
// from 4 to 3, mute gives 15, and unmute returns to the 3 from before the mute, not to the
// default.
TEST_F(BoardE2ETest, VolumeCommandsMoveRVolInTheBank)
{
    EXPECT_EQ(m_pProcessor->GetBitfield("RVol", 1), 4);
    m_pProcessor->RunCommand("vol_up");
    EXPECT_TRUE(WaitFor([&] { return m_pProcessor->GetBitfield("RVol", 1) == 3; }));
    m_pProcessor->RunCommand("mute");
    EXPECT_TRUE(WaitFor([&] { return m_pProcessor->GetBitfield("RVol", 1) == 15; }));
    m_pProcessor->RunCommand("unmute");
    EXPECT_TRUE(WaitFor([&] { return m_pProcessor->GetBitfield("RVol", 1) == 3; }));
    m_pProcessor->RunCommand("vol_down");
    EXPECT_TRUE(WaitFor([&] { return m_pProcessor->GetBitfield("RVol", 1) == 4; }));
}

TEST_F(BoardE2ETest, SavedSetupRestoresEveryRegisterAfterReset)
{
    for (const char* psz : {"set RVol 9", "set TVol 1", "set HDly 2", "set TDbtS 5", "set RGain 3", "set AECD 1"})
        EXPECT_FALSE(m_pProcessor->RunCommand(psz).empty()) << psz;
    // Each set changes one register: RVol 9 makes a400 into a900, TDbtS 5 adds 5 << 10 = 0x1400 to
    // 0006, and RGain 3 adds 3 << 6 = 0xc0 to 0008.
    const Words saved = {0xa900, 0x2102, 0x0204, 0x1406, 0x00c8, 0x020a};
    EXPECT_EQ(Bank(), saved);

    // The setup file as the File menu saves it.
    const std::string setup = (m_dir.Path() / "setup.txt").string();
    {
        std::ofstream file(setup);
        for (int word : Bank())
        {
            char sz[16];
            std::snprintf(sz, sizeof sz, "wr %04x", word);
            file << sz << "\ndelay 350\n";
        }
    }

    m_pProcessor->RunCommand("r");
    // The defaults must be seen first; otherwise the bank could still hold the saved words and the
    // next wait would pass without the script.
    ASSERT_TRUE(WaitForBank(kDefaults));
    m_pProcessor->RunCommand("script " + setup + " " + (m_dir.Path() / "setup.log").string());
    EXPECT_TRUE(WaitForBank(saved));
    // The chip holds them too: a bank changed on the PC alone reads back.
    m_pProcessor->SetBitfield("RVol", 0, 1);
    m_pProcessor->RunCommand("rd");
    EXPECT_TRUE(WaitForBank(saved));
}
