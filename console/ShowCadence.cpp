/*
 * Works out how long new prints wait before they show. Wait gives the delay and notes whether the
 * prints followed a quiet spell; Shown then uses that note to restart or double the hold, so Wait
 * has to run before Shown.
 */
#include "ShowCadence.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace
{
class CSystemClock : public CShowClock
{
public:
    CSystemClock() { m_elapsed.start(); }

    qint64 NowMs() const override { return m_elapsed.elapsed(); }

    void CallAfter(int waitMs, QObject* pContext, std::function<void()> due) override
    {
        QTimer::singleShot(waitMs, pContext, std::move(due));
    }

private:
    QElapsedTimer m_elapsed;
};
}

std::unique_ptr<CShowClock> CShowClock::System()
{
    return std::make_unique<CSystemClock>();
}

int CShowCadence::Wait(qint64 nowMs)
{
    // Every print shows within the longest hold, so when nothing has shown
    // for that long, nothing was printed either.
    m_bAfterQuiet = !m_bShown || nowMs - m_nLastShownMs >= kLongestHoldMs;
    if (m_bAfterQuiet)
        return 0;
    return static_cast<int>(std::max<qint64>(0, m_nLastShownMs + m_nHoldMs - nowMs));
}

void CShowCadence::Shown(qint64 nowMs)
{
    // Holds grow from 16 to 32, 64 and then 100, where 128 is capped.
    m_nHoldMs = m_bAfterQuiet ? kShortestHoldMs : std::min(2 * m_nHoldMs, kLongestHoldMs);
    m_bShown = true;
    m_nLastShownMs = nowMs;
}
