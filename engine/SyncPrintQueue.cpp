#include "SyncPrintQueue.h"

#include <algorithm>
#include <utility>

CSyncPrintQueue::CSyncPrintQueue(Deliver deliver, Wake wake)
    : m_fnDeliver(std::move(deliver)), m_fnWake(std::move(wake)), m_idOwner(std::this_thread::get_id())
{
}

CSyncPrintQueue::~CSyncPrintQueue()
{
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

bool CSyncPrintQueue::HasRoom() const
{
    // One line always fits, however long, so a sender cannot wait for ever.
    return m_nPendingLines == 0 || (m_nPendingLines < kMaxLines && m_nPendingBytes < kMaxBytes);
}

void CSyncPrintQueue::WaitDelivered(std::unique_lock<std::mutex>& lock, unsigned long long seq)
{
    while (!m_bShutdown && m_nDeliveredSeq < seq)
    {
        m_nWakeAtSeq = std::min(m_nWakeAtSeq, seq);
        m_cvChanged.wait(lock);
    }
}

void CSyncPrintQueue::Send(const std::string& text, int newline)
{
    if (OnOwnerThread())
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bShutdown)
                return;
        }
        m_fnDeliver(text, newline);
        return;
    }

    std::unique_lock<std::mutex> lock(m_mutex);
    SBurst* pBurst = FindBurst(std::this_thread::get_id());
    if (pBurst)
    {
        while (!m_bShutdown && !HasRoom())
        {
            m_bRoomWanted = true;
            m_cvChanged.wait(lock);
        }
        // Other threads' bursts may have moved the entries while we waited.
        pBurst = FindBurst(std::this_thread::get_id());
    }
    if (m_bShutdown)
        return;
    const bool wasEmpty = m_queue.empty();
    const unsigned long long seq = m_nNextSeq++;
    m_queue.push_back(SItem{text, newline, seq});
    ++m_nPendingLines;
    m_nPendingBytes += text.size();
    if (pBurst)
    {
        pBurst->nLastSeq = seq;
        lock.unlock();
        // A queue that was not empty has a wake-up on its way already, and
        // Service runs until the queue is empty.
        if (wasEmpty && m_fnWake)
            m_fnWake();
        return;
    }
    lock.unlock();
    if (m_fnWake)
        m_fnWake();
    lock.lock();
    WaitDelivered(lock, seq);
}

void CSyncPrintQueue::BeginBurst()
{
    if (OnOwnerThread())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (SBurst* pBurst = FindBurst(std::this_thread::get_id()))
        ++pBurst->nDepth;
    else
        m_aBursts.push_back(SBurst{std::this_thread::get_id(), 1, 0});
}

void CSyncPrintQueue::EndBurst()
{
    if (OnOwnerThread())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id id = std::this_thread::get_id();
    SBurst* pBurst = FindBurst(id);
    if (!pBurst || --pBurst->nDepth > 0)
        return;
    const unsigned long long last = pBurst->nLastSeq;
    m_aBursts.erase(m_aBursts.begin() + (pBurst - m_aBursts.data()));
    WaitDelivered(lock, last);
}

void CSyncPrintQueue::Service()
{
    bool haveDone = false;
    unsigned long long doneSeq = 0;
    std::size_t doneBytes = 0;
    for (;;)
    {
        SItem item;
        bool notify = false;
        bool empty = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (haveDone)
            {
                m_nDeliveredSeq = std::max(m_nDeliveredSeq, doneSeq);
                if (m_nPendingLines > 0)
                    --m_nPendingLines;
                m_nPendingBytes -= std::min(m_nPendingBytes, doneBytes);
                if (m_nDeliveredSeq >= m_nWakeAtSeq)
                {
                    m_nWakeAtSeq = ~0ULL;
                    notify = true;
                }
                // Room again at half the bound, so a sender held at the
                // bound wakes once per half queue, not once per line.
                if (m_bRoomWanted && m_nPendingLines <= kMaxLines / 2 && m_nPendingBytes <= kMaxBytes / 2)
                {
                    m_bRoomWanted = false;
                    notify = true;
                }
            }
            empty = m_queue.empty();
            if (!empty)
            {
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (notify)
            m_cvChanged.notify_all();
        if (empty)
            return;
        // Delivered without the lock: the console may print in turn.
        m_fnDeliver(item.strText, item.nNewline);
        haveDone = true;
        doneSeq = item.nSeq;
        doneBytes = item.strText.size();
    }
}

void CSyncPrintQueue::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShutdown = true;
        m_queue.clear();
        m_nPendingLines = 0;
        m_nPendingBytes = 0;
    }
    m_cvChanged.notify_all();
}
