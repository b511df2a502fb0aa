#pragma once

#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"

// The fakes for runs that go on for long (fuzzing, benchmarks): port 0
// stored, so the processor's start-up "open" opens nothing, and no console
// line kept.
struct SQuietFakes
{
    SQuietFakes()
    {
        platform.m_mapSettings["Comm/Port"] = 0;
        window.KeepAtMost(0, 0);
    }
    CFakePlatform platform;
    CFakeNotifyWindow window;
};
