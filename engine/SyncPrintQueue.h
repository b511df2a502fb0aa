#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Synchronous delivery of console lines to the UI thread from any thread.
// A line sent on the UI thread is delivered at once. A line sent from another
// thread is queued, the UI thread is woken with the wake-up callback, and the
// sender waits until the UI thread has delivered it, either from its event
// loop (Service) or while it blocks on the sender (ServicePendingPrints of the
// notify window calls Service). Shutdown releases every waiting sender.
class CSyncPrintQueue
{
public:
    using Deliver = std::function<void(const std::string& text, int newline)>;
    using Wake = std::function<void()>;

    // Constructed on the UI thread, which becomes the owner thread.
    CSyncPrintQueue(Deliver deliver, Wake wake);
    ~CSyncPrintQueue();

    void Send(const std::string& text, int newline);
    // UI thread: deliver every queued line, oldest first.
    void Service();
    // Drop queued lines and release their senders; later sends are dropped.
    void Shutdown();
    bool OnOwnerThread() const;

private:
    struct SItem
    {
        std::string strText;
        int nNewline = 0;
        unsigned long long nSeq = 0;
    };

    Deliver m_fnDeliver;
    Wake m_fnWake;
    const std::thread::id m_idOwner;
    std::mutex m_mutex;
    std::condition_variable m_cvDelivered;
    std::deque<SItem> m_queue;
    unsigned long long m_nNextSeq = 1;
    // Lines are delivered in order, so every line up to this one is done.
    unsigned long long m_nDeliveredSeq = 0;
    bool m_bShutdown = false;
};
