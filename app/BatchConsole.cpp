#include "BatchConsole.h"

#include "TerminalProgress.h"

#include "engine/CommandProcessor.h"

#include <QCoreApplication>

namespace
{
// The longest the board may keep talking after the script before we shut
// down anyway.
constexpr int kSettleLimitMs = 10000;
}

CBatchConsole::CBatchConsole(std::FILE* pOut)
    : m_pOut(pOut)
    , m_queue([this](const std::string& text, int newline) { Deliver(text, newline); },
              [this] {
                  QMetaObject::invokeMethod(
                      this, [this] { Service(); }, Qt::QueuedConnection);
              })
{
    m_quietTimer.setSingleShot(true);
}

void CBatchConsole::Attach(CCommandProcessor* pProcessor)
{
    m_pProcessor = pProcessor;
    m_bExists = true;
}

void CBatchConsole::Detach()
{
    m_bDetached = true;
    m_bExists = false;
    m_pProcessor = nullptr;
}

void CBatchConsole::Shutdown()
{
    m_queue.Shutdown();
}

void CBatchConsole::SetProgress(CTerminalProgress* pProgress)
{
    m_pProgress = pProgress;
}

void CBatchConsole::Settle(int settleMs)
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    QObject::connect(&m_quietTimer, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    m_quietTimer.setInterval(settleMs);
    m_bSettling = true;
    m_quietTimer.start();
    limit.start(settleMs + kSettleLimitMs);
    QCoreApplication::exec();
    m_bSettling = false;
    m_quietTimer.stop();
}

void CBatchConsole::PostRefresh(int)
{
    if (!m_bExists || m_bRefreshPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bRefreshPending = false;
            if (m_pProcessor)
                m_pProcessor->ClearChanged();
        },
        Qt::QueuedConnection);
}

void CBatchConsole::SendPrint(const std::string& text, int newline)
{
    // The start port opens inside the processor's construction, so the
    // board may talk before Attach; its lines come from the receive thread.
    if (m_bExists || (!m_bDetached && !m_queue.OnOwnerThread()))
        m_queue.Send(text, newline);
}

void CBatchConsole::ServicePendingPrints()
{
    Service();
}

void CBatchConsole::BeginPrintBurst()
{
    m_queue.BeginBurst();
}

void CBatchConsole::EndPrintBurst(EBurstWait wait)
{
    m_queue.EndBurst(wait);
}

// Board lines are flushed once per drained queue rather than per line;
// the script's own lines, printed on this thread, still as they come.
void CBatchConsole::Service()
{
    m_bServicing = true;
    m_queue.Service();
    m_bServicing = false;
    std::fflush(m_pOut);
    if (m_pProgress)
        m_pProgress->Show();
    if (m_bSettling && m_bPrinted)
        m_quietTimer.start();
    m_bPrinted = false;
}

void CBatchConsole::Deliver(const std::string& text, int newline)
{
    // Board commands are printed with the carriage return the board link
    // appended; like the console, show the line without it so that the
    // output is plain text lines.
    std::size_t length = text.size();
    if (newline && length > 0 && text[length - 1] == '\r')
        --length;
    if (m_pProgress)
        m_pProgress->Clear();
    std::fwrite(text.data(), 1, length, m_pOut);
    if (newline)
        std::fputc('\n', m_pOut);
    if (m_bServicing)
    {
        // The quiet time restarts once per pass, not per line.
        m_bPrinted = true;
        return;
    }
    std::fflush(m_pOut);
    if (m_pProgress)
        m_pProgress->Show();
    if (m_bSettling)
        m_quietTimer.start();
}
