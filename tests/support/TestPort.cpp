/*
 * Opens a serial device raw and non-blocking, and exchanges text with whatever is at the other
 * end. Sending and receiving wait in poll against a fixed deadline, so a silent peer cannot hang a
 * test. ReadAnswer and ReadBytes are ReadUntil with different stop conditions, and Command joins
 * Send to ReadAnswer. AnswerLines then splits such an answer.
 */
#include "support/TestPort.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace
{
int RemainingMs(Clock::time_point deadline)
{
    // Clamped at 0 because a negative time-out would make poll wait without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

CTestPort::CTestPort(const std::string& strPath)
{
    // With O_NONBLOCK a read or write that cannot proceed fails with EAGAIN instead of blocking
    // past the deadline.
    m_nFd = open(strPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_nFd < 0)
        return;
    termios tio{};
    tcgetattr(m_nFd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B19200);
    tcsetattr(m_nFd, TCSANOW, &tio);
}

CTestPort::~CTestPort()
{
    Close();
}

void CTestPort::Close()
{
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = -1;
}

void CTestPort::Flush()
{
    // Discards input only; output still waiting to be sent is kept.
    tcflush(m_nFd, TCIFLUSH);
}

bool CTestPort::Send(const std::string& str)
{
    std::size_t done = 0;
    // The five seconds cover the whole string, not each write.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (done < str.size())
    {
        const ssize_t n = write(m_nFd, str.data() + done, str.size() - done);
        if (n > 0)
        {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full buffer or a signal is no failure: poll below waits for room and the write is
        // tried again.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd fd{m_nFd, POLLOUT, 0};
        if (poll(&fd, 1, RemainingMs(deadline)) <= 0)
            return false;
    }
    return true;
}

std::string CTestPort::ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout)
{
    std::string str;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::array<char, 65536> buffer{};
    // The condition is tried on the empty string first, so ReadBytes(0) returns without reading.
    while (m_nFd >= 0 && !done(str))
    {
        pollfd fd{m_nFd, POLLIN, 0};
        const int ready = poll(&fd, 1, RemainingMs(deadline));
        if (ready == 0)
            break;
        if (ready < 0)
        {
            // After a signal the loop polls again with only the time that is left.
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t n = read(m_nFd, buffer.data(), buffer.size());
        if (n > 0)
            str.append(buffer.data(), static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        {
            // Reached at end of file or on a real error, such as the EIO Linux reports once the
            // master is closed. What was received before it is still returned.
            m_bHungUp = true;
            break;
        }
    }
    return str;
}

std::string CTestPort::ReadAnswer(int nPrompts, std::chrono::milliseconds timeout)
{
    return ReadUntil(
        [nPrompts](const std::string& str) {
            // Each '>' counts, wherever it stands, but the last character must be one too. For two
            // prompts "a>b>" is complete, while "a>b>c" reads on.
            int seen = 0;
            for (char c : str)
                seen += c == '>';
            return seen >= nPrompts && !str.empty() && str.back() == '>';
        },
        timeout);
}

std::string CTestPort::Command(const std::string& line)
{
    if (!Send(line + "\r"))
        return {};
    // Input left unread from before would come first in this answer.
    return ReadAnswer();
}

std::string CTestPort::ReadBytes(std::size_t nBytes, std::chrono::milliseconds timeout)
{
    return ReadUntil([nBytes](const std::string& str) { return str.size() >= nBytes; }, timeout);
}

std::vector<std::string> AnswerLines(const std::string& strAnswer)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;)
    {
        // "ab\r\ncd\r\n>" gives "ab" and "cd": the tail after the last break is dropped, and the
        // prompt with it. Empty lines are kept.
        const std::size_t end = strAnswer.find("\r\n", pos);
        if (end == std::string::npos)
            break;
        lines.push_back(strAnswer.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}
