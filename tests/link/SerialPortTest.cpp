// The serial port and board link on a real pseudo-terminal, receive thread
// running; the test plays the board on the master side.
#include "LinkTestSupport.h"
#include "support/RecordingHost.h"

#include "engine/SyncPrintQueue.h"
#include "link/BoardLink.h"
#include "link/RS232.h"
#include "registers/RegisterBank.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>

using linktest::CLinkTest;
using testsupport::WaitFor;

namespace
{
// Records every chunk the receive thread delivers. The first delivery can be
// held until the test releases it, so that bytes pile up meanwhile.
class CRecordingPort : public CRS232
{
public:
    ~CRecordingPort() { CloseConnection(); }

    void OnReceive(const char* data, int count) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_chunks.emplace_back(data, static_cast<std::size_t>(count));
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return !m_bHoldFirst || m_chunks.size() > 1 || m_bReleased; });
    }

    void HoldFirstDelivery() { m_bHoldFirst = true; }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bReleased = true;
        m_cv.notify_all();
    }

    std::vector<std::string> Chunks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_chunks;
    }
    std::string Received()
    {
        std::string all;
        for (const std::string& chunk : Chunks())
            all += chunk;
        return all;
    }
    bool WaitReceived(std::size_t count)
    {
        return WaitFor([&] { return Received().size() >= count; });
    }

    int Device() const { return m_hComm; }
    int Waiting() const
    {
        int count = -1;
        ioctl(m_hComm, FIONREAD, &count);
        return count;
    }
    pthread_t ThreadHandle() { return m_pThread->native_handle(); }
    void SetBaudRate(std::uint32_t baud) { m_dwBaudRate = baud; }
    void DropWakeEvent()
    {
        ::close(m_hWakeEvent);
        m_hWakeEvent = -1;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_chunks;
    bool m_bHoldFirst = false;
    bool m_bReleased = false;
};

constexpr int kPort = 3;

class CSerialPortTest : public CLinkTest
{
protected:
    void SetUp() override
    {
        CLinkTest::SetUp();
        ASSERT_TRUE(m_pty.Ok());
        m_pty.ExportAs(kPort);
    }

    CPseudoTerminal m_pty{CPseudoTerminal::ESlave::Free};
};

TEST_F(CSerialPortTest, PortNumberThroughOpenAndClose)
{
    CRecordingPort port;
    EXPECT_EQ(port.GetPortNumber(), 1);
    EXPECT_EQ(port.CloseConnection(), 0);
    EXPECT_EQ(port.GetPortNumber(), 1);

    ASSERT_EQ(port.OpenConnection(kPort), 1);
    EXPECT_EQ(port.GetPortNumber(), kPort);
    EXPECT_EQ(port.CloseConnection(), 1);
    EXPECT_EQ(port.GetPortNumber(), 0);
    EXPECT_EQ(port.CloseConnection(), 0);

    setenv("VXB2710_COM4", (m_tempDir / "no-such-device").c_str(), 1);
    EXPECT_EQ(port.OpenConnection(4), 0);
    EXPECT_EQ(port.GetPortNumber(), 0);
}

TEST_F(CSerialPortTest, RefusedLineSettingsKeepRequestedNumber)
{
    {
        std::ofstream("plain-file") << "not a terminal";
    }
    setenv("VXB2710_COM2", (m_tempDir / "plain-file").c_str(), 1);
    CRecordingPort port;
    EXPECT_EQ(port.OpenConnection(2), 0);
    EXPECT_EQ(port.GetPortNumber(), 2);
    EXPECT_EQ(port.CloseConnection(), 0);
    EXPECT_EQ(Log(), "CRS232::CRS232() complete.\n");
}

TEST_F(CSerialPortTest, FailedThreadStartKeepsRequestedNumber)
{
    CRecordingPort port;
    port.DropWakeEvent();
    // Leave room for the device only, so the wake-up descriptor cannot be made.
    int a = dup(0);
    int b = dup(0);
    ASSERT_GE(a, 0);
    ASSERT_GT(b, a);
    ::close(a);
    ::close(b);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(b);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int result = port.OpenConnection(kPort);
    setrlimit(RLIMIT_NOFILE, &old);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(port.GetPortNumber(), kPort);
    EXPECT_EQ(port.Device(), -1);
    EXPECT_EQ(Log(),
              "CRS232::CRS232() complete.\n"
              "CRS232::OpenConnection() failed to create CommWatchThread.\n");
    // With descriptors to spare again, the port opens normally.
    EXPECT_EQ(port.OpenConnection(kPort), 1);
}

TEST_F(CSerialPortTest, LineSettingsAreRaw19200EightNoneOne)
{
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    ASSERT_EQ(link.OpenConnection(kPort), 1);
    // The slave is held exclusively; read its settings through the master,
    // which shares them.
    termios tio{};
    ASSERT_EQ(tcgetattr(m_pty.MasterFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B19200);
    EXPECT_EQ(cfgetispeed(&tio), B19200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST_F(CSerialPortTest, SecondOpenOfTheSameDeviceFails)
{
    CRecordingPort first;
    CRecordingPort second;
    ASSERT_EQ(first.OpenConnection(kPort), 1);
    EXPECT_EQ(second.OpenConnection(kPort), 0);
    EXPECT_EQ(second.GetPortNumber(), 0);
    EXPECT_EQ(first.CloseConnection(), 1);
    EXPECT_EQ(second.OpenConnection(kPort), 1);
}

TEST_F(CSerialPortTest, ReopenRestartsTheReceiveThread)
{
    CRecordingPort port;
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    ASSERT_TRUE(m_pty.Write("one"));
    ASSERT_TRUE(port.WaitReceived(3));

    ASSERT_EQ(port.OpenConnection(kPort), 1);
    EXPECT_EQ(port.GetPortNumber(), kPort);
    ASSERT_TRUE(m_pty.Write("two"));
    ASSERT_TRUE(port.WaitReceived(6));
    EXPECT_EQ(port.Received(), "onetwo");
    EXPECT_EQ(Log(),
              "CRS232::CRS232() complete.\n"
              "CRS232::OpenConnection() successfully created CommWatchThread.\n"
              "CRS232::OpenConnection() successfully created CommWatchThread.\n");
}

TEST_F(CSerialPortTest, WaitingBytesComeInChunksOfAtMost127InOrder)
{
    CRecordingPort port;
    port.HoldFirstDelivery();
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    ASSERT_TRUE(m_pty.Write("!"));
    ASSERT_TRUE(WaitFor([&] { return port.Chunks().size() == 1; }));

    // The thread is held in its first delivery; 300 bytes pile up meanwhile.
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(m_pty.Write(data));
    ASSERT_TRUE(WaitFor([&] { return port.Waiting() == 300; }));
    port.Release();
    ASSERT_TRUE(port.WaitReceived(301));

    const std::vector<std::string> chunks = port.Chunks();
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0], "!");
    EXPECT_EQ(chunks[1].size(), 127u);
    EXPECT_EQ(chunks[2].size(), 127u);
    EXPECT_EQ(chunks[3].size(), 46u);
    EXPECT_EQ(chunks[1] + chunks[2] + chunks[3], data);
}

TEST_F(CSerialPortTest, SendLineWritesTextAndCarriageReturn)
{
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    ASSERT_EQ(link.OpenConnection(kPort), 1);
    std::string line = "ver";
    EXPECT_EQ(link.SendLine(line), 1);
    EXPECT_EQ(line, "ver\r");
    EXPECT_EQ(m_pty.Read(4), "ver\r");
    EXPECT_EQ(Log(),
              "CRS232::CRS232() complete.\n"
              "CRS232::OpenConnection() successfully created CommWatchThread.\n"
              "WCB: ver\r");
}

TEST_F(CSerialPortTest, WriteWithNoPortFailsAndIsLogged)
{
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    std::string line = "ver";
    EXPECT_EQ(link.SendLine(line), 0);
    EXPECT_EQ(line, "ver\r");
    EXPECT_EQ(Log(),
              "CRS232::CRS232() complete.\n"
              "WCB: ver\rWCB WriteFile Failed: UnknownWCBError\n");
}

TEST_F(CSerialPortTest, WriteThatWaitsForRoomLogsByteCount)
{
    CRecordingPort port;
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    // Far more than a pseudo-terminal buffers; a zero byte cuts the logged text.
    std::string data(1 << 20, 'x');
    data[3] = '\0';
    std::string drained;
    std::thread board([&] { drained = m_pty.Read(data.size()); });
    EXPECT_EQ(port.WriteBlock(data.data(), static_cast<unsigned>(data.size())), 1);
    board.join();
    EXPECT_EQ(drained, data);
    EXPECT_EQ(Log(),
              "CRS232::CRS232() complete.\n"
              "CRS232::OpenConnection() successfully created CommWatchThread.\n"
              "WCB: xxxWCB WriteFile Failed: I/O Pending - 1048576 bytes written\n");
}

TEST_F(CSerialPortTest, WriteThatTimesOutReportsBytesSent)
{
    CRecordingPort port;
    // 19200 / 38400 gives no per-byte allowance: the time-out is one second.
    port.SetBaudRate(38400);
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    const std::string data(1 << 20, 'y');
    EXPECT_EQ(port.WriteBlock(data.data(), static_cast<unsigned>(data.size())), 1);
    const std::string log = Log();
    const std::string head =
        "CRS232::CRS232() complete.\n"
        "CRS232::OpenConnection() successfully created CommWatchThread.\n"
        "WCB: " +
        data + "WCB WriteFile Failed: I/O Pending - Probable Write Timeout: Total of ";
    ASSERT_EQ(log.substr(0, head.size()), head);
    const long sent = std::stol(log.substr(head.size()));
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<long>(data.size()));
    EXPECT_EQ(log.substr(head.size()), std::to_string(sent) + " bytes sent\n");
}

TEST(SerialPortTimeout, GrowsWithBytesAtLowerSpeeds)
{
    struct Port : CRS232
    {
        explicit Port(std::uint32_t baud) { m_dwBaudRate = baud; }
    };
    EXPECT_EQ(Port(19200).WriteTimeout(10), 1010);
    EXPECT_EQ(Port(9600).WriteTimeout(10), 1020);
    EXPECT_EQ(Port(38400).WriteTimeout(10), 1000);
    EXPECT_EQ(Port(0).WriteTimeout(10), 1000);
}

TEST_F(CSerialPortTest, WorksWithoutALogFile)
{
    CSerialLog::Start((m_tempDir / "missing-folder" / "rs232err.txt").string());
    CRecordingPort port;
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    EXPECT_EQ(port.WriteBlock("ver\r", 4), 1);
    EXPECT_EQ(m_pty.Read(4), "ver\r");
    ASSERT_TRUE(m_pty.Write("ok"));
    EXPECT_TRUE(port.WaitReceived(2));
}

TEST_F(CSerialPortTest, LostDeviceStopsReadingWithoutSpinning)
{
    CRecordingPort port;
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    m_pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return Log().find("CommWatchError\n") != std::string::npos; }));

    clockid_t clock{};
    ASSERT_EQ(pthread_getcpuclockid(port.ThreadHandle(), &clock), 0);
    timespec before{}, after{};
    clock_gettime(clock, &before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    clock_gettime(clock, &after);
    const double cpu = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(cpu, 0.2);

    EXPECT_EQ(port.WriteBlock("ver\r", 4), 0);
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.find("CommWatchError\n")),
              "CommWatchError\n"
              "WCB: ver\rWCB WriteFile Failed: UnknownWCBError\n");
    EXPECT_EQ(port.GetPortNumber(), kPort);
    EXPECT_EQ(port.CloseConnection(), 1);

    CPseudoTerminal replacement{CPseudoTerminal::ESlave::Free};
    ASSERT_TRUE(replacement.Ok());
    replacement.ExportAs(kPort);
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    ASSERT_TRUE(replacement.Write("back"));
    EXPECT_TRUE(port.WaitReceived(4));
    EXPECT_EQ(port.WriteBlock("ver\r", 4), 1);
    EXPECT_EQ(replacement.Read(4), "ver\r");
}

TEST_F(CSerialPortTest, BoardLinesReachTheOwnerAndTheBank)
{
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    host.Clear();
    ASSERT_EQ(link.OpenConnection(kPort), 1);
    ASSERT_TRUE(m_pty.Write("VXB2710 v1.0\r\n>wr 1234\r\n>"));
    ASSERT_TRUE(WaitFor([&] { return host.Events().size() >= 3; }));
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"-> VXB2710 v1.0", "-> wr 1234", "refresh"}));
    int word = 0;
    bank.GetRegister(2, word, 1);
    EXPECT_EQ(word, 0x1234);
}

// Writes text to the master a few bytes at a time with a pause between, as a
// UART at the line's speed hands bytes over; then sends nothing more.
bool Trickle(CPseudoTerminal& pty, const std::string& text, std::size_t chunk)
{
    for (std::size_t at = 0; at < text.size(); at += chunk)
    {
        if (!pty.Write(text.substr(at, chunk)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// However the board's bytes trickle in, every line arrives whole and in
// order; the last one ends in a bare carriage return and nothing follows it,
// so it must be handed on without waiting for more bytes.
TEST_F(CSerialPortTest, LinesTrickledInSmallWritesArriveWholeAndInOrder)
{
    const std::string stream =
        "VXB2710 firmware version 1.0\r\n>Keypad scan: no key down\r\n>"
        "Noise floor estimate -62 dBm on the line side\r\n>Status: ok\r";
    const std::vector<std::string> lines = {"-> VXB2710 firmware version 1.0", "-> Keypad scan: no key down",
                                            "-> Noise floor estimate -62 dBm on the line side", "-> Status: ok"};
    for (const std::size_t chunk : {1, 2, 5, 40})
    {
        CRecordingHost host;
        CRegisterBank bank(&host, 0);
        CBoardLink link(&host, &bank);
        host.Clear();
        ASSERT_EQ(link.OpenConnection(kPort), 1) << "chunks of " << chunk;
        ASSERT_TRUE(Trickle(m_pty, stream, chunk)) << "chunks of " << chunk;
        EXPECT_TRUE(WaitFor([&] { return host.Events().size() >= lines.size(); })) << "chunks of " << chunk;
        EXPECT_EQ(host.Events(), lines) << "chunks of " << chunk;
        ASSERT_EQ(link.CloseConnection(), 1);
    }
}

// A line's end reaches the owner while the board, having sent it, waits for
// a command: nothing more arrives to push it through.
TEST_F(CSerialPortTest, ALineEndIsHandedOnWhileTheBoardWaits)
{
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    host.Clear();
    ASSERT_EQ(link.OpenConnection(kPort), 1);
    std::vector<std::string> printed;
    for (const std::string line : {"wr 1234", "Tone receiver idle", "a400"})
    {
        ASSERT_TRUE(Trickle(m_pty, line + "\r", 1));
        printed.push_back("-> " + line);
        ASSERT_TRUE(WaitFor([&] { return host.Prints().Lines() == printed; })) << line;
    }
}

// Closing while a line trickles in (the receive thread between two reads of
// it) returns, and the port opens again and goes on.
TEST_F(CSerialPortTest, CloseWhileALineTricklesInReturns)
{
    CRecordingPort port;
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_EQ(port.OpenConnection(kPort), 1) << "round " << round;
        const std::size_t before = port.Received().size();
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            while (!stop && m_pty.Write("x"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(port.WaitReceived(before + 3)) << "round " << round;
        std::future<int> closed = std::async(std::launch::async, [&] { return port.CloseConnection(); });
        const bool returned = closed.wait_for(testsupport::kDeadline) == std::future_status::ready;
        stop = true;
        writer.join();
        ASSERT_TRUE(returned) << "round " << round;
        EXPECT_EQ(closed.get(), 1);
    }
    ASSERT_EQ(port.OpenConnection(kPort), 1);
    ASSERT_TRUE(m_pty.Write("end"));
    EXPECT_TRUE(WaitFor([&] { return port.Received().ends_with("end"); }));
}

// A line fragment received before a close is joined to the first data after
// the next open.
TEST_F(CSerialPortTest, PartialLineSurvivesReopen)
{
    struct CountingLink : CBoardLink
    {
        using CBoardLink::CBoardLink;
        ~CountingLink() { CloseConnection(); }
        void OnReceive(const char* data, int count) override
        {
            CBoardLink::OnReceive(data, count);
            m_nReceived += count;
        }
        std::atomic<int> m_nReceived{0};
    };
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CountingLink link(&host, &bank);
    host.Clear();
    ASSERT_EQ(link.OpenConnection(kPort), 1);
    ASSERT_TRUE(m_pty.Write("par"));
    ASSERT_TRUE(WaitFor([&] { return link.m_nReceived == 3; }));
    ASSERT_EQ(link.CloseConnection(), 1);
    ASSERT_EQ(link.OpenConnection(kPort), 1);
    ASSERT_TRUE(m_pty.Write("tial\r\n"));
    ASSERT_TRUE(WaitFor([&] { return !host.Events().empty(); }));
    EXPECT_EQ(host.Events(), std::vector<std::string>{"-> partial"});
}

// An owner whose Print from another thread waits until the "UI" thread has
// delivered the line, as the console does.
class CBlockingHost : public CCommandHost
{
public:
    CBlockingHost() : CCommandHost(nullptr) {}

    void Print(const std::string&, int) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const unsigned long ticket = ++m_nQueued;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_nServiced >= ticket; });
    }
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char*, int, int) override { return 0; }

    void Service()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nServiced = m_nQueued;
        m_cv.notify_all();
    }
    // The "event loop" of the UI thread until `count` lines were delivered.
    bool ServiceUntil(unsigned long count)
    {
        const auto end = std::chrono::steady_clock::now() + testsupport::kDeadline;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_nServiced < count)
        {
            if (!m_cv.wait_until(lock, end, [&] { return m_nQueued > m_nServiced; }))
                return false;
            m_nServiced = m_nQueued;
            m_cv.notify_all();
        }
        return true;
    }
    unsigned long Serviced()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nServiced;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    unsigned long m_nQueued = 0;
    unsigned long m_nServiced = 0;
};

TEST_F(CSerialPortTest, CloseWhileALineWaitsForTheUiThreadNeverHangs)
{
    CBlockingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    link.SetCloseWaitHook([&] { host.Service(); });

    for (int round = 0; round < 200; ++round)
    {
        CPseudoTerminal board{CPseudoTerminal::ESlave::Free};
        ASSERT_TRUE(board.Ok());
        board.ExportAs(kPort);
        ASSERT_EQ(link.OpenConnection(kPort), 1) << "round " << round;
        const int flags = fcntl(board.MasterFd(), F_GETFL);
        fcntl(board.MasterFd(), F_SETFL, flags | O_NONBLOCK);

        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const std::string lines = "line one\r\nline two\r\n>";
            while (!stop)
            {
                pollfd pfd{board.MasterFd(), POLLOUT, 0};
                if (poll(&pfd, 1, 5) > 0 && (pfd.revents & POLLOUT))
                {
                    if (::write(board.MasterFd(), lines.data(), lines.size()) < 0 && errno != EAGAIN)
                        break;
                }
            }
        });
        const unsigned long before = host.Serviced();
        ASSERT_TRUE(host.ServiceUntil(before + 1 + round % 3)) << "round " << round;
        EXPECT_EQ(link.CloseConnection(), 1);
        stop = true;
        writer.join();
    }
}
}

namespace
{
// Checks that every chunk is handed on inside a burst.
class CBurstPort : public CRecordingPort
{
public:
    void OnReceive(const char* data, int count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mxBurst);
            if (!m_bInBurst)
                ++m_nOutside;
        }
        CRecordingPort::OnReceive(data, count);
    }

    std::mutex m_mxBurst;
    bool m_bInBurst = false;
    int m_nOutside = 0;
};

TEST_F(CSerialPortTest, ReceivedBytesComeInBoundedBurstsBetweenTheHooks)
{
    CBurstPort port;
    int nested = 0;
    std::size_t largest = 0;
    std::size_t atBegin = 0;
    port.SetReceiveBurstHooks(
        [&] {
            const std::size_t now = port.Received().size();
            std::lock_guard<std::mutex> lock(port.m_mxBurst);
            if (port.m_bInBurst)
                ++nested;
            port.m_bInBurst = true;
            atBegin = now;
        },
        [&](EBurstWait) {
            const std::size_t now = port.Received().size();
            std::lock_guard<std::mutex> lock(port.m_mxBurst);
            largest = std::max(largest, now - atBegin);
            port.m_bInBurst = false;
        });
    ASSERT_EQ(port.OpenConnection(kPort), 1);

    // Written while the thread reads, so a drain may run past the cap and
    // be split there.
    std::string data;
    for (int i = 0; i < 300000; ++i)
        data += static_cast<char>('a' + i % 26);
    std::thread writer([&] { EXPECT_TRUE(m_pty.Write(data)); });
    ASSERT_TRUE(port.WaitReceived(data.size()));
    writer.join();
    port.CloseConnection();

    EXPECT_EQ(port.Received(), data);
    std::lock_guard<std::mutex> lock(port.m_mxBurst);
    EXPECT_FALSE(port.m_bInBurst);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(port.m_nOutside, 0);
    EXPECT_GT(largest, 0u);
    EXPECT_LT(largest, static_cast<std::size_t>(CRS232::kMaxBurstBytes) + 127);
}
}

namespace
{
// The board link's console lines go through the print queue as the
// desktop's do: this thread is the UI thread and shows them when it services
// the queue. Shown lines and refresh requests are recorded in one order.
class CQueuedConsoleHost : public CCommandHost
{
public:
    CQueuedConsoleHost()
        : CCommandHost(nullptr), m_queue([this](const std::string& text, int) { Record(text); }, [this] { ++m_nWakes; })
    {
    }
    ~CQueuedConsoleHost() { m_queue.Shutdown(); }

    void Attach(CBoardLink& link)
    {
        link.SetReceiveBurstHooks([this] { m_queue.BeginBurst(); },
                                  [this](EBurstWait wait) { m_queue.EndBurst(wait); });
        link.SetCloseWaitHook([this] { m_queue.Service(); });
    }

    void Print(const std::string& text, int newline) override
    {
        ++m_nQueued;
        m_queue.Send(text, newline);
    }
    void NotifyRefresh(int) override { Record("refresh"); }
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char*, int, int) override { return 0; }

    // The event loop of the UI thread until done() or the deadline.
    bool ServiceUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + testsupport::kDeadline;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            m_queue.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_astrEvents;
    }
    int Queued() const { return m_nQueued; }
    // The calls that asked the UI thread to service the queue.
    int Wakes() const { return m_nWakes; }
    // The console's next show is due: lines that can wait for it do.
    void HoldWakes() { m_queue.HoldWakes(); }
    void ServiceHeld() { m_queue.ServiceHeld(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_astrEvents.clear();
    }

private:
    void Record(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_astrEvents.push_back(event);
    }

    std::atomic<int> m_nQueued{0};
    std::atomic<int> m_nWakes{0};
    std::mutex m_mutex;
    std::vector<std::string> m_astrEvents;
    CSyncPrintQueue m_queue;
};

// A board link on COM3 whose lines go through the host's queue.
struct SQueuedLink
{
    SQueuedLink()
    {
        g_bReadBackArmed = 0;
        g_nReadBackCount = 0;
        host.Attach(link);
        host.Clear();
    }

    CQueuedConsoleHost host;
    CRegisterBank bank{&host, 0};
    CBoardLink link{&host, &bank};
};

int Word(CRegisterBank& bank, int reg)
{
    int word = 0;
    bank.GetRegister(reg, word, 1);
    return word;
}

// While the UI thread shows nothing (a script runs), text lines are read
// and queued one write after another; a register word waits until its line
// and every line before it are shown, then it is stored and asks for a
// refresh.
TEST_F(CSerialPortTest, TextLinesGoOnWhileTheUiThreadIsBusyAndWordsWaitForTheirLines)
{
    SQueuedLink queued;
    CQueuedConsoleHost& host = queued.host;
    ASSERT_EQ(queued.link.OpenConnection(kPort), 1);

    const std::vector<std::string> lines = {"Keypad scan: no key down", "Line monitor: on hook, no ring",
                                            "Tone receiver idle", "wr 1234"};
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        ASSERT_TRUE(m_pty.Write(lines[i] + "\r\n>"));
        ASSERT_TRUE(WaitFor([&] { return host.Queued() == static_cast<int>(i + 1); })) << lines[i];
        shown.push_back("-> " + lines[i]);
    }
    // The receive thread waits in the burst of the word for the UI thread.
    EXPECT_TRUE(host.Events().empty());
    EXPECT_NE(Word(queued.bank, 2), 0x1234);

    shown.push_back("refresh");
    EXPECT_TRUE(host.ServiceUntil([&] { return host.Events().size() >= shown.size(); }));
    EXPECT_EQ(host.Events(), shown);
    EXPECT_EQ(Word(queued.bank, 2), 0x1234);
}

// Lines the receive thread queued without waiting are all shown, whole and
// in order, by the time a close returns: lines that came whole, and lines
// trickling in a byte at a time while the close happens.
TEST_F(CSerialPortTest, CloseShowsEveryLineTheReceiveThreadQueued)
{
    for (const bool trickle : {false, true})
    {
        SQueuedLink queued;
        CQueuedConsoleHost& host = queued.host;
        ASSERT_EQ(queued.link.OpenConnection(kPort), 1);

        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (int n = 0; !stop; ++n)
            {
                const std::string line = "line " + std::to_string(n) + "\r\n";
                if (!(trickle ? Trickle(m_pty, line, 1) : m_pty.Write(line)))
                    break;
                if (!trickle && n == 2)
                    break;
            }
        });
        EXPECT_TRUE(WaitFor([&] { return host.Queued() >= 3; })) << "trickle " << trickle;
        EXPECT_EQ(queued.link.CloseConnection(), 1);
        const int lines = host.Queued();
        stop = true;
        writer.join();

        const std::vector<std::string> events = host.Events();
        ASSERT_EQ(events.size(), static_cast<std::size_t>(lines)) << "trickle " << trickle;
        for (std::size_t n = 0; n < events.size(); ++n)
            EXPECT_EQ(events[n], "-> line " + std::to_string(n)) << "trickle " << trickle;
    }
}

// However a line ends, its end reaches the console while the board, having
// sent it, sends nothing more; a word's refresh comes after its line.
TEST_F(CSerialPortTest, ALineIsShownWhileTheBoardWaitsWhateverEndsIt)
{
    for (const std::string end : {"\r", "\r\n", "\r\n>"})
    {
        SQueuedLink queued;
        CQueuedConsoleHost& host = queued.host;
        ASSERT_EQ(queued.link.OpenConnection(kPort), 1);
        std::vector<std::string> shown;
        for (const std::string line : {"wr 1234", "Tone receiver idle", "a400"})
        {
            ASSERT_TRUE(Trickle(m_pty, line + end, 1));
            shown.push_back("-> " + line);
            if (line == "wr 1234")
                shown.push_back("refresh");
            EXPECT_TRUE(host.ServiceUntil([&] { return host.Events() == shown; }))
                << line << " ended by " << end.size();
        }
        EXPECT_EQ(Word(queued.bank, 2), 0x1234);
        ASSERT_EQ(queued.link.CloseConnection(), 1);
    }
}

// While the console's next show is due, a trickle of text lines, one write
// each, and the echo of a register write reach the queue without waking the
// UI thread; the word waits for the show, which shows every line in order,
// and is stored and asks for its refresh after it. Once the show has been, a
// line wakes the UI thread again.
TEST_F(CSerialPortTest, AHeldShowTakesATrickleWithoutWakesAndItsWordsAfterTheirLines)
{
    SQueuedLink queued;
    CQueuedConsoleHost& host = queued.host;
    ASSERT_EQ(queued.link.OpenConnection(kPort), 1);
    host.HoldWakes();

    const std::vector<std::string> lines = {"Keypad scan: no key down", "Line monitor: on hook, no ring", "wr 1234",
                                            "Tone receiver idle"};
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        ASSERT_TRUE(m_pty.Write(lines[i] + "\r\n>"));
        shown.push_back("-> " + lines[i]);
        if (lines[i] == "wr 1234")
            shown.push_back("refresh");
        // The word's burst waits for the show: the line after it is not read.
        if (i + 1 < lines.size())
        {
            ASSERT_TRUE(WaitFor([&] { return host.Queued() == static_cast<int>(i + 1); })) << lines[i];
        }
    }
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(host.Queued(), 3);
    EXPECT_EQ(host.Wakes(), 0);
    EXPECT_TRUE(host.Events().empty());
    EXPECT_NE(Word(queued.bank, 2), 0x1234);

    host.ServiceHeld();
    EXPECT_TRUE(host.ServiceUntil([&] { return host.Events().size() >= shown.size(); }));
    EXPECT_EQ(host.Events(), shown);
    EXPECT_EQ(Word(queued.bank, 2), 0x1234);
    // The line after the word's store came when no show was held.
    EXPECT_EQ(host.Wakes(), 1);
    ASSERT_EQ(queued.link.CloseConnection(), 1);
}
}
