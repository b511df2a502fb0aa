#pragma once

// Helpers of the fault tests: a notify window that keeps only what a flood
// cannot blow up, and figures of this process (resident memory, CPU time,
// open descriptors).

#include "support/BoardProcess.h"
#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace faults
{
using testsupport::FileSize;
using testsupport::kDeadline;
using testsupport::ReadFile;
using testsupport::WaitFor;
using testsupport::WriteFile;

// Keeps the start of the first lines only and counts the rest, so a flood
// costs no memory here.
class CCountingWindow : public CFakeNotifyWindow
{
public:
    static constexpr std::size_t kKept = 4096;
    static constexpr std::size_t kKeptLength = 512;

    CCountingWindow() { KeepAtMost(kKept, kKeptLength); }
};

inline long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

inline bool IsRoot()
{
    return geteuid() == 0;
}
}
