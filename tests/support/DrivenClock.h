#pragma once

#include "console/ShowCadence.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace testsupport
{
// A show clock the test moves on by hand. MoveTo runs the calls that come
// due by then in the order they come due (those due together in the order
// asked), with NowMs at each call's own time; a call whose context object
// has gone is dropped.
class CDrivenClock : public CShowClock
{
public:
    enum class ECalls
    {
        Any,
        // A call asked for while another waits is a test failure.
        OneAtATime,
    };

    explicit CDrivenClock(ECalls calls = ECalls::Any) : m_eCalls(calls) {}

    qint64 NowMs() const override { return m_nNowMs; }
    void CallAfter(int waitMs, QObject* pContext, std::function<void()> due) override;

    void MoveTo(qint64 nowMs);

    // A call waits for its time.
    bool Waiting() const { return !m_aCalls.empty(); }
    // When the next waiting call is due; NowMs() when none waits.
    qint64 DueMs() const { return Waiting() ? m_aCalls.front().nDueMs : m_nNowMs; }
    // The calls asked for so far, run or not.
    int Asked() const { return m_nAsked; }

private:
    struct SCall
    {
        qint64 nDueMs;
        QPointer<QObject> pContext;
        std::function<void()> due;
    };

    const ECalls m_eCalls;
    qint64 m_nNowMs = 0;
    int m_nAsked = 0;
    // Waiting, in the order they come due.
    std::vector<SCall> m_aCalls;
};
}
