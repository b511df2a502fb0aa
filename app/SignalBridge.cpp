#include "SignalBridge.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace
{
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_anPipe[2] = {-1, -1};
// What each signal did before, to put back; a signal ignored from the start
// (nohup, a background job) stays ignored.
struct sigaction g_aOld[std::size(kSignals)];
bool g_abHandled[std::size(kSignals)];
volatile std::sig_atomic_t g_nReceived = 0;

// Async-signal-safe work only.
void OnSignal(int n)
{
    if (g_nReceived != 0)
        ::_exit(CSignalBridge::ExitStatus(n));
    g_nReceived = n;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_anPipe[1], &byte, 1);
    errno = saved;
}
}

CSignalBridge::CSignalBridge()
{
    if (::pipe2(g_anPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        // Without the pipe the signals keep their default action: the
        // program still ends, only not in order.
        std::perror("vxb2710: pipe");
        g_anPipe[0] = g_anPipe[1] = -1;
        return;
    }
    g_nReceived = 0;
    m_pNotifier = new QSocketNotifier(g_anPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSignalBridge::OnReadable);

    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    // The handlers never run inside one another.
    sigemptyset(&action.sa_mask);
    for (int n : kSignals)
        sigaddset(&action.sa_mask, n);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
    {
        g_abHandled[i] = ::sigaction(kSignals[i], nullptr, &g_aOld[i]) == 0 && g_aOld[i].sa_handler != SIG_IGN;
        if (g_abHandled[i])
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

CSignalBridge::~CSignalBridge()
{
    if (g_anPipe[0] < 0)
        return;
    // The old actions back before the pipe goes, so no handler writes to a
    // descriptor that may already stand for something else.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (g_abHandled[i])
            ::sigaction(kSignals[i], &g_aOld[i], nullptr);
    delete m_pNotifier;
    ::close(g_anPipe[0]);
    ::close(g_anPipe[1]);
    g_anPipe[0] = g_anPipe[1] = -1;
}

int CSignalBridge::Received() const
{
    return g_nReceived;
}

int CSignalBridge::ExitStatus(int n)
{
    return 128 + n;
}

void CSignalBridge::OnReadable()
{
    char buffer[16];
    while (::read(g_anPipe[0], buffer, sizeof buffer) > 0)
    {
    }
    if (m_bEmitted || g_nReceived == 0)
        return;
    m_bEmitted = true;
    emit Stop(g_nReceived);
}
