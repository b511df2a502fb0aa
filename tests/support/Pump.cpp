/*
 * Runs Qt's event handling from inside a waiting test, for a few passes, until a condition holds
 * or for a span.
 */
#include "support/Pump.h"

#include <QCoreApplication>
#include <QTest>

namespace testsupport
{
void Pump()
{
    // Handling one event may post another, which a later pass picks up.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool PumpUntil(const std::function<bool()>& condition, int deadlineMs)
{
    return QTest::qWaitFor(condition, deadlineMs);
}

void PumpFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}
