// The device goes away while the board is sending (a pulled USB adapter):
// the program must not crash or spin, the serial log must not fill up, later
// commands must report the failed send, and the port must work again once a
// device is back.

#include "FaultSupport.h"

#include "engine/CommandProcessor.h"
#include "link/SerialLog.h"

#include <gtest/gtest.h>

namespace
{
using namespace faults;

const std::string kVersionLine = "-> VXB2710 firmware version 1.0 (virtual)";

class HangupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_platform.m_mapSettings["Comm/Port"] = 0;
        CSerialLog::Start();
        m_window.Watch(kVersionLine);
        m_window.Watch("Error sending command: ver\r");
    }
    void TearDown() override { CSerialLog::Stop(); }

    CTempDir m_dir;
    CFakePlatform m_platform;
    CCountingWindow m_window;
};

TEST_F(HangupTest, DeviceLostWhileSendingLeavesAClosablePort)
{
    // A text flood far longer than the test: the board is still sending when
    // it pulls the cable after its third answer.
    CBoardProcess board({"--flood", "100000000000", "--hangup-after", "3"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    CCommandProcessor processor(&m_window, &m_platform);
    ASSERT_EQ(processor.RunCommand("open 1"), "1");

    for (int i = 0; i < 3; ++i)
        processor.RunCommand("ver");
    ASSERT_TRUE(WaitFor([&] { return board.HasExited(); })) << "the board did not hang up";
    ASSERT_TRUE(WaitFor([&] { return m_window.Seen(kVersionLine) > 0; }));

    // With the device gone, a send fails and says so.
    processor.RunCommand("ver");
    EXPECT_EQ(m_window.Seen("Error sending command: ver\r"), 1);

    // Neither the receive thread nor anything else may keep the CPU busy or
    // keep writing the log now. A second of CPU time is measured here, not
    // waited for.
    const std::uintmax_t logBefore = FileSize("rs232err.txt");
    const double cpuBefore = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(CpuSeconds() - cpuBefore, 0.5) << "something spins after the hang-up";
    EXPECT_LT(FileSize("rs232err.txt") - logBefore, 1024u) << "the log grows by itself";

    // Every further command adds its own few log texts and nothing more.
    const std::uintmax_t logAfterIdle = FileSize("rs232err.txt");
    for (int i = 0; i < 100; ++i)
        processor.RunCommand("ver");
    EXPECT_EQ(m_window.Seen("Error sending command: ver\r"), 101);
    EXPECT_LT(FileSize("rs232err.txt") - logAfterIdle, 100u * 128u);

    m_window.Clear();
    processor.RunCommand("close");
    EXPECT_EQ(m_window.Lines(), std::vector<std::string>{"COM1 now closed."});

    // A device is back (a new board behind the same name): open and talk.
    CBoardProcess second;
    ASSERT_FALSE(second.GetSlavePath().empty());
    CScopedEnv com1Again("VXB2710_COM1", second.GetSlavePath());
    EXPECT_EQ(processor.RunCommand("open 1"), "1");
    processor.RunCommand("ver");
    EXPECT_TRUE(WaitFor([&] { return m_window.Seen(kVersionLine) > 0; }));
    EXPECT_EQ(m_window.Seen("Error sending command: ver\r"), 0);
}

// A hang-up before any byte came, while the port was opened and closed
// again and again, must never leave a thread behind or a close waiting.
TEST_F(HangupTest, CloseAfterHangupReturnsAndReopenFailsCleanly)
{
    auto board = std::make_unique<CBoardProcess>(std::vector<std::string>{"--hangup-after", "1"});
    ASSERT_FALSE(board->GetSlavePath().empty());
    const std::string slave = board->GetSlavePath();
    CScopedEnv com1("VXB2710_COM1", slave);
    CCommandProcessor processor(&m_window, &m_platform);
    ASSERT_EQ(processor.RunCommand("open 1"), "1");
    processor.RunCommand("ver");
    ASSERT_TRUE(WaitFor([&] { return board->HasExited(); }));
    const std::size_t descriptors = OpenDescriptors();

    m_window.Clear();
    processor.RunCommand("close");
    // The device itself is gone: opening it again fails with the message.
    EXPECT_EQ(processor.RunCommand("open 1"), "");
    EXPECT_EQ(m_window.Lines(), (std::vector<std::string>{"COM1 now closed.", "Unable to open COM1"}));
    EXPECT_LT(OpenDescriptors(), descriptors);
}
}
