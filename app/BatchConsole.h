#pragma once

#include "engine/SyncPrintQueue.h"
#include "registers/NotifyWindow.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <string>

class CCommandProcessor;
class CTerminalProgress;

// Stands in for the view in batch mode: console lines go to the output
// (standard output), refreshes only clear the changed flags as there is
// nothing to draw. Like the view's window, it exists only after the
// processor's construction and no longer during its destruction, so the
// processor's own start-up and shutdown prints show nothing. Board lines
// the start-up's open lets in before then are kept and shown once attached.
class CBatchConsole : public QObject, public INotifyWindow
{
public:
    explicit CBatchConsole(std::FILE* pOut = stdout);

    void Attach(CCommandProcessor* pProcessor);
    void Detach();
    void Shutdown();

    // The progress line on the terminal that also shows the output.
    void SetProgress(CTerminalProgress* pProgress);

    // Run the event loop until no board line has arrived for settleMs.
    void Settle(int settleMs);

    void PostRefresh(int) override;
    void SendPrint(const std::string& text, int newline) override;
    void ServicePendingPrints() override;
    void BeginPrintBurst() override;
    void EndPrintBurst(EBurstWait wait) override;

private:
    void Service();
    void Deliver(const std::string& text, int newline);

    std::FILE* const m_pOut;
    CSyncPrintQueue m_queue;
    QTimer m_quietTimer;
    CCommandProcessor* m_pProcessor = nullptr;
    CTerminalProgress* m_pProgress = nullptr;
    std::atomic<bool> m_bExists{false};
    std::atomic<bool> m_bDetached{false};
    std::atomic<bool> m_bRefreshPending{false};
    bool m_bSettling = false;
    bool m_bServicing = false;
    bool m_bPrinted = false;
};
