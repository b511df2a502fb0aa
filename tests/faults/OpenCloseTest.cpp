// Opening and closing the port a thousand times while the board floods and
// its lines are being shown: the receive thread waits in Print for the UI
// thread at the moment the UI thread closes the port. Every close must end,
// and nothing may leak (descriptors, threads, memory).

#include "FaultSupport.h"

#include "engine/CommandProcessor.h"
#include "link/SerialLog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
using namespace faults;

// Aborts the test program if a step takes far longer than it ever should,
// so a hang shows as a failure with a reason instead of a time-out.
class CWatchdog
{
public:
    explicit CWatchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Run(); }) {}
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void Step(int step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nStep = step;
        m_cv.notify_all();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_bDone)
        {
            const int step = m_nStep;
            if (!m_cv.wait_for(lock, m_limit, [&] { return m_bDone || m_nStep != step; }))
            {
                std::fprintf(stderr, "open/close cycle %d hangs\n", step);
                std::abort();
            }
        }
    }

    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nStep = 0;
    bool m_bDone = false;
    std::thread m_thread;
};

TEST(OpenCloseTest, ThousandCyclesWhileFloodedAndPrinting)
{
    CTempDir dir;
    CSerialLog::Start();
    CBoardProcess board({"--flood", "1000000000000"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    CFakePlatform platform;
    platform.m_mapSettings["Comm/Port"] = 0;
    CQueuedNotifyWindow window;
    window.KeepAtMost(0, 0);
    CCommandProcessor processor(&window, &platform);

    constexpr int kCycles = 1000;
    std::size_t descriptors = 0;
    long resident = 0;
    int cyclesWithLines = 0;
    {
        CWatchdog watchdog(std::chrono::seconds(60));
        for (int cycle = 0; cycle < kCycles; ++cycle)
        {
            watchdog.Step(cycle);
            ASSERT_EQ(processor.RunCommand("open 1"), "1") << "cycle " << cycle;
            // Show a few lines, then close while the next ones are waiting.
            const std::size_t shown = window.Count();
            if (WaitFor(
                    [&] {
                        window.ServicePendingPrints();
                        return window.Count() >= shown + 3;
                    },
                    std::chrono::seconds(5)))
                ++cyclesWithLines;
            processor.RunCommand("close");
            if (cycle == 9)
            {
                // Measured after a few cycles, when every lazy allocation is done.
                descriptors = OpenDescriptors();
                resident = ResidentBytes();
            }
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_LT(ResidentBytes() - resident, 50l << 20);
    // The flood was really there while we cycled.
    EXPECT_GT(cyclesWithLines, kCycles / 2);
    CSerialLog::Stop();
}
}
