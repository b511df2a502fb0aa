#pragma once

// The fakes for runs that go on for long (fuzzing, benchmarks).

#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"

// Port 0 stored, so the processor's start-up "open" opens nothing.
class CQuietPlatform : public CFakePlatform
{
public:
    CQuietPlatform() { m_mapSettings["Comm/Port"] = 0; }
};

// Counts console lines and keeps none.
class CQuietNotifyWindow : public CFakeNotifyWindow
{
public:
    CQuietNotifyWindow() { KeepAtMost(0, 0); }
};
