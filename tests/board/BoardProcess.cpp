/*
 * Starts the virtual board as a child process with pipes on its standard streams and plays the
 * PC's end of its serial line. The constructor waits for the slave device path, which a test then
 * opens with the port class. Reads and writes on the port go through poll with a deadline, so a
 * silent board ends a test step instead of hanging it. The destructor ends the child and closes
 * the descriptors still held.
 */
#include "board/BoardProcess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

using Clock = std::chrono::steady_clock;

namespace
{
int RemainingMs(Clock::time_point deadline)
{
    // Stops at 0 because poll takes a negative time-out as waiting forever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

CBoardProcess::CBoardProcess(std::vector<std::string> args, bool bCaptureStderr)
{
    int anIn[2], anOut[2], anErr[2] = {-1, -1};
    // Close-on-exec keeps the test's own pipe ends out of the child; the copies made by dup2 lose
    // the flag and stay open. If the child inherited the write end of its own input, CloseStdin
    // would never give it an end of file.
    if (pipe2(anIn, O_CLOEXEC) != 0 || pipe2(anOut, O_CLOEXEC) != 0)
        return;
    if (bCaptureStderr && pipe2(anErr, O_CLOEXEC) != 0)
        return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, anIn[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, anOut[1], STDOUT_FILENO);
    if (bCaptureStderr)
        posix_spawn_file_actions_adddup2(&actions, anErr[1], STDERR_FILENO);

    std::vector<std::string> argv = {VXB_BOARD_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers refer to the strings in argv, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> apsz;
    for (std::string& str : argv)
        apsz.push_back(str.data());
    apsz.push_back(nullptr);
    // The pid is unspecified after a failed spawn, so it is set to -1, which the other methods
    // take as no process.
    if (posix_spawn(&m_nPid, VXB_BOARD_PROGRAM, &actions, nullptr, apsz.data(), environ) != 0)
        m_nPid = -1;
    posix_spawn_file_actions_destroy(&actions);

    // The child has its own copies. While the parent kept the write end of the output, a read
    // there would never see the end of the file after the child exits.
    close(anIn[0]);
    close(anOut[1]);
    if (bCaptureStderr)
        close(anErr[1]);
    m_nStdin = anIn[1];
    m_nStdout = anOut[0];
    m_nStderr = anErr[0];
    if (m_nPid < 0)
        return;
    // This descriptor becomes readable when the process ends, which lets WaitExit wait with a
    // time-out; waitpid has none.
    m_nPidFd = static_cast<int>(syscall(SYS_pidfd_open, m_nPid, 0));

    m_strSlavePath = ReadLine();
}

// Reads one byte at a time so that nothing after the line feed is taken from the next call. The
// deadline covers the whole line, and a partial line is dropped when it passes.
std::string CBoardProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string strLine;
    for (;;)
    {
        pollfd fd{m_nStdout, POLLIN, 0};
        if (poll(&fd, 1, RemainingMs(deadline)) <= 0)
            return {};
        char c;
        if (read(m_nStdout, &c, 1) != 1)
            return {};
        if (c == '\n')
            return strLine;
        strLine += c;
    }
}

CBoardProcess::~CBoardProcess()
{
    if (m_nPid > 0 && !m_bExited)
    {
        Signal(SIGTERM);
        // -1 also stands for death by a signal, the usual result of SIGTERM, so m_bExited decides
        // whether the child is still there to be killed.
        if (WaitExit(std::chrono::seconds(5)) == -1 && !m_bExited)
        {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, &m_nStatus, 0);
        }
    }
    for (int nFd : {m_nStdin, m_nStdout, m_nStderr, m_nPidFd})
        if (nFd >= 0)
            close(nFd);
}

void CBoardProcess::CloseStdin()
{
    if (m_nStdin >= 0)
        close(m_nStdin);
    m_nStdin = -1;
}

void CBoardProcess::Signal(int nSignal)
{
    // Once the child has been reaped, its pid may belong to another process, so nothing more is
    // sent to it.
    if (m_nPid > 0 && !m_bExited)
        kill(m_nPid, nSignal);
}

int CBoardProcess::WaitExit(std::chrono::milliseconds timeout)
{
    if (m_nPid <= 0)
        return -1;
    // The status can be collected only once, so it is kept and later calls answer from it at once.
    if (!m_bExited)
    {
        if (m_nPidFd >= 0)
        {
            pollfd fd{m_nPidFd, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0)
                return -1;
        }
        if (waitpid(m_nPid, &m_nStatus, 0) != m_nPid)
            return -1;
        m_bExited = true;
    }
    return WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
}

// Collects until the end of the file, waiting up to 5 seconds for each piece. After a time-out it
// returns what it has.
std::string CBoardProcess::ReadStderr()
{
    std::string str;
    if (m_nStderr < 0)
        return str;
    std::array<char, 4096> buffer{};
    for (;;)
    {
        pollfd fd{m_nStderr, POLLIN, 0};
        if (poll(&fd, 1, 5000) <= 0)
            break;
        const ssize_t n = read(m_nStderr, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        str.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return str;
}

CTestPort::CTestPort(const std::string& strPath)
{
    // Non-blocking, so that a full or empty line returns EAGAIN and the waiting is left to poll;
    // O_NOCTTY keeps the device from becoming the test's controlling terminal.
    m_nFd = open(strPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_nFd < 0)
        return;
    termios tio{};
    tcgetattr(m_nFd, &tio);
    // Raw mode turns off echo, line buffering and the translation of carriage returns, so tests
    // see the bytes as the board sent them.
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
    tcflush(m_nFd, TCIFLUSH);
}

// A write may take only part of the text, so the loop goes on from nDone. The 5 seconds cover the
// whole string, and after a failure part of it may already be sent.
bool CTestPort::Send(const std::string& str)
{
    std::size_t nDone = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (nDone < str.size())
    {
        const ssize_t n = write(m_nFd, str.data() + nDone, str.size() - nDone);
        if (n > 0)
        {
            nDone += static_cast<std::size_t>(n);
            continue;
        }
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
    // The condition is tested before the first read, so ReadBytes(0) returns at once without
    // touching the port.
    while (m_nFd >= 0 && !done(str))
    {
        pollfd fd{m_nFd, POLLIN, 0};
        const int nReady = poll(&fd, 1, RemainingMs(deadline));
        if (nReady == 0)
            break;
        if (nReady < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t n = read(m_nFd, buffer.data(), buffer.size());
        if (n > 0)
            str.append(buffer.data(), static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        {
            // Only an end of file or a real read error counts as hanging up; a time-out leaves the
            // flag as it was.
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
            int nSeen = 0;
            for (char c : str)
                nSeen += c == '>';
            // With nPrompts = 2, "a>b>" is complete but "a>b>c" is not, as more text has followed
            // the last prompt.
            return nSeen >= nPrompts && !str.empty() && str.back() == '>';
        },
        timeout);
}

// Unread bytes from before the call come first in the answer, so use Flush when they matter. A
// failed send gives an empty string.
std::string CTestPort::Command(const std::string& line)
{
    if (!Send(line + "\r"))
        return {};
    return ReadAnswer();
}

// May return more than nBytes, since a read takes whatever has arrived.
std::string CTestPort::ReadBytes(std::size_t nBytes, std::chrono::milliseconds timeout)
{
    return ReadUntil([nBytes](const std::string& str) { return str.size() >= nBytes; }, timeout);
}

// "rd 0\r\na400\r\n>" gives "rd 0" and "a400"; text after the last "\r\n" is left out, whether
// prompt or unfinished line.
std::vector<std::string> AnswerLines(const std::string& strAnswer)
{
    std::vector<std::string> lines;
    std::size_t nPos = 0;
    for (;;)
    {
        const std::size_t nEnd = strAnswer.find("\r\n", nPos);
        if (nEnd == std::string::npos)
            break;
        lines.push_back(strAnswer.substr(nPos, nEnd - nPos));
        nPos = nEnd + 2;
    }
    return lines;
}
