#pragma once

// Waits of the GUI tests: they serve the GUI thread's events while they wait.

#include <chrono>
#include <functional>

namespace testsupport
{
constexpr int kDeadlineMs = 10000;

// Everything posted so far, and what that posts in turn, is handled.
void Pump();
// Handles events (deferred deletes too) until the condition holds or the
// deadline passes; false on time-out.
bool PumpUntil(const std::function<bool()>& condition, int deadlineMs = kDeadlineMs);
// Handles events for the whole span.
void PumpFor(std::chrono::milliseconds span);
}
