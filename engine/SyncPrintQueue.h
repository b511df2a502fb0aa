#pragma once

#include "registers/NotifyWindow.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Synchronous delivery of console lines to the UI thread from any thread.
// A line sent on the UI thread is delivered at once. A line sent from another
// thread is queued, the UI thread is woken with the wake-up callback, and the
// sender waits until the UI thread has delivered it, either from its event
// loop (Service) or while it blocks on the sender (ServicePendingPrints of the
// notify window calls Service). Shutdown releases every waiting sender.
//
// Between BeginBurst and EndBurst a sending thread other than the owner does
// not wait per line: Send queues the line, wakes the UI thread unless a
// wake-up is on its way already, and returns, unless the queue already holds
// kMaxLines lines or kMaxBytes of text, when it waits for room. EndBurst
// returns once every line the thread queued has been delivered, or at once
// when the sender needs nothing shown (the lines follow in order). So the
// sender never runs more than one burst or the bound ahead of the console.
//
// While the UI thread will service the queue at a time it knows of anyway
// (from HoldWakes to ServiceHeld: the console's next show, within one hold),
// neither lines that need not wait nor an EndBurst waiting with
// EBurstWait::Shown wake it; a sender waiting for room, for a line sent
// outside a burst, or with EBurstWait::ShownSoon still does. A line sent on
// the owner thread meanwhile first delivers the held lines, which came
// before it, and ends the hold.
//
// While no window shows the lines (SetDropLines), a burst's lines from
// another thread are dropped as they are sent, waking nothing; an EndBurst
// that waits still waits for the UI thread to take a mark in their place, so
// what the sender does next (storing register words) comes after the UI
// thread's work of the moment, as it would after the lines' delivery.
class CSyncPrintQueue
{
public:
    using Deliver = std::function<void(const std::string& text, int newline)>;
    using Wake = std::function<void()>;

    static constexpr std::size_t kMaxLines = 4096;
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    // Constructed on the UI thread, which becomes the owner thread.
    CSyncPrintQueue(Deliver deliver, Wake wake);
    ~CSyncPrintQueue();

    void Send(const std::string& text, int newline);
    // Calling thread only; bursts may nest, the outermost end decides the
    // wait. No effect on the owner thread.
    void BeginBurst();
    void EndBurst(EBurstWait wait = EBurstWait::ShownSoon);
    // UI thread: deliver every queued line, oldest first.
    void Service();
    // UI thread: ServiceHeld will be called; until then lines that need not
    // wait do not wake the UI thread.
    void HoldWakes();
    // UI thread: ends the hold and delivers every queued line.
    void ServiceHeld();
    // Whether a burst's lines from other threads are dropped from now on.
    void SetDropLines(bool drop);
    // Drop queued lines and release their senders; later sends are dropped.
    void Shutdown();
    bool OnOwnerThread() const;

private:
    struct SItem
    {
        std::string strText;
        int nNewline = 0;
        unsigned long long nSeq = 0;
        // Delivers nothing: it stands for dropped lines.
        bool bMark = false;
    };

    struct SBurst
    {
        std::thread::id id;
        int nDepth = 0;
        // The thread's newest queued line; EndBurst waits for it.
        unsigned long long nLastSeq = 0;
        // Lines dropped since it: EndBurst waits for a mark instead.
        bool bDropped = false;
    };

    // All with m_mutex held.
    SBurst* FindBurst(std::thread::id id);
    bool HasRoom() const;
    // A sender about to wait makes sure the UI thread is on its way; true
    // when it called the wake-up (unlocking meanwhile).
    bool WakeForWaiter(std::unique_lock<std::mutex>& lock);
    // withShow: a held show delivers it, no need to wake the UI thread.
    void WaitDelivered(std::unique_lock<std::mutex>& lock, unsigned long long seq, bool withShow = false);
    // Books the lines delivered since the last call; true when a waiting
    // sender should be woken.
    bool BookDelivered();

    Deliver m_fnDeliver;
    Wake m_fnWake;
    const std::thread::id m_idOwner;
    std::mutex m_mutex;
    std::condition_variable m_cvChanged;
    std::deque<SItem> m_queue;
    std::vector<SBurst> m_aBursts;
    unsigned long long m_nNextSeq = 1;
    // Lines are delivered in order, so every line up to this one is done.
    unsigned long long m_nDeliveredSeq = 0;
    // Queued or being delivered.
    std::size_t m_nPendingLines = 0;
    std::size_t m_nPendingBytes = 0;
    // What the waiting senders wait for, so Service wakes them only when
    // it is there rather than once per line.
    unsigned long long m_nWakeAtSeq = ~0ULL;
    bool m_bRoomWanted = false;
    bool m_bShutdown = false;
    // The wake-up called since Service last took the queue: that Service,
    // or an earlier one, takes every line queued meanwhile.
    bool m_bWakeCalled = false;
    bool m_bWakesHeld = false;
    bool m_bDropLines = false;

    // Owner thread only: the lines Service took from the queue in one go,
    // and those it delivered but has not booked yet (booked in groups, so
    // the two threads meet at the lock rarely).
    std::deque<SItem> m_taken;
    std::size_t m_nDoneLines = 0;
    std::size_t m_nDoneBytes = 0;
    unsigned long long m_nDoneSeq = 0;
    bool m_bServicing = false;
};
