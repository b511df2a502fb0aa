#pragma once

#include "support/LineRecord.h"

#include "engine/SyncPrintQueue.h"
#include "registers/NotifyWindow.h"

#include <atomic>
#include <string>

// Records console lines (CLineRecord) and counts refreshes; callable from
// any thread. Lines sent while m_bExists is false are dropped, like those
// of a view whose window does not exist.
class CFakeNotifyWindow : public INotifyWindow, public CLineRecord
{
public:
    std::atomic<bool> m_bExists{true};

    void PostRefresh(int) override { ++m_nRefreshes; }
    void SendPrint(const std::string& text, int newline) override
    {
        if (m_bExists)
            Add(text, newline);
    }
    void ServicePendingPrints() override {}

    int Refreshes() const { return m_nRefreshes; }
    void Clear()
    {
        CLineRecord::Clear();
        m_nRefreshes = 0;
    }

private:
    std::atomic<int> m_nRefreshes{0};
};

// Delivers lines from other threads only when this ("UI") thread services
// them, like the view; a sender waits until then. Delivered lines go to the
// record; Wakes counts the calls that ask the UI thread to service.
class CQueuedNotifyWindow : public INotifyWindow, public CLineRecord
{
public:
    CQueuedNotifyWindow()
        : m_queue([this](const std::string& text, int newline) { Add(text, newline); }, [this] { ++m_nWakes; })
    {
    }
    ~CQueuedNotifyWindow() { m_queue.Shutdown(); }

    void PostRefresh(int) override {}
    void SendPrint(const std::string& text, int newline) override { m_queue.Send(text, newline); }
    void ServicePendingPrints() override { m_queue.Service(); }

    int Wakes() const { return m_nWakes; }

private:
    std::atomic<int> m_nWakes{0};
    CSyncPrintQueue m_queue;
};
