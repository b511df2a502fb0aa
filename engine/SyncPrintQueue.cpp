#include "SyncPrintQueue.h"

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

    unsigned long long seq = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bShutdown)
            return;
        seq = m_nNextSeq++;
        m_queue.push_back(SItem{text, newline, seq});
    }
    if (m_fnWake)
        m_fnWake();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cvDelivered.wait(lock, [&] { return m_bShutdown || m_nDeliveredSeq >= seq; });
}

void CSyncPrintQueue::Service()
{
    for (;;)
    {
        SItem item;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty())
                return;
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Delivered without the lock: the console may print in turn.
        m_fnDeliver(item.strText, item.nNewline);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nDeliveredSeq = item.nSeq;
        }
        m_cvDelivered.notify_all();
    }
}

void CSyncPrintQueue::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShutdown = true;
        m_queue.clear();
    }
    m_cvDelivered.notify_all();
}
