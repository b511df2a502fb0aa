/*
 * Runs a child process, gathers its outputs through pipes until they end or the limit passes, then
 * fetches its status. One poll loop serves both pipes, so the child cannot stall on a full one
 * while the other is being read. The second RunProgram only fills in the options and calls the
 * first.
 */
#include "support/ProgramRun.h"

#include <csignal>
#include <poll.h>
#include <unistd.h>

SProgramRun RunProgram(CChildProcess::SOptions options, std::chrono::milliseconds limit, int watchFd,
                       const std::function<void()>& onWatch)
{
    // Anything but merging into standard output becomes a pipe, so strErr gets filled.
    if (options.stderrTo != CChildProcess::EStderr::Stdout)
        options.stderrTo = CChildProcess::EStderr::Pipe;
    CChildProcess program(options);
    SProgramRun run;
    if (!program.IsStarted())
        return run;
    const int fds[2] = {program.StdoutFd(), program.StderrFd()};
    bool open[2] = {fds[0] >= 0, fds[1] >= 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while ((open[0] || open[1]) && std::chrono::steady_clock::now() < deadline)
    {
        // poll skips a negative descriptor and leaves its revents 0, so an ended output or an
        // absent watchFd drops out while the indices stay the same.
        pollfd pfd[3] = {{open[0] ? fds[0] : -1, POLLIN, 0}, {open[1] ? fds[1] : -1, POLLIN, 0}, {watchFd, POLLIN, 0}};
        // Waking every 100 ms lets the loop notice the deadline though the child stays silent.
        if (::poll(pfd, 3, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            // A hang-up counts too: the read then returns 0 and closes this output.
            if (!pfd[i].revents)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(pfd[i].fd, buffer, sizeof buffer);
            if (n <= 0)
                open[i] = false;
            else
                (i == 0 ? run.strOut : run.strErr).append(buffer, static_cast<std::size_t>(n));
        }
        if ((pfd[2].revents & POLLIN) && onWatch)
            onWatch();
    }
    // An output still open here means that the limit passed.
    if (open[0] || open[1])
        program.Signal(SIGKILL);
    run.nStatus = program.WaitStatus(limit);
    return run;
}

SProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       std::chrono::milliseconds limit)
{
    CChildProcess::SOptions options;
    options.args = {program};
    options.args.insert(options.args.end(), args.begin(), args.end());
    for (const auto& [name, value] : environment)
        options.env.push_back(name + "=" + value);
    options.strDir = directory;
    options.bStdinNull = true;
    return RunProgram(options, limit);
}
