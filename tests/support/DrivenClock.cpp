#include "support/DrivenClock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport
{
void CDrivenClock::CallAfter(int waitMs, QObject* pContext, std::function<void()> due)
{
    if (m_eCalls == ECalls::OneAtATime)
    {
        EXPECT_FALSE(Waiting()) << "a second call while one waits";
    }
    const qint64 dueMs = m_nNowMs + waitMs;
    // After the calls due at the same time, which were asked for first.
    const auto place = std::upper_bound(m_aCalls.begin(), m_aCalls.end(), dueMs,
                                        [](qint64 ms, const SCall& call) { return ms < call.nDueMs; });
    m_aCalls.insert(place, {dueMs, pContext, std::move(due)});
    ++m_nAsked;
}

void CDrivenClock::MoveTo(qint64 nowMs)
{
    // A call may ask for another, which runs here too if it comes due by nowMs.
    while (Waiting() && m_aCalls.front().nDueMs <= nowMs)
    {
        SCall call = std::move(m_aCalls.front());
        m_aCalls.erase(m_aCalls.begin());
        m_nNowMs = call.nDueMs;
        if (call.pContext)
            call.due();
    }
    m_nNowMs = nowMs;
}
}
