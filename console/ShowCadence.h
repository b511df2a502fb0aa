#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// The time the console's shows are held by, in milliseconds. Tests drive a
// clock of their own.
class CShowClock
{
public:
    virtual ~CShowClock() = default;
    virtual qint64 NowMs() const = 0;
    // Calls due once, waitMs from now, unless pContext has gone by then.
    virtual void CallAfter(int waitMs, QObject* pContext, std::function<void()> due) = 0;

    // The steady clock and Qt's timers.
    static std::unique_ptr<CShowClock> System();
};

// When the console pane shows what was printed to it, and when the panel
// shows what board lines changed. The first print after a quiet spell shows
// at once. While prints keep coming, the shows are held
// apart: kShortestHoldMs at first, each hold twice the one before, up to
// kLongestHoldMs. So no print waits longer than kLongestHoldMs, and a pane
// fed without pause shows at most 1000 / kLongestHoldMs times a second.
class CShowCadence
{
public:
    static constexpr int kShortestHoldMs = 16;
    static constexpr int kLongestHoldMs = 100;

    // Prints wait to be shown from nowMs on: the milliseconds until they may
    // show, 0 for at once.
    int Wait(qint64 nowMs);
    // The pane has shown everything printed up to nowMs.
    void Shown(qint64 nowMs);
    // Prints have kept coming for a while: the next show, should more come,
    // is held by the longest hold.
    bool HoldsLongest() const { return m_bShown && m_nHoldMs == kLongestHoldMs; }

private:
    bool m_bShown = false;
    qint64 m_nLastShownMs = 0;
    int m_nHoldMs = kShortestHoldMs;
    // The prints waiting came after a quiet spell.
    bool m_bAfterQuiet = true;
};
