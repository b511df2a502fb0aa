#include "BatchMode.h"

#include "PortOptions.h"
#include "SignalBridge.h"
#include "TerminalProgress.h"

#include "engine/CommandProcessor.h"
#include "engine/SyncPrintQueue.h"
#include "registers/NotifyWindow.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
// The longest the board may keep talking after the script before we shut
// down anyway.
constexpr int kSettleLimitMs = 10000;

// Stands in for the view: console lines go to standard output, refreshes
// only clear the changed flags as there is nothing to draw. Like the view's
// window, it exists only after the processor's construction and no longer
// during its destruction, so start-up and shutdown print nothing.
class CBatchConsole : public QObject, public INotifyWindow
{
public:
    CBatchConsole()
        : m_queue([this](const std::string& text, int newline) { Deliver(text, newline); },
                  [this] {
                      QMetaObject::invokeMethod(
                          this, [this] { Service(); }, Qt::QueuedConnection);
                  })
    {
        m_quietTimer.setSingleShot(true);
    }

    void Attach(CCommandProcessor* pProcessor)
    {
        m_pProcessor = pProcessor;
        m_bExists = true;
    }

    void Detach()
    {
        m_bExists = false;
        m_pProcessor = nullptr;
    }

    void Shutdown() { m_queue.Shutdown(); }

    // The progress line on the terminal that also shows standard output.
    void SetProgress(CTerminalProgress* pProgress) { m_pProgress = pProgress; }

    // Run the event loop until no board line has arrived for settleMs.
    void Settle(int settleMs)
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

    void PostRefresh(int) override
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

    void SendPrint(const std::string& text, int newline) override
    {
        if (m_bExists)
            m_queue.Send(text, newline);
    }

    void ServicePendingPrints() override { Service(); }

    void BeginPrintBurst() override { m_queue.BeginBurst(); }

    void EndPrintBurst(EBurstWait wait) override { m_queue.EndBurst(wait); }

private:
    // Board lines are flushed once per drained queue rather than per line;
    // the script's own lines, printed on this thread, still as they come.
    void Service()
    {
        m_bServicing = true;
        m_queue.Service();
        m_bServicing = false;
        std::fflush(stdout);
        if (m_pProgress)
            m_pProgress->Show();
        if (m_bSettling && m_bPrinted)
            m_quietTimer.start();
        m_bPrinted = false;
    }

    void Deliver(const std::string& text, int newline)
    {
        // Board commands are printed with the carriage return the board link
        // appended; like the console, show the line without it so that the
        // output is plain text lines.
        std::size_t length = text.size();
        if (newline && length > 0 && text[length - 1] == '\r')
            --length;
        if (m_pProgress)
            m_pProgress->Clear();
        std::fwrite(text.data(), 1, length, stdout);
        if (newline)
            std::fputc('\n', stdout);
        if (m_bServicing)
        {
            // The quiet time restarts once per pass, not per line.
            m_bPrinted = true;
            return;
        }
        std::fflush(stdout);
        if (m_pProgress)
            m_pProgress->Show();
        if (m_bSettling)
            m_quietTimer.start();
    }

    CSyncPrintQueue m_queue;
    QTimer m_quietTimer;
    CCommandProcessor* m_pProcessor = nullptr;
    CTerminalProgress* m_pProgress = nullptr;
    std::atomic<bool> m_bExists{false};
    std::atomic<bool> m_bRefreshPending{false};
    bool m_bSettling = false;
    bool m_bServicing = false;
    bool m_bPrinted = false;
};
}

int RunBatch(const SBatchOptions& options, int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A signal ends the run as the end of the script does, once the script
    // has returned: no settling, the same close and store.
    CSignalBridge stop;
    QObject::connect(&stop, &CSignalBridge::Stop, &app, &QCoreApplication::quit);
    CBatchPlatformServices platform(options.nPort);
    CBatchConsole console;
    auto processor = std::make_unique<CCommandProcessor>(&console, &platform);
    console.Attach(processor.get());
    WarnIfStartPortClosed(*processor);
    // Progress only for a person watching: a file or pipe gets nothing extra.
    CTerminalProgress progress(STDERR_FILENO);
    if (::isatty(STDERR_FILENO))
    {
        processor->SetScriptProgress(&progress);
        if (::isatty(STDOUT_FILENO))
            console.SetProgress(&progress);
    }

    std::string line = "script " + options.strScript;
    if (!options.strLog.empty())
        line += " " + options.strLog;
    std::string reply;
    const int status = processor->Execute(line, reply) ? 0 : 1;

    if (platform.QuitRequested())
    {
        // "quit" ends at once, like the desktop program's event loop: no
        // close, the port number is not stored.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }

    if (!stop.Received())
        console.Settle(options.nSettleMs);
    console.Detach();
    processor.reset();
    console.Shutdown();
    return stop.Received() ? CSignalBridge::ExitStatus(stop.Received()) : status;
}
