// What the serial port tells the displays about its connection: the status
// through opens, failures, closes, a lost device and failing writes, the
// listener told once per change and never per received line, the board read
// back, and reopening a lost device when it is back. Real pseudo-terminals.
#include "LinkTestSupport.h"
#include "support/RecordingHost.h"

#include "link/BoardLink.h"
#include "registers/RegisterBank.h"

#include <atomic>
#include <fstream>
#include <memory>

#include <sys/file.h>
#include <unistd.h>

using linktest::CLinkTest;
using testsupport::WaitFor;

namespace
{
class PortStatusTest : public CLinkTest
{
protected:
    void SetUp() override
    {
        CLinkTest::SetUp();
        ASSERT_TRUE(m_pty.Ok());
        // Port 1 leads to the pseudo-terminal. Tests that need another device point VXB2710_COM2
        // at it.
        m_pty.ExportAs(1);
        m_link.SetStatusListener([this] { ++m_nChanges; });
    }
    void TearDown() override
    {
        // The counter is declared after the link and so destroyed before it. Closing here keeps
        // the receive thread from calling the listener on a counter that is gone.
        m_link.CloseConnection();
        CLinkTest::TearDown();
    }

    SPortStatus Status() const { return m_link.GetStatus(); }

    CPseudoTerminal m_pty{CPseudoTerminal::ESlave::Free};
    CRecordingHost m_host;
    CRegisterBank m_bank{&m_host, 0};
    CBoardLink m_link{&m_host, &m_bank};
    // Atomic, because the listener runs on the receive thread as well as on the test's own.
    std::atomic<int> m_nChanges{0};
};

TEST_F(PortStatusTest, OpenAndCloseAreTold)
{
    EXPECT_FALSE(Status().bOpen);
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    SPortStatus status = Status();
    EXPECT_TRUE(status.bOpen);
    EXPECT_EQ(status.nPort, 1);
    EXPECT_EQ(status.strDevice, m_pty.SlavePath());
    EXPECT_FALSE(status.bDeviceLost || status.bWriteFailed || status.bBoardRead);
    EXPECT_EQ(status.strOpenError, "");
    EXPECT_EQ(m_nChanges, 1);

    ASSERT_EQ(m_link.CloseConnection(), 1);
    status = Status();
    EXPECT_FALSE(status.bOpen);
    // A close keeps the number of the port that was open, so the display can still name it.
    EXPECT_EQ(status.nPort, 1);
    EXPECT_EQ(m_nChanges, 2);
    // Nothing changes, nothing is told.
    m_link.CloseConnection();
    EXPECT_EQ(m_nChanges, 2);
}

struct SFailureCase
{
    const char* pszName;
    // Builds the path when the case runs, since the folder and the terminal's name are known only
    // then; the plain file is also created here.
    std::function<std::string(const std::filesystem::path& dir, const std::string& slave)> fnDevice;
    const char* pszReason;
};

TEST_F(PortStatusTest, FailedOpensSayWhichDeviceAndWhy)
{
    // Held by another program that locks it, as this program does.
    const int other = ::open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // An flock lock belongs to the open file description, not to the process, so this one shuts
    // out the link's own open just as another program's would.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    const SFailureCase cases[] = {
        {"missing", [](const auto& dir, const auto&) { return (dir / "ttyUSB7").string(); }, "No such device"},
        {"plain file",
         [](const auto& dir, const auto&) {
             std::ofstream(dir / "plain") << "text";
             return (dir / "plain").string();
         },
         "not a serial device"},
        {"in use", [](const auto&, const auto& slave) { return slave; }, "in use by another program"},
    };
    for (const SFailureCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string device = c.fnDevice(m_tempDir, m_pty.SlavePath());
        setenv("VXB2710_COM2", device.c_str(), 1);
        EXPECT_EQ(m_link.OpenConnection(2), 0);
        const SPortStatus status = Status();
        EXPECT_FALSE(status.bOpen);
        // A failed open reports the port and device that were asked for, not the ones used before.
        EXPECT_EQ(status.nPort, 2);
        EXPECT_EQ(status.strDevice, device);
        EXPECT_EQ(status.strOpenError, c.pszReason);
    }
    ::close(other);

    // The next open that works forgets the reason.
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    EXPECT_EQ(Status().strOpenError, "");
}

TEST_F(PortStatusTest, PermissionDeniedNamesTheDevicesGroup)
{
    // Root passes permission checks, so the open would not be refused for the reason tested here.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens any device";
    const std::filesystem::path device = m_tempDir / "locked";
    std::ofstream(device) << "";
    std::filesystem::permissions(device, std::filesystem::perms::none);
    setenv("VXB2710_COM2", device.c_str(), 1);
    EXPECT_EQ(m_link.OpenConnection(2), 0);
    // The file's group is the user's own here; a serial device's is dialout.
    EXPECT_EQ(Status().strOpenError.rfind("Permission denied", 0), 0u) << Status().strOpenError;
}

TEST_F(PortStatusTest, ReceivedLinesChangeNothing)
{
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    // Taken after the open, which is a change of its own.
    const int before = m_nChanges;
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(m_pty.Write(lines));
    // Each text line gives one event and no refresh, so 500 events mean that all lines were
    // handled before the count is compared.
    ASSERT_TRUE(WaitFor([&] { return m_host.Events().size() >= 500; }));
    EXPECT_EQ(m_nChanges, before);
}

TEST_F(PortStatusTest, LostDeviceIsToldFromTheReceiveThread)
{
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    m_pty.CloseMaster();
    // The loss is noticed on the receive thread, some time after the master closes, so the test
    // has to wait for it.
    ASSERT_TRUE(WaitFor([&] { return Status().bDeviceLost; }));
    // A lost port still counts as open until it is closed or reconnected. The two changes are the
    // open and the loss.
    EXPECT_TRUE(Status().bOpen);
    EXPECT_EQ(m_nChanges, 2);

    ASSERT_EQ(m_link.CloseConnection(), 1);
    EXPECT_FALSE(Status().bDeviceLost);
}

TEST_F(PortStatusTest, FailingWritesAreToldOncePerChange)
{
    std::string line = "ver";
    // No port has been opened yet, so the write fails at once, and this first failure is the one
    // change told.
    EXPECT_EQ(m_link.SendLine(line), 0);
    EXPECT_TRUE(Status().bWriteFailed);
    EXPECT_EQ(m_nChanges, 1);
    for (int i = 0; i < 10; ++i)
    {
        // SendLine appends a carriage return to the string it is given, so the text is set anew
        // for each call.
        line = "ver";
        m_link.SendLine(line);
    }
    EXPECT_EQ(m_nChanges, 1);

    // An open starts afresh; a write that works clears a failure.
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    // The open cleared the flag, so the failure checked at the end can only come from the write to
    // the lost device.
    EXPECT_FALSE(Status().bWriteFailed);
    m_pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return Status().bDeviceLost; }));
    line = "ver";
    EXPECT_EQ(m_link.SendLine(line), 0);
    EXPECT_TRUE(Status().bWriteFailed);
}

TEST_F(PortStatusTest, BoardReadOnceEveryRegisterCameBack)
{
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    // Echoes of writes and a partial read-back do not count.
    ASSERT_TRUE(m_pty.Write("wr a500\r\nrd\r\na400\r\n2a02\r\n0004\r\n"));
    ASSERT_TRUE(WaitFor([&] { return m_host.Events().size() >= 6; }));
    // The words a400, 2a02 and 0004 belong to registers 0, 1 and 2. Registers 3, 4 and 5 have not
    // come back, so the board does not count as read.
    EXPECT_FALSE(Status().bBoardRead);
    ASSERT_TRUE(m_pty.Write("rd\r\na400\r\n2a02\r\n0004\r\n0006\r\n0008\r\n000a\r\n"));
    ASSERT_TRUE(WaitFor([&] { return Status().bBoardRead; }));
    const int changes = m_nChanges;
    ASSERT_TRUE(m_pty.Write("rd\r\na400\r\n2a02\r\n0004\r\n0006\r\n0008\r\n000a\r\n"));
    ASSERT_TRUE(WaitFor([&] { return m_host.Events().size() >= 20; }));
    EXPECT_EQ(m_nChanges, changes);

    // A new connection has read nothing yet.
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    // Opening again without a close in between also starts a new connection and drops what was
    // known about the board.
    EXPECT_FALSE(Status().bBoardRead);
}

TEST_F(PortStatusTest, ReconnectWaitsForTheDeviceUnderTheSamePath)
{
    // The device's stable name is a link, as /dev/serial/by-id has.
    const std::filesystem::path name = m_tempDir / "by-id-board";
    std::filesystem::create_symlink(m_pty.SlavePath(), name);
    setenv("VXB2710_COM2", name.c_str(), 1);
    // There is nothing to reconnect before the first open, nor while the open port is healthy, and
    // both return 0.
    EXPECT_EQ(m_link.Reconnect(), 0);
    ASSERT_EQ(m_link.OpenConnection(2), 1);
    EXPECT_EQ(m_link.Reconnect(), 0) << "nothing was lost";

    m_pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return Status().bDeviceLost; }));
    // The old device cannot be opened: the port stays lost.
    EXPECT_EQ(m_link.Reconnect(), 0);
    // A failed attempt leaves the state as it was, so Reconnect can be tried again later.
    EXPECT_TRUE(Status().bDeviceLost);

    CPseudoTerminal second{CPseudoTerminal::ESlave::Free};
    ASSERT_TRUE(second.Ok());
    // The old link has to go first, because create_symlink fails on a name that exists.
    std::filesystem::remove(name);
    std::filesystem::create_symlink(second.SlavePath(), name);
    ASSERT_EQ(m_link.Reconnect(), 1);
    const SPortStatus status = Status();
    EXPECT_TRUE(status.bOpen);
    EXPECT_FALSE(status.bDeviceLost);
    EXPECT_EQ(status.nPort, 2);
    // The status keeps the path the port was opened by, while strNode gives the device that the
    // link now resolves to.
    EXPECT_EQ(status.strDevice, name.string());
    EXPECT_EQ(status.strNode, second.SlavePath());
    EXPECT_EQ(m_link.GetPortNumber(), 2);

    ASSERT_TRUE(second.Write("back\r\n"));
    // A line from the second terminal shows that the reconnected port is being read again, not
    // just marked open.
    EXPECT_TRUE(WaitFor([&] {
        const auto events = m_host.Events();
        return !events.empty() && events.back() == "-> back";
    }));
}
}
