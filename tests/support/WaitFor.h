#pragma once

#include <chrono>
#include <functional>

namespace testsupport
{
// Long enough for a loaded machine; a wait only takes it when it fails.
inline constexpr std::chrono::milliseconds kDeadline = std::chrono::seconds(30);

// Polls `done` until it holds or `limit` has passed; false on time-out.
// For waits on other threads or processes; a GUI test pumps events instead
// (PumpUntil in Pump.h).
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline);
}
