/*
 * Runs a program by fork and execve with its standard streams redirected, reads its output against
 * deadlines and collects its exit status. The constructor prepares strings and descriptors, forks,
 * and leaves the parent only its own pipe ends. ReadLine keeps what it read ahead in
 * m_strBuffered, and ReadOutput starts with those bytes. HasExited, Wait and Stop rely on
 * WaitStatus, which reaps the child once and keeps the raw status for later calls.
 */
#include "support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

int OpenForChild(const std::string& path, int flags)
{
    // Close-on-exec drops this descriptor at execve; the dup2 copies on 0 to 2 do not inherit the
    // flag and stay open.
    return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

// What fd gives until it ends or the limit passes.
std::string ReadToEnd(int fd, std::chrono::milliseconds limit)
{
    std::string text;
    const Clock::time_point deadline = Clock::now() + limit;
    while (fd >= 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd, POLLIN, 0};
        // A time-out or poll error ends the loop too, and the text gathered so far is still
        // returned.
        if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
} // namespace

CChildProcess::CChildProcess(const SOptions& options)
{
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls are allowed in a threaded parent.
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        env.emplace_back(*p);
    for (const std::string& add : options.env)
    {
        // The name keeps its '=': adding "A=1" removes an inherited "A=0" but leaves "AB=2" alone.
        const std::string name = add.substr(0, add.find('=') + 1);
        env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                  env.end());
        env.push_back(add);
    }
    std::vector<char*> envp;
    // These pointers lead into the strings of env, which must not change from here until execve.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.args;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int stdinFd = -1;
    if (options.bStdinNull)
        stdinFd = OpenForChild("/dev/null", O_RDONLY);
    else if (pipe2(inPipe, O_CLOEXEC) == 0)
        stdinFd = inPipe[0];
    int stdoutFd = -1;
    if (!options.strStdoutFile.empty())
        stdoutFd = OpenForChild(options.strStdoutFile, O_WRONLY | O_CREAT | O_TRUNC);
    else if (pipe2(outPipe, O_CLOEXEC) == 0)
        stdoutFd = outPipe[1];
    int stderrFd = -1;
    switch (options.stderrTo)
    {
    case EStderr::Null:
        stderrFd = OpenForChild("/dev/null", O_WRONLY);
        break;
    case EStderr::Inherit:
        // A copy numbered 3 or higher stays clear of the standard descriptors, and CloseFd below
        // closes the copy, not our own standard error.
        stderrFd = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        break;
    case EStderr::File:
        stderrFd = OpenForChild(options.strStderrFile, O_WRONLY | O_CREAT | O_TRUNC);
        break;
    case EStderr::Pipe:
        if (pipe2(errPipe, O_CLOEXEC) == 0)
            stderrFd = errPipe[1];
        break;
    case EStderr::Stdout:
        // A separate copy, so that stdoutFd and stderrFd can each be closed once.
        stderrFd = ::fcntl(stdoutFd, F_DUPFD_CLOEXEC, 3);
        break;
    }
    const char* dir = options.strDir.empty() ? nullptr : options.strDir.c_str();
    const bool removeDir = options.bRemoveDir;

    // If any stream could not be set up, nothing is forked and m_nPid stays -1.
    if (stdinFd >= 0 && stdoutFd >= 0 && stderrFd >= 0)
        m_nPid = fork();
    if (m_nPid == 0)
    {
        dup2(stdinFd, 0);
        dup2(stdoutFd, 1);
        dup2(stderrFd, 2);
        // The folder is removed only after it has been entered, so the program runs in a directory
        // that no longer has a name. Status 126 means this step failed, 127 that execve did.
        if (dir && (chdir(dir) != 0 || (removeDir && rmdir(dir) != 0)))
            _exit(126);
        // No PATH search takes place, so args[0] must be a usable path. execve returns only on
        // failure.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent must drop its copies of the child's ends: while it held a write end, reading that
    // pipe would never reach the end.
    CloseFd(stdinFd);
    CloseFd(stdoutFd);
    CloseFd(stderrFd);
    m_nStdin = inPipe[1];
    m_nStdout = outPipe[0];
    m_nStderr = errPipe[0];
    if (m_nPid < 0)
        CloseStdin();
}

CChildProcess::~CChildProcess()
{
    CloseStdin();
    if (!HasExited())
        Stop();
    CloseFd(m_nStdout);
    CloseFd(m_nStderr);
}

bool CChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;)
    {
        // The buffer is searched before the deadline is checked. If one read brings "a\nb\nc",
        // this call returns "a" and the next returns "b" without touching the pipe, even with a
        // zero time-out.
        const std::size_t end = m_strBuffered.find('\n');
        if (end != std::string::npos)
        {
            line = m_strBuffered.substr(0, end);
            m_strBuffered.erase(0, end + 1);
            return true;
        }
        if (m_nStdout < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{m_nStdout, POLLIN, 0};
        // Going round again recomputes the time left, so an interrupted poll is retried and a
        // time-out ends at the check above.
        if (poll(&fd, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(m_nStdout, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_strBuffered.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string CChildProcess::ReadOutput(std::chrono::milliseconds limit)
{
    std::string text;
    std::swap(text, m_strBuffered);
    return text + ReadToEnd(m_nStdout, limit);
}

std::string CChildProcess::ReadStderr(std::chrono::milliseconds limit)
{
    return ReadToEnd(m_nStderr, limit);
}

void CChildProcess::CloseStdin()
{
    CloseFd(m_nStdin);
}

void CChildProcess::Signal(int nSignal)
{
    // Once the child is reaped its process id may belong to another process, so no signal is sent.
    if (m_nPid > 0 && !m_bReaped)
        ::kill(m_nPid, nSignal);
}

bool CChildProcess::HasExited()
{
    return m_nPid <= 0 || WaitStatus(std::chrono::milliseconds(0)) >= 0;
}

int CChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const int status = WaitStatus(timeout);
    // The raw status is consulted because 137 from WaitStatus may be a plain exit code or a death
    // by SIGKILL (128 + 9); only the latter becomes -1 here.
    return status >= 0 && WIFEXITED(m_nRawStatus) ? status : -1;
}

int CChildProcess::WaitStatus(std::chrono::milliseconds timeout)
{
    if (m_nPid <= 0)
        return -1;
    const Clock::time_point deadline = Clock::now() + timeout;
    // A reaped child skips the loop, as it cannot be waited for a second time.
    while (!m_bReaped)
    {
        const pid_t n = waitpid(m_nPid, &m_nRawStatus, WNOHANG);
        if (n == m_nPid)
        {
            m_bReaped = true;
            break;
        }
        if (n < 0 && errno != EINTR)
            return -1;
        // Checked after waitpid, so a zero time-out still looks once; HasExited depends on that.
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WIFEXITED(m_nRawStatus) ? WEXITSTATUS(m_nRawStatus) : 128 + WTERMSIG(m_nRawStatus);
}

void CChildProcess::Stop()
{
    if (HasExited())
        return;
    Signal(SIGTERM);
    if (WaitStatus(std::chrono::seconds(5)) < 0)
    {
        Signal(SIGKILL);
        // SIGKILL does not reap, so this second wait collects the status.
        WaitStatus(std::chrono::seconds(5));
    }
}
