/*
 * Forks and executes a program, drains its two output pipes in one poll loop until both reach end
 * of file or the time limit passes, then reaps it. RunProgram must close its own write ends right
 * after StartProgram, since a pipe reports end of file only when no process holds its write end.
 * Watching both pipes together keeps the child from stalling on one full pipe while the parent
 * waits on the other.
 */
#pragma once

// Runs a program as a child process in a given folder with extra
// environment variables, and collects its exit status and both outputs.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct SProgramRun
{
    int nStatus = -1; // exit status; 128 + signal when killed
    std::string strOut;
    std::string strErr;
};

// Starts the program with standard output and error on the given
// descriptors and standard input on /dev/null; its pid.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& directory,
                          const std::vector<std::pair<std::string, std::string>>& environment, int outFd, int errFd)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Status 126 tells a folder that could not be entered from 127 for a failed execv; _exit
        // leaves stdio buffers copied from the parent unflushed.
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

inline SProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& directory,
                              const std::vector<std::pair<std::string, std::string>>& environment = {},
                              std::chrono::seconds limit = std::chrono::seconds(60))
{
    int out[2];
    int err[2];
    // Close-on-exec drops the child's original pipe ends at execv, while the copies dup2 made as
    // descriptors 1 and 2 stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = StartProgram(program, args, directory, environment, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    SProgramRun run;
    bool open[2] = {true, true};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while ((open[0] || open[1]) && std::chrono::steady_clock::now() < deadline)
    {
        // poll ignores a negative descriptor and clears its revents, so a stream that has ended is
        // not read again.
        pollfd pfd[2] = {{open[0] ? out[0] : -1, POLLIN, 0}, {open[1] ? err[0] : -1, POLLIN, 0}};
        // The 100 ms timeout brings the loop back to the deadline check even when the child is
        // silent.
        if (::poll(pfd, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (!pfd[i].revents)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(pfd[i].fd, buffer, sizeof buffer);
            if (n <= 0)
                open[i] = false;
            else
                (i == 0 ? run.strOut : run.strErr).append(buffer, static_cast<std::size_t>(n));
        }
    }
    // A stream still open here means the limit ran out; a child ended by this SIGKILL reports 128
    // + 9 = 137.
    if (open[0] || open[1])
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    ::close(err[0]);
    run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
