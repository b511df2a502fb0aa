#include "board/PtyServer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// Reads from the master at most this much at a time; the firmware's answers
// to one read stay small.
constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kWriteChunk = 16384;
// A board line is far shorter; random bytes or a lost line feed must not
// make one write of everything queued.
constexpr std::size_t kLineWriteCap = 256;
// No more input is taken while this much output waits: a PC that does not
// read stalls the board, as a full UART buffer would.
constexpr std::size_t kOutputCap = 256 * 1024;
// The flood is made in slices and only while the queue is low, so that
// answers are not stuck behind megabytes of chatter.
constexpr std::size_t kFloodSlice = 16384;
constexpr auto kHangupGrace = std::chrono::seconds(3);
// Output is taken as delivered once the slave's input queue is empty this
// long after the last write (the kernel moves written bytes on lazily).
constexpr auto kSettleTime = std::chrono::milliseconds(50);
// A PC purges its input right after it opens the port, and what came before
// the purge is gone: the flood starts at the purge, or this long after the
// open for a PC that does not purge.
constexpr auto kPurgeWait = std::chrono::seconds(1);

std::string ErrnoText(const char* pszWhat)
{
    return std::string(pszWhat) + ": " + std::strerror(errno);
}

void SetRaw(int nFd)
{
    termios tio{};
    if (tcgetattr(nFd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tcsetattr(nFd, TCSANOW, &tio);
}

// The earlier of two poll time-outs, -1 standing for none.
int EarlierTimeout(int a, int b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

std::string ReadLink(const std::string& strPath)
{
    std::array<char, PATH_MAX> buffer{};
    const ssize_t n = readlink(strPath.c_str(), buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}
} // namespace

CPtyServer::CPtyServer(const SBoardOptions& options)
    : m_options(options)
    , m_board(options.bEcho)
    , m_faults(options.bDropCr, options.dNoise, options.nSeed)
    , m_flood(options.bFloodSession  ? EFloodKind::Session
              : options.bFloodRandom ? EFloodKind::Random
                                     : EFloodKind::Chatter,
              options.nSeed)
    , m_nFloodLeft(options.nFloodBytes)
{
}

CPtyServer::~CPtyServer()
{
    CloseLine();
    if (m_nNotify >= 0)
        close(m_nNotify);
    if (m_nRecord >= 0)
        close(m_nRecord);
    RemoveLink();
}

bool CPtyServer::Open(std::string& strError)
{
    if (!m_options.strRecord.empty())
    {
        m_nRecord = open(m_options.strRecord.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (m_nRecord < 0)
        {
            strError = ErrnoText(("cannot create " + m_options.strRecord).c_str());
            return false;
        }
    }
    m_nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nMaster < 0)
    {
        strError = ErrnoText("posix_openpt");
        return false;
    }
    std::array<char, 128> name{};
    if (grantpt(m_nMaster) != 0 || unlockpt(m_nMaster) != 0 || ptsname_r(m_nMaster, name.data(), name.size()) != 0)
    {
        strError = ErrnoText("pseudo-terminal set-up");
        return false;
    }
    m_strSlavePath = name.data();
    fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    // Packet mode tells the board when the PC purges its input.
    int packet = 1;
    if (ioctl(m_nMaster, TIOCPKT, &packet) != 0)
    {
        strError = ErrnoText("packet mode");
        return false;
    }

    m_nSlave = open(m_strSlavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_nSlave < 0)
    {
        strError = ErrnoText(m_strSlavePath.c_str());
        return false;
    }
    // Raw on the slave: the line discipline must neither echo the board's
    // output back to it nor translate line ends.
    SetRaw(m_nSlave);

    // Watch before anyone can learn the path, so no open is missed.
    m_nNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_nNotify >= 0)
        m_nWatch = inotify_add_watch(m_nNotify, m_strSlavePath.c_str(), IN_OPEN | IN_CLOSE);
    if (m_nWatch < 0)
        std::fprintf(stderr, "vxb2710-board: cannot watch %s (%s); taking the port as always open\n",
                     m_strSlavePath.c_str(), std::strerror(errno));

    if (!m_options.strLink.empty())
    {
        const std::string& link = m_options.strLink;
        struct stat st
        {
        };
        if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        {
            strError = link + " exists and is not a symbolic link";
            return false;
        }
        // Made under a temporary name and renamed, so the link never points
        // nowhere for a program that waits for it.
        const std::string temp = link + ".tmp" + std::to_string(getpid());
        unlink(temp.c_str());
        if (symlink(m_strSlavePath.c_str(), temp.c_str()) != 0)
        {
            strError = ErrnoText(temp.c_str());
            return false;
        }
        if (rename(temp.c_str(), link.c_str()) != 0)
        {
            strError = ErrnoText(link.c_str());
            unlink(temp.c_str());
            return false;
        }
        m_bLinkMade = true;
    }
    return true;
}

void CPtyServer::RemoveLink()
{
    // Only our own link: a newer board may have taken the name over.
    if (m_bLinkMade && ReadLink(m_options.strLink) == m_strSlavePath)
        unlink(m_options.strLink.c_str());
    m_bLinkMade = false;
}

void CPtyServer::CloseLine()
{
    if (m_nSlave >= 0)
        close(m_nSlave);
    if (m_nMaster >= 0)
        close(m_nMaster);
    m_nSlave = -1;
    m_nMaster = -1;
}

int CPtyServer::Run(int nStopFd, int nStdinFd)
{
    for (;;)
    {
        ReleaseHeld(Clock::now());
        if (!WriteMaster())
            return 1;
        TopUpFlood();
        if (!m_bHangingUp && m_options.nHangupAfter > 0 && m_board.GetAnsweredLines() >= m_options.nHangupAfter)
        {
            m_bHangingUp = true;
            m_hangupDeadline = Clock::now() + kHangupGrace;
        }
        const Clock::time_point now = Clock::now();
        if (m_bFloodUnread && IsConnected() && Delivered(now))
        {
            m_bFloodUnread = false;
            Say("flood read");
        }
        if (m_bHangingUp && HangupDone(now))
        {
            // A pulled cable: the PC sees hang-up; the device goes away.
            CloseLine();
            RemoveLink();
            return 0;
        }

        std::array<pollfd, 4> fds{};
        nfds_t fdCount = 0;
        fds[fdCount++] = {nStopFd, POLLIN, 0};
        const nfds_t masterIndex = fdCount;
        short masterEvents = 0;
        if (!m_bHangingUp && Pending() < kOutputCap)
            masterEvents |= POLLIN;
        if (IsConnected() && Pending() > 0 && Allowance(now) > 0)
            masterEvents |= POLLOUT;
        fds[fdCount++] = {m_nMaster, masterEvents, 0};
        nfds_t notifyIndex = 0;
        if (m_nWatch >= 0)
        {
            notifyIndex = fdCount;
            fds[fdCount++] = {m_nNotify, POLLIN, 0};
        }
        nfds_t stdinIndex = 0;
        if (nStdinFd >= 0)
        {
            stdinIndex = fdCount;
            fds[fdCount++] = {nStdinFd, POLLIN, 0};
        }

        if (poll(fds.data(), fdCount, PollTimeout(now)) < 0)
        {
            if (errno == EINTR)
                continue;
            std::perror("vxb2710-board: poll");
            return 1;
        }
        if (fds[0].revents != 0)
            return 0;
        if (nStdinFd >= 0 && fds[stdinIndex].revents != 0)
        {
            // What arrives on standard input is not for the board; its end is
            // the stop signal of a parent that holds the pipe.
            std::array<char, 256> buffer{};
            const ssize_t n = read(nStdinFd, buffer.data(), buffer.size());
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return 0;
        }
        // Opens and closes first: the open of a PC that writes at once is then
        // known before its bytes are handled.
        if (m_nWatch >= 0 && fds[notifyIndex].revents != 0)
            HandleWatchEvents();
        if ((fds[masterIndex].revents & POLLIN) != 0 && !ReadMaster())
            return 1;
        if ((fds[masterIndex].revents & (POLLERR | POLLNVAL)) != 0)
        {
            std::fputs("vxb2710-board: pseudo-terminal failed\n", stderr);
            return 1;
        }
    }
}

void CPtyServer::HandleWatchEvents()
{
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;)
    {
        const ssize_t n = read(m_nNotify, buffer.data(), buffer.size());
        if (n <= 0)
            return;
        for (ssize_t pos = 0; pos < n;)
        {
            inotify_event event;
            std::memcpy(&event, buffer.data() + pos, sizeof event);
            pos += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & IN_OPEN) != 0 && m_nOpeners++ == 0)
            {
                m_openedAt = Clock::now();
                m_bPurged = false;
                Report("opened");
            }
            if ((event.mask & IN_CLOSE) != 0 && m_nOpeners > 0 && --m_nOpeners == 0)
                OnLastClose();
        }
    }
}

// The PC has let go of the port. What it did not read is gone, as on a real
// line, and the terminal is set back for the next program: raw again, and
// not exclusive (a real serial device forgets TIOCEXCL at its last close,
// a pseudo-terminal whose master stays open does not).
void CPtyServer::OnLastClose()
{
    Report("closed");
    // What it did not read of the flood is gone: it was never read.
    m_bFloodUnread = false;
    m_strOut.clear();
    m_strHeld.clear();
    m_nOutPos = 0;
    tcflush(m_nSlave, TCIFLUSH);
    ioctl(m_nSlave, TIOCNXCL);
    SetRaw(m_nSlave);
}

void CPtyServer::Report(const char* pszEvent)
{
    if (m_options.bReportOpens)
        Say(pszEvent);
}

void CPtyServer::Say(const char* pszEvent)
{
    std::printf("%s\n", pszEvent);
    std::fflush(stdout);
}

bool CPtyServer::ReadMaster()
{
    std::array<char, kReadChunk> buffer{};
    const ssize_t n = read(m_nMaster, buffer.data(), buffer.size());
    if (n < 0)
    {
        if (errno == EAGAIN || errno == EINTR)
            return true;
        std::perror("vxb2710-board: read");
        return false;
    }
    if (n == 0)
        return true;
    // In packet mode a first byte other than TIOCPKT_DATA is news of the
    // line, not data.
    if (buffer[0] != TIOCPKT_DATA)
    {
        if ((buffer[0] & TIOCPKT_FLUSHREAD) != 0)
            m_bPurged = true;
        return true;
    }
    const std::string_view data(buffer.data() + 1, static_cast<std::size_t>(n - 1));
    Record(data.data(), data.size());
    const std::uint64_t limit = m_options.nHangupAfter > 0 ? m_options.nHangupAfter : CVirtualBoard::kNoLimit;
    std::string answer;
    // Bytes after the last line before a hang-up are lost with the cable.
    m_board.Receive(data, answer, limit);
    EnqueueAnswer(answer, Clock::now());
    return true;
}

void CPtyServer::Record(const char* pData, std::size_t nSize)
{
    // Written straight through, so that a reader sees each byte once the
    // board has it.
    while (m_nRecord >= 0 && nSize > 0)
    {
        const ssize_t n = write(m_nRecord, pData, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            std::perror("vxb2710-board: record");
            close(m_nRecord);
            m_nRecord = -1;
            return;
        }
        pData += n;
        nSize -= static_cast<std::size_t>(n);
    }
}

void CPtyServer::EnqueueAnswer(const std::string& str, Clock::time_point now)
{
    if (m_options.nSplitMs == 0 || str.empty())
    {
        Enqueue(str);
        return;
    }
    // Behind a held part, to keep the order.
    if (!m_strHeld.empty())
    {
        m_strHeld += str;
        return;
    }
    // Split at the first line end from the middle on.
    const std::size_t feed = str.find('\n', str.size() / 2);
    const std::size_t split = feed == std::string::npos || feed + 1 >= str.size() ? std::string::npos : feed + 1;
    if (split == std::string::npos)
    {
        Enqueue(str);
        return;
    }
    Enqueue(str.substr(0, split));
    m_strHeld = str.substr(split);
    m_heldDue = now + std::chrono::milliseconds(m_options.nSplitMs);
}

void CPtyServer::ReleaseHeld(Clock::time_point now)
{
    if (m_strHeld.empty() || now < m_heldDue)
        return;
    std::string held;
    held.swap(m_strHeld);
    Enqueue(held);
}

void CPtyServer::TopUpFlood()
{
    // Chatter goes in between whole lines only, never into the echo of a
    // half-received command.
    if (m_nFloodLeft == 0 || !IsConnected() || m_bHangingUp || Pending() >= kFloodSlice || m_board.HasPartialLine())
        return;
    if (FloodStartWait(Clock::now()) >= 0)
        return;
    if (m_nFloodLeft == m_options.nFloodBytes)
        Say("flood started");
    std::string slice;
    m_flood.Generate(static_cast<std::size_t>(std::min<std::uint64_t>(m_nFloodLeft, kFloodSlice)), slice);
    if (slice.size() > m_nFloodLeft)
        slice.resize(static_cast<std::size_t>(m_nFloodLeft));
    m_nFloodLeft -= slice.size();
    Enqueue(slice);
}

void CPtyServer::Enqueue(const std::string& str)
{
    if (str.empty())
        return;
    if (Pending() == 0)
    {
        m_strOut.clear();
        m_nOutPos = 0;
        m_epoch = Clock::now();
        m_nSentSinceEpoch = 0;
    }
    else if (m_nOutPos >= kWriteChunk * 4)
    {
        m_strOut.erase(0, m_nOutPos);
        m_nOutPos = 0;
    }
    const std::size_t from = m_strOut.size();
    m_strOut += str;
    m_faults.Apply(m_strOut, from);
}

// With --write-lines, what goes out in one write: through the next line
// feed; a prompt at the start alone, as the firmware writes it before
// waiting for input; at most kLineWriteCap bytes without a line feed.
std::size_t CPtyServer::NextLine() const
{
    const char* pStart = m_strOut.data() + m_nOutPos;
    const std::size_t nMax = std::min(Pending(), kLineWriteCap);
    if (nMax > 0 && pStart[0] == '>')
        return 1;
    const void* pFeed = std::memchr(pStart, '\n', nMax);
    return pFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(pFeed) - pStart) + 1 : nMax;
}

// Bytes the line may carry now: all of them unpaced, else what the line
// speed allows since the epoch, with at most 10 ms (or one line of
// --write-lines) of catching up after the reader stalled (a UART cannot send
// faster than its speed). With --write-lines, the next line once its last
// byte is due, else nothing.
std::size_t CPtyServer::Allowance(Clock::time_point now)
{
    if (m_options.nBaud == 0)
        return kWriteChunk;
    const double rate = m_options.nBaud / 10.0;
    const std::uint64_t line = m_options.bWriteLines ? NextLine() : 0;
    const std::uint64_t burst = std::max<std::uint64_t>({1, static_cast<std::uint64_t>(rate / 100), line});
    const double seconds = std::chrono::duration<double>(now - m_epoch).count();
    const std::uint64_t due = static_cast<std::uint64_t>(seconds * rate) + 1;
    if (due > m_nSentSinceEpoch + burst)
        m_nSentSinceEpoch = due - burst;
    const std::uint64_t allowed = std::min<std::uint64_t>(due - m_nSentSinceEpoch, kWriteChunk);
    if (m_options.bWriteLines)
        return allowed >= line ? static_cast<std::size_t>(line) : 0;
    return static_cast<std::size_t>(allowed);
}

int CPtyServer::FloodStartWait(Clock::time_point now) const
{
    if (m_nFloodLeft == 0 || m_nFloodLeft != m_options.nFloodBytes || m_nWatch < 0 || m_nOpeners == 0 || m_bPurged)
        return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_openedAt + kPurgeWait - now).count();
    return wait > 0 ? static_cast<int>(wait) : -1;
}

int CPtyServer::PollTimeout(Clock::time_point now)
{
    // Nothing tells when the PC has read the bytes: look every 10 ms.
    if (m_bHangingUp || m_bFloodUnread)
        return 10;
    int timeout = PacedTimeout(now);
    if (!m_strHeld.empty())
    {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_heldDue - now).count();
        timeout = EarlierTimeout(timeout, static_cast<int>(std::max<long long>(1, wait)));
    }
    return EarlierTimeout(timeout, FloodStartWait(now));
}

int CPtyServer::PacedTimeout(Clock::time_point now)
{
    if (!IsConnected() || Pending() == 0 || Allowance(now) > 0)
        return -1;
    // Until the next byte is due, with --write-lines the next line's last.
    const double rate = m_options.nBaud / 10.0;
    const std::uint64_t bytes = m_options.bWriteLines ? NextLine() : 1;
    const double dueSeconds = static_cast<double>(m_nSentSinceEpoch + bytes - 1) / rate;
    const double nowSeconds = std::chrono::duration<double>(now - m_epoch).count();
    return std::max(1, static_cast<int>(std::ceil((dueSeconds - nowSeconds) * 1000.0)));
}

bool CPtyServer::WriteMaster()
{
    if (!IsConnected())
    {
        // Nobody listens: answers to a PC that has gone are not kept for the
        // next one.
        m_strOut.clear();
        m_nOutPos = 0;
        return true;
    }
    // A bounded number of writes per round, so that a fast reader of a long
    // flood does not keep the board from its input and its stop signals.
    for (int writes = 0; writes < 16; ++writes)
    {
        TopUpFlood();
        if (Pending() == 0)
            return true;
        const Clock::time_point now = Clock::now();
        const std::size_t allowed = std::min(Allowance(now), Pending());
        if (allowed == 0)
            return true;
        const ssize_t n = write(m_nMaster, m_strOut.data() + m_nOutPos, allowed);
        if (n < 0)
        {
            if (errno == EAGAIN || errno == EINTR)
                return true;
            std::perror("vxb2710-board: write");
            return false;
        }
        m_nOutPos += static_cast<std::size_t>(n);
        if (m_nFloodLeft == 0 && m_options.nFloodBytes > 0 && !m_bFloodSent && Pending() == 0)
        {
            m_bFloodSent = true;
            m_bFloodUnread = true;
            Say("flood sent");
        }
        m_nSentSinceEpoch += static_cast<std::uint64_t>(n);
        m_lastWrite = now;
        if (static_cast<std::size_t>(n) < allowed)
            return true;
    }
    return true;
}

bool CPtyServer::HangupDone(Clock::time_point now)
{
    return now >= m_hangupDeadline || !IsConnected() || Delivered(now);
}

bool CPtyServer::Delivered(Clock::time_point now)
{
    if (Pending() > 0 || now - m_lastWrite < kSettleTime)
        return false;
    int unread = 0;
    return ioctl(m_nSlave, FIONREAD, &unread) != 0 || unread == 0;
}
