#pragma once

// Helpers of the whole-system benchmarks: the memory of child processes
// (tests/support starts them), the lines a board flood must produce, and
// simple statistics of timed samples.

#include "support/BoardProcess.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The board lines (as the line assembly hands them to the line handling,
// without "-> ") that "--flood nBytes --seed nSeed" produces: the board's
// text chatter replayed through the real line assembly.
std::vector<std::string> FloodLines(std::uint64_t nBytes, std::uint64_t nSeed);
// The flood size in bytes that yields at least nLines lines.
std::uint64_t FloodBytesForLines(std::uint64_t nLines, std::uint64_t nSeed);

// Resident and peak resident memory in kB from /proc/<pid>/status (0 when
// unreadable); pid 0 is this process.
long VmRssKb(pid_t nPid = 0);
long VmHwmKb(pid_t nPid = 0);

// Percentile p (0 to 100) of the samples, nearest rank; sorts them.
double Percentile(std::vector<double>& samples, double p);

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d);
