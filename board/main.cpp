#include "board/BoardOptions.h"
#include "board/PtyServer.h"

#include "Version.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int g_nStopPipe = -1;

void OnStopSignal(int)
{
    const char c = 's';
    [[maybe_unused]] const ssize_t n = write(g_nStopPipe, &c, 1);
}

// End of standard input means stop only where someone can make it end on
// purpose: a pipe or socket held by a parent, or a terminal (Ctrl-D). From
// /dev/null or a file it ends at once and means nothing.
bool StdinIsWatched()
{
    struct stat st
    {
    };
    if (fstat(STDIN_FILENO, &st) != 0)
        return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(STDIN_FILENO);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string program = "vxb2710-board";
    SBoardOptions options;
    std::string error;
    switch (ParseBoardOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    {
    case EParseResult::Help:
        std::fputs(BoardHelpText(program).c_str(), stdout);
        return 0;
    case EParseResult::Version:
        std::printf("%s %s\n", program.c_str(), kProgramVersion);
        return 0;
    case EParseResult::Error:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), error.c_str(), program.c_str());
        return 2;
    case EParseResult::Run:
        break;
    }

    // A board left behind by a crashed test or script would hold its link.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        std::perror("vxb2710-board: pipe");
        return 1;
    }
    g_nStopPipe = pipe[1];
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int result = 1;
    {
        CPtyServer server(options);
        if (!server.Open(error))
        {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 1;
        }
        std::printf("%s\n", server.GetSlavePath().c_str());
        std::fflush(stdout);
        result = server.Run(pipe[0], StdinIsWatched() ? STDIN_FILENO : -1);
    }
    return result;
}
