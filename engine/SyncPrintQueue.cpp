/*
 * Hands console lines from any thread to the owner thread and blocks each sender only as long as
 * it has to. Send numbers a line and queues it under m_mutex; Service, on the owner thread, swaps
 * the whole queue into m_taken and delivers from there without the lock. BookDelivered then
 * publishes the progress, and m_cvChanged lets waiting senders check their condition again. Both
 * callbacks run unlocked, so they may call back into the queue.
 */
#include "SyncPrintQueue.h"

#include <algorithm>
#include <utility>

CSyncPrintQueue::CSyncPrintQueue(Deliver deliver, Wake wake)
    : m_fnDeliver(std::move(deliver)), m_fnWake(std::move(wake)), m_idOwner(std::this_thread::get_id())
{
}

CSyncPrintQueue::~CSyncPrintQueue()
{
    // Waiting senders are released but not waited for, so the owner of the queue must make sure
    // none is still inside a call when it is destroyed.
    Shutdown();
}

bool CSyncPrintQueue::OnOwnerThread() const
{
    return std::this_thread::get_id() == m_idOwner;
}

CSyncPrintQueue::SBurst* CSyncPrintQueue::FindBurst(std::thread::id id)
{
    for (SBurst& burst : m_aBursts)
        if (burst.id == id)
            return &burst;
    return nullptr;
}

// The bounds are tested before the new line is added, so the line that is let in may itself take
// the bytes past kMaxBytes.
bool CSyncPrintQueue::HasRoom() const
{
    // One line always fits, however long, so a sender cannot wait for ever.
    return m_nPendingLines == 0 || (m_nPendingLines < kMaxLines && m_nPendingBytes < kMaxBytes);
}

bool CSyncPrintQueue::WakeForWaiter(std::unique_lock<std::mutex>& lock)
{
    // False means the lock was never released, so the caller may wait at once. After true it must
    // test its condition again: the delivery and its notification may have come while the lock was
    // open.
    if (m_bWakeCalled)
        return false;
    m_bWakeCalled = true;
    lock.unlock();
    if (m_fnWake)
        m_fnWake();
    lock.lock();
    return true;
}

void CSyncPrintQueue::WaitDelivered(std::unique_lock<std::mutex>& lock, unsigned long long seq, bool withShow)
{
    // Once is enough: the Service it asks for takes the line.
    bool woken = false;
    while (!m_bShutdown && m_nDeliveredSeq < seq)
    {
        if (!woken && !(withShow && m_bWakesHeld))
        {
            woken = true;
            if (WakeForWaiter(lock))
                continue;
        }
        // Holds the lowest number waited for. With senders waiting for 5 and 9 it is 5; booking 6
        // resets it and wakes both, and the second comes round here to enter 9.
        m_nWakeAtSeq = std::min(m_nWakeAtSeq, seq);
        m_cvChanged.wait(lock);
    }
}

void CSyncPrintQueue::Send(const std::string& text, int newline)
{
    if (OnOwnerThread())
    {
        bool held = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bShutdown)
                return;
            // A line sent on the owner thread ends the hold. If it is sent from inside a delivery,
            // Service is already running further up the stack, so the line goes out directly.
            held = std::exchange(m_bWakesHeld, false);
        }
        // The held lines came before this one.
        if (held && !m_bServicing)
            Service();
        m_fnDeliver(text, newline);
        return;
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    SBurst* burst = FindBurst(std::this_thread::get_id());
    if (burst && m_bDropLines)
    {
        burst->bDropped = true;
        return;
    }
    // Only bursts wait for room. A thread outside one waits for its line anyway, so it has at most
    // one in the queue.
    if (burst)
    {
        bool woken = false;
        while (!m_bShutdown && !HasRoom())
        {
            if (!woken)
            {
                woken = true;
                if (WakeForWaiter(lock))
                    continue;
            }
            // Set again before each wait, because BookDelivered clears it when it wakes the
            // senders, and another one may have used up the room first.
            m_bRoomWanted = true;
            m_cvChanged.wait(lock);
        }
        // Other threads' bursts may have moved the entries while we waited.
        burst = FindBurst(std::this_thread::get_id());
    }
    if (m_bShutdown)
        return;
    // Number and place in the queue are taken under the same lock, so the queue stays in number
    // order and a single m_nDeliveredSeq can stand for all earlier lines.
    const unsigned long long seq = m_nNextSeq++;
    m_queue.push_back(SItem{text, newline, seq});
    ++m_nPendingLines;
    m_nPendingBytes += text.size();
    if (!burst)
    {
        WaitDelivered(lock, seq);
        return;
    }
    burst->nLastSeq = seq;
    // This line comes after those dropped before it, so waiting for it covers them and no mark is
    // needed.
    burst->bDropped = false;
    // Service runs until the queue is empty, so one wake-up serves every
    // line queued before it takes them.
    if (m_bWakesHeld || m_bWakeCalled)
        return;
    m_bWakeCalled = true;
    lock.unlock();
    if (m_fnWake)
        m_fnWake();
}

void CSyncPrintQueue::BeginBurst()
{
    if (OnOwnerThread())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (SBurst* burst = FindBurst(std::this_thread::get_id()))
        ++burst->nDepth;
    else
        m_aBursts.push_back(SBurst{std::this_thread::get_id(), 1, 0});
}

void CSyncPrintQueue::EndBurst(EBurstWait wait)
{
    if (OnOwnerThread())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id id = std::this_thread::get_id();
    SBurst* burst = FindBurst(id);
    if (!burst || --burst->nDepth > 0)
        return;
    // Copied out before the erase below, which leaves the pointer invalid. The number is 0 if the
    // burst queued nothing; numbering starts at 1, so the wait then ends at once.
    unsigned long long last = burst->nLastSeq;
    const bool dropped = burst->bDropped;
    m_aBursts.erase(m_aBursts.begin() + (burst - m_aBursts.data()));
    if (wait == EBurstWait::None || m_bShutdown)
        return;
    if (dropped)
    {
        last = m_nNextSeq++;
        m_queue.push_back(SItem{std::string(), 0, last, true});
        // A mark counts as a line because Service books it like one; it adds no bytes.
        ++m_nPendingLines;
    }
    WaitDelivered(lock, last, wait == EBurstWait::Shown);
}

bool CSyncPrintQueue::BookDelivered()
{
    if (m_nDoneLines == 0)
        return false;
    // A delivery that runs Service again can book 6 and 7 before the outer call books 5; the
    // maximum keeps the number from going back.
    m_nDeliveredSeq = std::max(m_nDeliveredSeq, m_nDoneSeq);
    // Shutdown may have set the totals to 0 while delivered lines were still unbooked. Without the
    // minimum the unsigned subtraction would wrap round to a huge count.
    m_nPendingLines -= std::min(m_nPendingLines, m_nDoneLines);
    m_nPendingBytes -= std::min(m_nPendingBytes, m_nDoneBytes);
    m_nDoneLines = 0;
    m_nDoneBytes = 0;
    bool wake = false;
    if (m_nDeliveredSeq >= m_nWakeAtSeq)
    {
        m_nWakeAtSeq = ~0ULL;
        wake = true;
    }
    // Room again at half the bound, so a sender held at the bound wakes
    // once per half queue, not once per line.
    if (m_bRoomWanted && m_nPendingLines <= kMaxLines / 2 && m_nPendingBytes <= kMaxBytes / 2)
    {
        m_bRoomWanted = false;
        wake = true;
    }
    return wake;
}

void CSyncPrintQueue::Service()
{
    // Booked every so many lines, so a sender waiting for room or for its
    // line hears of it while a long queue is still being delivered.
    constexpr std::size_t kBookEvery = 256;
    // Delivery may lead back into Service. The old value is restored at the end, so the flag stays
    // set until the outermost call returns.
    const bool outer = std::exchange(m_bServicing, true);
    for (;;)
    {
        if (m_taken.empty() || m_nDoneLines >= kBookEvery)
        {
            bool wake = false;
            bool done = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                wake = BookDelivered();
                // Shutdown may run on another thread and leaves m_taken alone, so the lines
                // already taken are dropped here.
                if (m_bShutdown)
                    m_taken.clear();
                else if (m_taken.empty())
                {
                    m_taken.swap(m_queue);
                    // Cleared under the same lock as the swap, so a line queued after it asks for
                    // a new wake-up and is not left lying.
                    m_bWakeCalled = false;
                }
                done = m_taken.empty();
            }
            if (wake)
                m_cvChanged.notify_all();
            if (done)
                break;
        }
        // Removed from m_taken before delivery, because a nested Service works on the same deque.
        SItem item = std::move(m_taken.front());
        m_taken.pop_front();
        // Delivered without the lock: the console may print in turn.
        if (!item.bMark)
            m_fnDeliver(item.strText, item.nNewline);
        ++m_nDoneLines;
        m_nDoneBytes += item.strText.size();
        m_nDoneSeq = item.nSeq;
    }
    m_bServicing = outer;
}

void CSyncPrintQueue::HoldWakes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bWakesHeld = true;
}

void CSyncPrintQueue::ServiceHeld()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The hold ends before the queue is emptied, so a line that arrives after Service's last
        // look wakes the UI thread by itself.
        m_bWakesHeld = false;
    }
    Service();
}

void CSyncPrintQueue::SetDropLines(bool drop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bDropLines = drop;
}

void CSyncPrintQueue::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Changed under the lock, so a sender cannot miss it between testing the flag and starting
        // to wait.
        m_bShutdown = true;
        m_queue.clear();
        m_nPendingLines = 0;
        m_nPendingBytes = 0;
    }
    m_cvChanged.notify_all();
}
