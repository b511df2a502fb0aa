#include "engine/SyncPrintQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
struct Recorder
{
    std::vector<std::string> astrLines; // owner thread only
    std::atomic<int> nWakes{0};
    std::atomic<int> nDelivered{0};
};

TEST(SyncPrintQueueTest, OwnerThreadDeliversAtOnce)
{
    Recorder rec;
    CSyncPrintQueue queue(
        [&](const std::string& text, int newline) { rec.astrLines.push_back(text + (newline ? "|" : "")); },
        [&] { ++rec.nWakes; });
    EXPECT_TRUE(queue.OnOwnerThread());
    queue.Send("one", 1);
    queue.Send("two", 0);
    EXPECT_EQ(rec.astrLines, (std::vector<std::string>{"one|", "two"}));
    EXPECT_EQ(rec.nWakes, 0);
}

TEST(SyncPrintQueueTest, OtherThreadWaitsUntilDeliveredInOrder)
{
    Recorder rec;
    CSyncPrintQueue queue(
        [&](const std::string& text, int) {
            rec.astrLines.push_back(text);
            ++rec.nDelivered;
        },
        [&] { ++rec.nWakes; });
    constexpr int kLines = 200;
    std::atomic<int> nEarly{0};
    std::atomic<bool> bDone{false};
    std::thread sender([&] {
        EXPECT_FALSE(queue.OnOwnerThread());
        for (int i = 0; i < kLines; ++i)
        {
            queue.Send("line " + std::to_string(i), 1);
            // Send returns only once its line is shown.
            if (rec.nDelivered < i + 1)
                ++nEarly;
        }
        bDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!bDone && std::chrono::steady_clock::now() < deadline)
        queue.Service();
    sender.join();
    ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    EXPECT_EQ(nEarly, 0);
    EXPECT_EQ(rec.nWakes, kLines);
}

TEST(SyncPrintQueueTest, ShutdownReleasesWaitingSenderAndDropsLaterLines)
{
    Recorder rec;
    CSyncPrintQueue queue([&](const std::string& text, int) { rec.astrLines.push_back(text); },
                          [&] { ++rec.nWakes; });
    std::thread sender([&] { queue.Send("never shown", 1); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rec.nWakes == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    queue.Shutdown();
    sender.join();
    queue.Service();
    queue.Send("after", 1);
    std::thread late([&] { queue.Send("late", 1); });
    late.join();
    EXPECT_TRUE(rec.astrLines.empty());
}
}
