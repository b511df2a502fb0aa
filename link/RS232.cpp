#include "RS232.h"

#include "DeviceWatch.h"
#include "OpenFailure.h"
#include "SerialLog.h"

#include "registers/NotifyWindow.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
struct DeviceLookup
{
    std::mutex mutex;
    std::function<std::string(int)> lookup;
};

DeviceLookup& TheDeviceLookup()
{
    static DeviceLookup instance;
    return instance;
}

struct BaudEntry
{
    std::uint32_t rate;
    speed_t speed;
};

const BaudEntry kBaudRates[] = {
    {110, B110},   {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},     {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// Modem-line changes are refused by pseudo-terminals; that is harmless.
void ChangeModemLines(int fd, unsigned long request, int bits)
{
    if (fd >= 0)
        ioctl(fd, request, &bits);
}

// The device node behind a path; the path itself when it leads nowhere.
std::string NodeOf(const std::string& path)
{
    std::string node = DeviceNode(path);
    return node.empty() ? path : node;
}

// A pass of fewer bytes than this is a trickle: they come about as fast as
// a serial line carries them. Floods come in passes of kilobytes.
constexpr unsigned kTrickleBytes = 1024;
// After a pass of a trickle the thread sleeps until about this many more
// characters could have arrived at the line's speed, at most kMaxGather: so
// a line's end reaches the console at most that much later than it would
// otherwise, and the thread wakes a few times per line, not for every byte.
constexpr unsigned kGatherChars = 16;
constexpr auto kMaxGather = std::chrono::milliseconds(10);

// The data as the log shows it: up to its first zero byte.
std::string LogText(const char* data, unsigned count)
{
    if (!data)
        return {};
    const char* end = std::find(data, data + count, '\0');
    return std::string(data, end);
}
}

CRS232::CRS232()
{
    InitIOEvents();
    CSerialLog::Write("CRS232::CRS232() complete.\n");
}

CRS232::~CRS232()
{
    if (m_bConnected)
        CloseConnection();
    if (m_hWakeEvent >= 0)
        ::close(m_hWakeEvent);
    m_hWakeEvent = -1;
    // The log is process-wide and outlives any one port object; Stop() closes it.
    CSerialLog::Write("CRS232::~CRS232() complete.\n");
}

void CRS232::OnReceive(const char*, int)
{
}

int CRS232::InitIOEvents()
{
    if (m_hWakeEvent < 0)
        m_hWakeEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_hWakeEvent >= 0 ? 1 : 0;
}

int CRS232::OpenConnection(int port)
{
    m_nPort = 0;
    if (m_bConnected)
        CloseConnection();

    const std::string path = DevicePath(port);
    const int fd = OpenDevice(path);
    if (fd < 0)
    {
        FailOpen(port, path, OpenFailureText(errno, path));
        return 0;
    }
    return StartConnection(port, path, fd);
}

int CRS232::Reconnect()
{
    const SPortStatus status = GetStatus();
    if (!m_bConnected || !m_bDeviceLost)
        return 0;
    // The new device is opened before the lost one is let go, so that a
    // device not back yet leaves the port as it was.
    const int fd = OpenDevice(status.strDevice);
    if (fd < 0)
        return 0;
    const int port = m_nPort;
    CloseConnection();
    return StartConnection(port, status.strDevice, fd);
}

int CRS232::OpenDevice(const std::string& path)
{
    // O_NONBLOCK: neither the open (carrier detect) nor a write may hang;
    // writes that cannot complete at once wait in WriteBlock with a time-out.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Exclusive use: flock keeps out every other opener that also locks
    // (root ignores TIOCEXCL), TIOCEXCL keeps out plain openers.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ioctl(fd, TIOCEXCL);
    return fd;
}

int CRS232::StartConnection(int port, const std::string& path, int fd)
{
    m_hComm = fd;
    m_bDeviceLost = false;

    m_nPort = static_cast<std::uint8_t>(port);
    tcflush(m_hComm, TCIOFLUSH);

    errno = 0;
    if (!SetupConnection())
    {
        const int error = errno;
        m_bConnected = 0;
        CloseDevice();
        FailOpen(port, path, OpenFailureText(error, path));
        return 0;
    }

    m_bConnected = 1;
    m_nAheadPos = 0;
    m_nAheadLen = 0;
    OnOpened();
    bool started = false;
    if (InitIOEvents())
    {
        std::uint64_t stale = 0;
        while (::read(m_hWakeEvent, &stale, sizeof stale) > 0)
        {
        }
        {
            std::lock_guard<std::mutex> lock(m_mxThread);
            m_bThreadEnded = false;
        }
        try
        {
            m_pThread = std::make_unique<std::thread>(&CRS232::RunWatchThread, this);
            started = true;
        }
        catch (const std::exception&)
        {
            std::lock_guard<std::mutex> lock(m_mxThread);
            m_bThreadEnded = true;
        }
    }
    if (!started)
    {
        CSerialLog::Write("CRS232::OpenConnection() failed to create CommWatchThread.\n");
        m_bConnected = 0;
        CloseDevice();
        FailOpen(port, path, "the receive thread could not be started");
        return 0;
    }

    CSerialLog::Write("CRS232::OpenConnection() successfully created CommWatchThread.\n");
    ChangeModemLines(m_hComm, TIOCMBIS, TIOCM_DTR | TIOCM_RTS);
    m_bWriteFailed = false;
    const std::string node = NodeOf(path);
    UpdateStatus([&](SPortStatus& status) {
        status = SPortStatus{};
        status.nPort = port;
        status.strDevice = path;
        status.strNode = node;
        status.bOpen = true;
    });
    return 1;
}

void CRS232::FailOpen(int port, const std::string& path, const std::string& reason)
{
    const std::string node = NodeOf(path);
    UpdateStatus([&](SPortStatus& status) {
        status.nPort = port;
        status.strDevice = path;
        status.strNode = node;
        status.bOpen = false;
        status.bDeviceLost = false;
        status.bBoardRead = false;
        status.strOpenError = reason;
    });
}

int CRS232::SetupConnection()
{
    if (m_hComm < 0)
        return 0;
    termios tio{};
    if (tcgetattr(m_hComm, &tio) != 0)
        return 0;

    const BaudEntry* baud = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                         [this](const BaudEntry& e) { return e.rate == m_dwBaudRate; });
    if (baud == std::end(kBaudRates))
        return 0;

    cfmakeraw(&tio);
    cfsetispeed(&tio, baud->speed);
    cfsetospeed(&tio, baud->speed);

    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (m_nByteSize)
    {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    case 8:
        tio.c_cflag |= CS8;
        break;
    default:
        return 0;
    }
    switch (m_nParity)
    {
    case 0:
        break;
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return 0;
    }
    if (m_nParity != 0)
        tio.c_iflag |= INPCK;
    // Linux has no 1.5 stop bits; the driver sends 1.5 for 5-bit characters
    // when two are asked for.
    if (m_nStopBits == 1 || m_nStopBits == 2)
        tio.c_cflag |= CSTOPB;
    else if (m_nStopBits != 0)
        return 0;
    // Bit 0 (DSR/DTR handshake) has no counterpart in termios.
    if (m_nFlowCtrl & 2)
        tio.c_cflag |= CRTSCTS;
    if (m_nFlowCtrl & 4)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;

    // CLOCAL: a missing carrier must not hang up the line.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(m_hComm, TCSANOW, &tio) == 0 ? 1 : 0;
}

int CRS232::CloseConnection()
{
    if (!m_bConnected)
        return 0;
    m_bConnected = 0;
    m_nPort = 0;

    std::uint64_t one = 1;
    if (::write(m_hWakeEvent, &one, sizeof one) < 0)
    {
        // The counter cannot overflow from one write; the thread is awake anyway.
    }

    // The receive thread may be waiting in OnReceive for this very thread (a
    // console line); the hook delivers such work while we wait, so the wait
    // always ends.
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_mxThread);
            if (m_cvThread.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_bThreadEnded; }))
                break;
        }
        if (m_fnCloseWaitHook)
            m_fnCloseWaitHook();
    }
    if (m_pThread)
    {
        m_pThread->join();
        m_pThread.reset();
    }
    // Lines the thread queued without waiting for them are shown before the
    // close returns, as they are when it waited.
    if (m_fnCloseWaitHook)
        m_fnCloseWaitHook();

    CloseDevice();
    UpdateStatus([](SPortStatus& status) {
        status.bOpen = false;
        status.bDeviceLost = false;
        status.bBoardRead = false;
    });
    return 1;
}

void CRS232::CloseDevice()
{
    if (m_hComm < 0)
        return;
    ChangeModemLines(m_hComm, TIOCMBIC, TIOCM_DTR);
    tcflush(m_hComm, TCIOFLUSH);
    ioctl(m_hComm, TIOCNXCL);
    ::close(m_hComm);
    m_hComm = -1;
}

int CRS232::GetPortNumber()
{
    return m_nPort;
}

long long CRS232::WriteTimeout(unsigned count) const
{
    const unsigned multiplier = m_dwBaudRate ? 19200u / m_dwBaudRate : 0u;
    return 1000 + static_cast<long long>(multiplier) * count;
}

int CRS232::WriteBlock(const char* data, unsigned count)
{
    if (m_hComm < 0 || m_bDeviceLost || (!data && count > 0))
    {
        CSerialLog::Write("WCB: " + LogText(data, count));
        CSerialLog::Write("WCB WriteFile Failed: ");
        CSerialLog::Write("UnknownWCBError\n");
        NoteWrite(false);
        return 0;
    }

    ssize_t written = count > 0 ? ::write(m_hComm, data, count) : 0;
    int error = errno;
    CSerialLog::Write("WCB: " + LogText(data, count));
    if (written == static_cast<ssize_t>(count))
    {
        NoteWrite(true);
        return 1;
    }

    CSerialLog::Write("WCB WriteFile Failed: ");
    if (written < 0 && error != EAGAIN && error != EINTR)
    {
        CSerialLog::Write("UnknownWCBError\n");
        NoteWrite(false);
        return 0;
    }
    CSerialLog::Write("I/O Pending - ");

    // The output queue is full: wait for room until the write time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeout(count));
    unsigned total = written > 0 ? static_cast<unsigned>(written) : 0;
    while (total < count)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{m_hComm, POLLOUT, 0};
        int r = poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            continue;
        if (r < 0 || !(pfd.revents & POLLOUT))
        {
            CSerialLog::Write("WCBError\n");
            break;
        }
        ssize_t n = ::write(m_hComm, data + total, count - total);
        if (n > 0)
            total += static_cast<unsigned>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
        {
            CSerialLog::Write("WCBError\n");
            break;
        }
    }

    char text[96];
    if (total == count)
        std::snprintf(text, sizeof text, "%ld bytes written\n", static_cast<long>(total));
    else
        std::snprintf(text, sizeof text, "Probable Write Timeout: Total of %ld bytes sent\n", static_cast<long>(total));
    CSerialLog::Write(text);
    // Reported as issued, as the platform did; the board still missed bytes.
    NoteWrite(total == count);
    return 1;
}

unsigned CRS232::ReadBlock(char* buffer, unsigned max)
{
    if (m_hComm < 0 || !buffer || max == 0)
        return 0;
    if (m_nAheadPos == m_nAheadLen)
    {
        m_nAheadPos = 0;
        m_nAheadLen = 0;
        // The line is raw with no minimum count: a read returns at once with
        // what is waiting, up to the buffer's size, or 0 with nothing; so a
        // read that leaves room took every byte, and no count is asked first.
        const ssize_t r = ::read(m_hComm, m_aReadAhead.data(), m_aReadAhead.size());
        if (r <= 0)
        {
            // EIO: the far end has gone, with nothing waiting; the receive
            // loop reports that.
            if (r < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                CSerialLog::Write("UnknownRCBError\n");
            return 0;
        }
        m_nAheadLen = static_cast<unsigned>(r);
        m_bAheadTookAll = m_nAheadLen < m_aReadAhead.size();
    }
    const unsigned n = std::min(max, m_nAheadLen - m_nAheadPos);
    std::memcpy(buffer, m_aReadAhead.data() + m_nAheadPos, n);
    m_nAheadPos += n;
    return n;
}

void CRS232::RunWatchThread()
{
    CommWatchThread(this);
    {
        std::lock_guard<std::mutex> lock(m_mxThread);
        m_bThreadEnded = true;
    }
    m_cvThread.notify_all();
}

// The receive loop. It wakes on any received byte rather than emulating the
// line-feed event character: the board link assembles the same lines from
// any split of the stream. While bytes trickle in, it sleeps a few character
// times after each pass and then reads on (see kGatherChars); bytes that
// come a line at a time are read as they come.
unsigned CRS232::CommWatchThread(void* pPort)
{
    CRS232* self = static_cast<CRS232*>(pPort);
    bool reading = true;
    // When bytes were last handed on: a sleep that found nothing does not
    // count, or every line after one would look like a trickle.
    std::chrono::steady_clock::time_point lastDelivery{};
    // Bytes of a flood: passes of at least kTrickleBytes, which waited for
    // us, since the last pause. Paced lines are read as they come, in
    // shorter passes. Once the device stays empty for a gather time after
    // more than a burst of them, the flood has ended.
    unsigned flood = 0;

    while (self->m_bConnected)
    {
        pollfd fds[2] = {{self->m_hWakeEvent, POLLIN, 0}, {self->m_hComm, POLLIN, 0}};
        const int gatherMs = static_cast<int>((self->GatherTime().count() + 999) / 1000);
        int r = poll(fds, reading ? 2 : 1, reading && flood > kMaxBurstBytes ? gatherMs : -1);
        if (r == 0)
        {
            self->BeginBurst();
            self->EndBurst(EBurstWait::FloodEnd);
            flood = 0;
            continue;
        }
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            CSerialLog::Write("CommWatchError\n");
            return 1;
        }
        if (fds[0].revents & POLLIN)
        {
            std::uint64_t count = 0;
            while (::read(self->m_hWakeEvent, &count, sizeof count) > 0)
            {
            }
            continue;
        }
        if (!reading)
            continue;

        bool lost = (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if (fds[1].revents & POLLIN)
        {
            // Woken this soon after the last bytes, they trickle in (a
            // UART's byte or two at a time), not a line at a time.
            const bool trickling = std::chrono::steady_clock::now() - lastDelivery < self->GatherTime();
            if (!trickling)
                flood = 0;
            unsigned delivered = self->DeliverWaiting();
            if (delivered >= kTrickleBytes)
                flood += delivered;
            if (delivered == 0 && self->m_bConnected)
                lost = self->ReadAfterEmptyWake() || lost;
            // Everything read has been handed on (its lines on their way to
            // the console) before each sleep, so only bytes arriving
            // meanwhile wait. After the board's prompt nothing is due.
            while (delivered > 0)
            {
                lastDelivery = std::chrono::steady_clock::now();
                if (!trickling || lost || delivered >= kTrickleBytes || !self->m_bConnected || self->AtAnswerEnd())
                    break;
                self->WaitToGather();
                delivered = self->DeliverWaiting();
            }
        }
        if (lost)
        {
            // The device went away. Stop reading (its poll would report the
            // hang-up for ever) and wait only for CloseConnection.
            CSerialLog::Write("CommWatchError\n");
            self->m_bDeviceLost = true;
            self->UpdateStatus([](SPortStatus& status) { status.bDeviceLost = true; });
            reading = false;
        }
    }
    return 0;
}

unsigned CRS232::DeliverWaiting()
{
    char buffer[127] = {};
    unsigned delivered = 0;
    unsigned inBurst = 0;
    // Stops early when the port is being closed, so a board that never
    // pauses cannot hold CloseConnection up.
    while (m_bConnected)
    {
        const unsigned n = ReadBlock(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (delivered == 0)
            BeginBurst();
        OnReceive(buffer, static_cast<int>(n));
        std::memset(buffer, 0, sizeof buffer);
        delivered += n;
        inBurst += n;
        // A board that never pauses still gets its lines shown steadily, and
        // we never read far ahead of the console.
        if (inBurst >= kMaxBurstBytes)
        {
            EndBurst(EBurstWait::ShownSoon);
            BeginBurst();
            inBurst = 0;
        }
        // A trickle that was read whole is done: asking the device again
        // would find nothing, or the first of the next bytes.
        if (m_nAheadPos == m_nAheadLen && m_bAheadTookAll && delivered < kTrickleBytes)
            break;
    }
    // A flood waits for its lines to be shown, so that we never read far
    // ahead of the console; a trickle only when the link needs them shown,
    // and then they may be shown at the console's next show.
    if (delivered > 0)
        EndBurst(delivered >= kTrickleBytes ? EBurstWait::ShownSoon : TrickleWait());
    return delivered;
}

bool CRS232::ReadAfterEmptyWake()
{
    char buffer[127] = {};
    const ssize_t n = ::read(m_hComm, buffer, sizeof buffer);
    if (n > 0)
    {
        BeginBurst();
        OnReceive(buffer, static_cast<int>(n));
        EndBurst(TrickleWait());
        return false;
    }
    return n == 0 || (errno != EAGAIN && errno != EINTR);
}

std::chrono::microseconds CRS232::GatherTime() const
{
    // Start and stop bits around each character, and a parity bit.
    const unsigned bits = 1u + m_nByteSize + (m_nParity ? 1u : 0u) + (m_nStopBits ? 2u : 1u);
    const long long micros = m_dwBaudRate ? 1000000LL * kGatherChars * bits / m_dwBaudRate : 0;
    return std::min(std::chrono::microseconds(micros), std::chrono::microseconds(kMaxGather));
}

void CRS232::WaitToGather()
{
    const long long wait = GatherTime().count();
    const timespec timeout{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000 * 1000)};
    // The close's wake event ends the sleep at once; an interrupted sleep
    // just reads a little early.
    pollfd wake{m_hWakeEvent, POLLIN, 0};
    ppoll(&wake, 1, &timeout, nullptr);
}

void CRS232::SetCloseWaitHook(std::function<void()> hook)
{
    m_fnCloseWaitHook = std::move(hook);
}

void CRS232::SetReceiveBurstHooks(std::function<void()> begin, std::function<void(EBurstWait wait)> end)
{
    m_fnBurstBegin = std::move(begin);
    m_fnBurstEnd = std::move(end);
}

void CRS232::BeginBurst()
{
    if (m_fnBurstBegin)
        m_fnBurstBegin();
    OnReceiveBurstBegin();
}

void CRS232::EndBurst(EBurstWait wait)
{
    if (m_fnBurstEnd)
        m_fnBurstEnd(wait);
    OnReceiveBurstEnd();
}

EBurstWait CRS232::TrickleWait() const
{
    return BurstNeedsShown() ? EBurstWait::Shown : EBurstWait::None;
}

std::string CRS232::DevicePath(int port)
{
    std::string path;
    DeviceSource(port, path);
    return path;
}

std::string CRS232::DeviceVariable(int port)
{
    return "VXB2710_COM" + std::to_string(port);
}

CRS232::EDeviceSource CRS232::DeviceSource(int port, std::string& path)
{
    if (const char* value = std::getenv(DeviceVariable(port).c_str()); value && *value)
    {
        path = value;
        return EDeviceSource::Environment;
    }
    {
        DeviceLookup& lookup = TheDeviceLookup();
        std::lock_guard<std::mutex> lock(lookup.mutex);
        if (lookup.lookup)
        {
            path = lookup.lookup(port);
            if (!path.empty())
                return EDeviceSource::Lookup;
        }
    }
    path = "/dev/ttyS" + std::to_string(port - 1);
    return EDeviceSource::Default;
}

SPortStatus CRS232::GetStatus() const
{
    std::lock_guard<std::mutex> lock(m_mxStatus);
    return m_status;
}

void CRS232::SetStatusListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_mxStatus);
    m_fnStatusListener = std::move(listener);
}

void CRS232::SetBoardRead()
{
    UpdateStatus([](SPortStatus& status) { status.bBoardRead = status.bOpen; });
}

void CRS232::NoteWrite(bool ok)
{
    // Only a change takes the lock and tells the listener.
    if (m_bWriteFailed.exchange(!ok) != ok)
        return;
    UpdateStatus([ok](SPortStatus& status) { status.bWriteFailed = !ok; });
}

void CRS232::UpdateStatus(const std::function<void(SPortStatus&)>& change)
{
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(m_mxStatus);
        const SPortStatus before = m_status;
        change(m_status);
        if (m_status == before)
            return;
        listener = m_fnStatusListener;
    }
    // Outside the lock: the listener may read the status at once.
    if (listener)
        listener();
}

void CRS232::SetDeviceLookup(std::function<std::string(int port)> lookup)
{
    DeviceLookup& instance = TheDeviceLookup();
    std::lock_guard<std::mutex> guard(instance.mutex);
    instance.lookup = std::move(lookup);
}
