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
int s_nStopPipe = -1;

void OnStopSignal(int)
{
    const char c = 's';
    [[maybe_unused]] const ssize_t n = write(s_nStopPipe, &c, 1);
}

// End of standard input means stop only where someone can make it end on
// purpose: a pipe or socket held by a parent, or a terminal (Ctrl-D). From
// /dev/null or a file it ends at once and means nothing.
bool StdinIsWatched()
{
    struct stat st{};
    if (fstat(STDIN_FILENO, &st) != 0)
        return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(STDIN_FILENO);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string strProgram = "vxb2710-board";
    SBoardOptions options;
    std::string strError;
    switch (ParseBoardOptions(std::vector<std::string>(argv + 1, argv + argc), options, strError))
    {
    case EParseResult::Help:
        std::fputs(BoardHelpText(strProgram).c_str(), stdout);
        return 0;
    case EParseResult::Version:
        std::printf("%s %s\n", strProgram.c_str(), kProgramVersion);
        return 0;
    case EParseResult::Error:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", strProgram.c_str(), strError.c_str(), strProgram.c_str());
        return 2;
    case EParseResult::Run:
        break;
    }

    // A board left behind by a crashed test or script would hold its link.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    int anPipe[2];
    if (pipe2(anPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        std::perror("vxb2710-board: pipe");
        return 1;
    }
    s_nStopPipe = anPipe[1];
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(nSignal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int nResult = 1;
    {
        CPtyServer server(options);
        if (!server.Open(strError))
        {
            std::fprintf(stderr, "%s: %s\n", strProgram.c_str(), strError.c_str());
            return 1;
        }
        std::printf("%s\n", server.GetSlavePath().c_str());
        std::fflush(stdout);
        nResult = server.Run(anPipe[0], StdinIsWatched() ? STDIN_FILENO : -1);
    }
    return nResult;
}
