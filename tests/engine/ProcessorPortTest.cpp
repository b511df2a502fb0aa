// The processor against a real pseudo-terminal behind COM1: what reaches the
// wire, opening and closing, and a close while the receive thread waits for
// the UI thread to show a line.

#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"

#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
using Lines = std::vector<std::string>;

class ProcessorPortTest : public ::testing::Test
{
protected:
    ProcessorPortTest()
        : m_com1("VXB2710_COM1", m_pty.SlavePath())
        , m_com2("VXB2710_COM2", (m_dir.Path() / "absent2").string())
        , m_com3("VXB2710_COM3", (m_dir.Path() / "absent3").string())
    {
    }

    CTempDir m_dir;
    CPseudoTerminal m_pty;
    CScopedEnv m_com1, m_com2, m_com3;
    CFakePlatform m_platform;
    CFakeNotifyWindow m_window;
};

TEST_F(ProcessorPortTest, BankWritesAndBoardCommandsReachTheWire)
{
    CCommandProcessor processor(&m_window, &m_platform);
    EXPECT_EQ(processor.GetBoardLink()->GetPortNumber(), 1);
    EXPECT_EQ(m_window.Lines(), (Lines{"Opened COM1"}));
    m_window.Clear();
    EXPECT_EQ(processor.RunCommand("set RVol 5"), "5");
    EXPECT_EQ(m_pty.ReadUntil("wr a500\r"), "wr a500\r");
    EXPECT_EQ(m_window.Lines(), (Lines{"Sent command: wr a500\r", "Set( RVol: 5 ) succeeded."}));

    m_pty.ClearReceived();
    processor.RunCommand("hardware 0");
    processor.RunCommand("set RVol 7");
    processor.RunCommand("ver 1 2");
    EXPECT_EQ(m_pty.ReadUntil("ver 1 2\r"), "ver 1 2\r");
}

TEST_F(ProcessorPortTest, OpenAndCloseChangeThePort)
{
    CCommandProcessor processor(&m_window, &m_platform);
    m_window.Clear();
    EXPECT_EQ(processor.RunCommand("open"), "1");
    EXPECT_EQ(processor.RunCommand("close"), "");
    processor.RunCommand("ver");
    EXPECT_EQ(processor.RunCommand("open 1"), "1");
    processor.RunCommand("r");
    EXPECT_EQ(m_pty.ReadUntil("r\r"), "r\r");
    EXPECT_EQ(m_window.Lines(),
              (Lines{"COM1 now closed.", "Error sending command: ver\r", "Opened COM1", "Sent command: r\r"}));
    EXPECT_GT(m_window.Refreshes(), 0);

    // A failing open closes the port that was open and keeps the remembered one.
    m_window.Clear();
    EXPECT_EQ(processor.RunCommand("open 3"), "");
    EXPECT_EQ(processor.GetRememberedPort(), 1);
    processor.RunCommand("ver");
    EXPECT_EQ(m_window.Lines(), (Lines{"Unable to open COM3", "Error sending command: ver\r"}));
}

// The port stored for the next start: the last one that opened (or the
// stored one while none has opened), until "close" chooses none. COM1 opens,
// COM2 and COM3 do not.
struct SRememberCase
{
    int nStored;
    Lines astrCommands;
    int nRemembered;
};

const SRememberCase kRememberCases[] = {
    {1, {}, 1},
    {1, {"open 3", "open"}, 1},
    {1, {"open 3", "open 2", "open"}, 1},
    {3, {"open"}, 3},
    {3, {"open 2"}, 3},
    {3, {"open 1"}, 1},
    {0, {"open"}, 0},
    {0, {"open 1", "open 3"}, 1},
    {1, {"close"}, 0},
    {1, {"close", "open 3", "open"}, 0},
    {1, {"close", "open 1"}, 1},
};

TEST_F(ProcessorPortTest, FailedOpensKeepTheRememberedPortAndCloseForgetsIt)
{
    for (const SRememberCase& c : kRememberCases)
    {
        std::string trace = "stored " + std::to_string(c.nStored) + ":";
        for (const std::string& command : c.astrCommands)
            trace += " \"" + command + "\"";
        SCOPED_TRACE(trace);
        m_platform.m_mapSettings["Comm/Port"] = c.nStored;
        {
            CCommandProcessor processor(&m_window, &m_platform);
            for (const std::string& command : c.astrCommands)
                processor.RunCommand(command);
            EXPECT_EQ(processor.GetRememberedPort(), c.nRemembered);
        }
        EXPECT_EQ(m_platform.m_mapSettings["Comm/Port"], c.nRemembered);
    }
}

TEST_F(ProcessorPortTest, CloseNamesThePortThenRemembersNone)
{
    CCommandProcessor processor(&m_window, &m_platform);
    m_window.Clear();
    processor.RunCommand("close");
    processor.RunCommand("close");
    EXPECT_EQ(m_window.Lines(), (Lines{"COM1 now closed.", "COM0 now closed."}));
}

TEST_F(ProcessorPortTest, BoardLinesArePrinted)
{
    CCommandProcessor processor(&m_window, &m_platform);
    ASSERT_TRUE(m_pty.Write("VXB2710 v1.0\r\n"));
    EXPECT_TRUE(m_window.WaitForLine("-> VXB2710 v1.0"));
}

TEST_F(ProcessorPortTest, CloseWhileReceiveThreadWaitsForTheUiThread)
{
    CQueuedNotifyWindow window;
    CCommandProcessor processor(&window, &m_platform);
    ASSERT_TRUE(m_pty.Write("first\r\n"));
    testsupport::WaitFor([&] { return window.Wakes() > 0; });
    ASSERT_GT(window.Wakes(), 0);
    // The receive thread now waits in Print; closing must not hang.
    processor.RunCommand("close");
    EXPECT_EQ(window.Lines(), (Lines{"Opened COM1", "-> first", "COM1 now closed."}));
}
}
