#include "engine/SyncPrintQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    // The queue's delivery: records each line and counts it.
    auto Deliver()
    {
        return [this](const std::string& text, int) {
            astrLines.push_back(text);
            ++nDelivered;
        };
    }
    auto Wake()
    {
        return [this] { ++nWakes; };
    }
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
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    constexpr int kLines = 200;
    std::atomic<int> early{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        EXPECT_FALSE(queue.OnOwnerThread());
        for (int i = 0; i < kLines; ++i)
        {
            queue.Send("line " + std::to_string(i), 1);
            // Send returns only once its line is shown.
            if (rec.nDelivered < i + 1)
                ++early;
        }
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline)
        queue.Service();
    sender.join();
    ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    EXPECT_EQ(early, 0);
    EXPECT_EQ(rec.nWakes, kLines);
}

TEST(SyncPrintQueueTest, ShutdownReleasesWaitingSenderAndDropsLaterLines)
{
    Recorder rec;
    CSyncPrintQueue queue([&](const std::string& text, int) { rec.astrLines.push_back(text); }, [&] { ++rec.nWakes; });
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

// Runs Service on this thread until done() or a generous deadline.
template <typename Done>
void ServiceUntil(CSyncPrintQueue& queue, Done done, int seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        queue.Service();
        std::this_thread::yield();
    }
}

TEST(SyncPrintQueueTest, BurstsKeepOrderAndEndBurstWaitsForDelivery)
{
    Recorder rec;
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    constexpr int kBursts = 50;
    constexpr int kPerBurst = 300;
    std::atomic<int> early{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        int n = 0;
        for (int b = 0; b < kBursts; ++b)
        {
            queue.BeginBurst();
            // Nested bursts end with the outermost.
            queue.BeginBurst();
            for (int i = 0; i < kPerBurst; ++i)
                queue.Send("line " + std::to_string(n++), 1);
            queue.EndBurst();
            queue.EndBurst();
            if (rec.nDelivered < n)
                ++early;
            // A line outside a burst is still waited for on its own.
            queue.Send("line " + std::to_string(n++), 1);
            if (rec.nDelivered < n)
                ++early;
        }
        done = true;
    });
    ServiceUntil(queue, [&] { return done.load(); });
    sender.join();
    queue.Service();
    constexpr int kLines = kBursts * (kPerBurst + 1);
    ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    EXPECT_EQ(early, 0);
}

// A burst that needs nothing shown ends at once, however busy the UI thread
// is; its lines follow in order, and a later burst that waits waits for them
// too.
TEST(SyncPrintQueueTest, BurstEndingWithoutWaitLeavesItsLinesQueuedInOrder)
{
    Recorder rec;
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    constexpr int kBursts = 20;
    constexpr int kPerBurst = 10;
    std::atomic<bool> queued{false};
    std::atomic<bool> done{false};
    std::atomic<int> early{0};
    std::thread sender([&] {
        int n = 0;
        for (int b = 0; b < kBursts; ++b)
        {
            queue.BeginBurst();
            for (int i = 0; i < kPerBurst; ++i)
                queue.Send("line " + std::to_string(n++), 1);
            queue.EndBurst(EBurstWait::None);
        }
        queued = true;
        queue.BeginBurst();
        queue.Send("line " + std::to_string(n++), 1);
        queue.EndBurst();
        if (rec.nDelivered < n)
            ++early;
        done = true;
    });
    // Nobody delivers, and still every burst is queued.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queued && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(queued);
    EXPECT_EQ(rec.nDelivered, 0);
    // The queue was empty only for the first line.
    EXPECT_EQ(rec.nWakes, 1);

    ServiceUntil(queue, [&] { return done.load(); });
    sender.join();
    constexpr int kLines = kBursts * kPerBurst + 1;
    ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    EXPECT_EQ(early, 0);
}

TEST(SyncPrintQueueTest, BurstOnOwnerThreadDeliversAtOnce)
{
    Recorder rec;
    CSyncPrintQueue queue([&](const std::string& text, int) { rec.astrLines.push_back(text); }, [&] { ++rec.nWakes; });
    queue.BeginBurst();
    queue.Send("one", 1);
    EXPECT_EQ(rec.astrLines, (std::vector<std::string>{"one"}));
    queue.EndBurst();
    EXPECT_EQ(rec.nWakes, 0);
}

TEST(SyncPrintQueueTest, SenderWaitsAtTheBoundUntilThereIsRoom)
{
    Recorder rec;
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    constexpr int kLines = static_cast<int>(CSyncPrintQueue::kMaxLines) * 3;
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        queue.BeginBurst();
        for (int i = 0; i < kLines; ++i)
        {
            queue.Send("line " + std::to_string(i), 1);
            ++sent;
        }
        queue.EndBurst();
        done = true;
    });
    // Nobody delivers: the sender stops at the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent < static_cast<int>(CSyncPrintQueue::kMaxLines) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(sent, static_cast<int>(CSyncPrintQueue::kMaxLines));
    // However long we look, it stays there (the sender is held in Send).
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(sent, static_cast<int>(CSyncPrintQueue::kMaxLines));
    EXPECT_EQ(rec.nDelivered, 0);

    // A slow deliverer: at any time the sender is at most the bound ahead.
    int maxAhead = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < end)
    {
        maxAhead = std::max(maxAhead, sent - rec.nDelivered);
        queue.Service();
    }
    sender.join();
    queue.Service();
    ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    EXPECT_LE(maxAhead, static_cast<int>(CSyncPrintQueue::kMaxLines));
}

TEST(SyncPrintQueueTest, BoundCountsBytesToo)
{
    Recorder rec;
    CSyncPrintQueue queue([&](const std::string& text, int) { rec.astrLines.push_back(text); }, [&] { ++rec.nWakes; });
    const std::string big(64 * 1024, 'x');
    const int kFit = static_cast<int>(CSyncPrintQueue::kMaxBytes / big.size());
    std::atomic<int> sent{0};
    std::thread sender([&] {
        queue.BeginBurst();
        for (int i = 0; i < kFit * 2; ++i)
        {
            queue.Send(big, 1);
            ++sent;
        }
        queue.EndBurst();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent < kFit && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(sent, kFit);
    ServiceUntil(queue, [&] { return rec.astrLines.size() == static_cast<std::size_t>(kFit * 2); });
    sender.join();
    EXPECT_EQ(rec.astrLines.size(), static_cast<std::size_t>(kFit * 2));
}

TEST(SyncPrintQueueTest, ShutdownReleasesSenderAtTheBound)
{
    Recorder rec;
    CSyncPrintQueue queue([&](const std::string& text, int) { rec.astrLines.push_back(text); }, [&] { ++rec.nWakes; });
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        queue.BeginBurst();
        for (std::size_t i = 0; i < CSyncPrintQueue::kMaxLines * 2; ++i)
        {
            queue.Send("full", 1);
            ++sent;
        }
        queue.EndBurst();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent < static_cast<int>(CSyncPrintQueue::kMaxLines) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(sent, static_cast<int>(CSyncPrintQueue::kMaxLines));
    EXPECT_FALSE(done);
    queue.Shutdown();
    sender.join();
    EXPECT_TRUE(done);
    queue.Service();
    EXPECT_TRUE(rec.astrLines.empty());
}

TEST(SyncPrintQueueTest, ShutdownReleasesSenderWaitingInEndBurst)
{
    Recorder rec;
    CSyncPrintQueue queue([&](const std::string& text, int) { rec.astrLines.push_back(text); }, [&] { ++rec.nWakes; });
    std::atomic<bool> queued{false};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        queue.BeginBurst();
        queue.Send("one", 1);
        queue.Send("two", 1);
        queued = true;
        queue.EndBurst();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queued && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(queued);
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    // Nothing delivered yet, so EndBurst is still waiting.
    EXPECT_FALSE(done);
    EXPECT_EQ(rec.nWakes, 1);
    queue.Shutdown();
    sender.join();
    EXPECT_TRUE(done);
    queue.Service();
    EXPECT_TRUE(rec.astrLines.empty());
}
}

namespace
{
// While the UI thread holds its wakes for a show that is due anyway, a sender
// that needs nothing shown, or can wait for that show, neither wakes it nor
// is lost; one that cannot wait wakes it as before. The held show delivers
// every line in order and lets every waiting sender go.
TEST(SyncPrintQueueHold, OnlySendersThatCannotWaitForTheHeldShowWakeTheUiThread)
{
    struct SCase
    {
        const char* pszWhat;
        int nLines;
        // Outside a burst when false.
        bool bBurst;
        EBurstWait eWait;
        bool bWakes;
        bool bWaits;
    };
    constexpr int kFull = static_cast<int>(CSyncPrintQueue::kMaxLines) + 1;
    const SCase cases[] = {
        {"a burst that needs nothing shown", 3, true, EBurstWait::None, false, false},
        {"a burst whose lines the show may deliver", 3, true, EBurstWait::Shown, false, true},
        {"a burst whose lines must be delivered soon", 3, true, EBurstWait::ShownSoon, true, true},
        {"a line outside a burst", 1, false, EBurstWait::None, true, true},
        {"a burst past the bound", kFull, true, EBurstWait::None, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Recorder rec;
        CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
        queue.HoldWakes();
        std::atomic<int> queued{0};
        std::atomic<bool> done{false};
        std::thread sender([&] {
            if (c.bBurst)
                queue.BeginBurst();
            for (int i = 0; i < c.nLines; ++i)
            {
                queue.Send("line " + std::to_string(i), 1);
                ++queued;
            }
            if (c.bBurst)
                queue.EndBurst(c.eWait);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        if (c.bWakes)
        {
            while (rec.nWakes == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        else
        {
            while (queued < c.nLines && !done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            // However long we look, nothing wakes the UI thread.
            for (int i = 0; i < 1000; ++i)
                std::this_thread::yield();
        }
        EXPECT_EQ(rec.nWakes, c.bWakes ? 1 : 0);
        EXPECT_EQ(rec.nDelivered, 0);
        if (c.bWaits)
        {
            EXPECT_FALSE(done);
        }

        queue.ServiceHeld();
        ServiceUntil(queue, [&] { return done.load(); });
        sender.join();
        queue.Service();
        ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(c.nLines));
        for (int i = 0; i < c.nLines; ++i)
            ASSERT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));

        // The show has been: a line wakes the UI thread again.
        const int wakes = rec.nWakes;
        std::thread later([&] {
            queue.BeginBurst();
            queue.Send("later", 1);
            queue.EndBurst(EBurstWait::None);
        });
        later.join();
        EXPECT_EQ(rec.nWakes, wakes + 1);
    }
}

// The UI thread services the queue only when woken and when its held show
// comes, as the event loop does, while a sender keeps sending bursts of
// every kind, racing the holds' ends. At the end of each of many rounds the
// sender stops and the UI thread holds no more: by then every line must
// have a wake on its way (none left in the queue without one), no sender
// waits for ever, and every line arrives once, in order.
TEST(SyncPrintQueueHold, ALineRacingTheEndOfAHoldIsNeverStranded)
{
    Recorder rec;
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    constexpr int kRounds = 300;
    std::atomic<int> sent{0};
    // The last round the sender finished, and the last the UI thread saw
    // delivered whole.
    std::atomic<int> sentRound{-1};
    std::atomic<int> doneRound{-1};
    std::thread sender([&] {
        const EBurstWait waits[] = {EBurstWait::Shown, EBurstWait::None, EBurstWait::ShownSoon, EBurstWait::None};
        for (int round = 0; round < kRounds; ++round)
        {
            // Ends with a burst that needs nothing shown.
            for (int b = round % 4; b < 8; ++b)
            {
                queue.BeginBurst();
                for (int i = 0; i <= b % 3; ++i)
                    queue.Send("line " + std::to_string(sent++), 1);
                queue.EndBurst(waits[b % 4]);
                for (int i = 0; i < (round + b) % 5; ++i)
                    std::this_thread::yield();
            }
            sentRound = round;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (doneRound < round && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    });
    int handled = 0;
    // Services on the wakes it was sent, as the event loop does.
    auto serviceWakes = [&] {
        const int wakes = rec.nWakes;
        if (wakes == handled)
            return;
        handled = wakes;
        queue.Service();
    };
    bool stranded = false;
    for (int step = 0; doneRound < kRounds - 1 && !stranded; ++step)
    {
        const int round = sentRound;
        if (round > doneRound)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (rec.nDelivered < sent && std::chrono::steady_clock::now() < deadline)
            {
                serviceWakes();
                std::this_thread::yield();
            }
            stranded = rec.nDelivered < sent;
            doneRound = round;
            continue;
        }
        queue.HoldWakes();
        for (int i = 0; i < step % 4; ++i)
        {
            serviceWakes();
            std::this_thread::yield();
        }
        queue.ServiceHeld();
        for (int i = 0; i < step % 3; ++i)
        {
            serviceWakes();
            std::this_thread::yield();
        }
    }
    EXPECT_FALSE(stranded) << "after round " << doneRound.load();
    doneRound = kRounds;
    sender.join();
    ASSERT_EQ(rec.astrLines.size(), static_cast<std::size_t>(sent.load()));
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(rec.astrLines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
}

// A line the UI thread prints itself during a hold comes after the held
// lines, which reached the queue before it, and ends the hold.
TEST(SyncPrintQueueHold, ALineOfTheUiThreadFollowsTheHeldLinesAndEndsTheHold)
{
    Recorder rec;
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    auto burst = [&](const std::string& line) {
        std::thread sender([&] {
            queue.BeginBurst();
            queue.Send(line, 1);
            queue.EndBurst(EBurstWait::None);
        });
        sender.join();
    };
    queue.HoldWakes();
    burst("board 1");
    burst("board 2");
    EXPECT_EQ(rec.nWakes, 0);
    queue.Send("own", 1);
    EXPECT_EQ(rec.astrLines, (std::vector<std::string>{"board 1", "board 2", "own"}));
    burst("board 3");
    EXPECT_EQ(rec.nWakes, 1);
    queue.Service();
    EXPECT_EQ(rec.astrLines.back(), "board 3");
}

TEST(SyncPrintQueueHold, ShutdownReleasesASenderWaitingForTheHeldShow)
{
    Recorder rec;
    CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
    queue.HoldWakes();
    std::atomic<bool> queued{false};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        queue.BeginBurst();
        queue.Send("never shown", 1);
        queued = true;
        queue.EndBurst(EBurstWait::Shown);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queued && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(done);
    queue.Shutdown();
    sender.join();
    EXPECT_EQ(rec.nWakes, 0);
    queue.ServiceHeld();
    EXPECT_TRUE(rec.astrLines.empty());
}
}

namespace
{
// While no window shows the lines, a burst's lines from another thread are
// dropped as they are sent and wake nothing; an end that waits still waits
// until the UI thread has serviced the queue (where it takes the mark that
// stands for them), waking it once. Lines queued before, and a line outside
// a burst, keep their order and their wait; once lines are shown again they
// are delivered as before.
TEST(SyncPrintQueueDrop, ABurstsDroppedLinesWakeNothingUnlessItsEndWaits)
{
    struct SCase
    {
        const char* pszWhat;
        EBurstWait eWait;
        bool bWaits;
    };
    const SCase cases[] = {
        {"an end that needs nothing shown", EBurstWait::None, false},
        {"an end that waits for the show", EBurstWait::Shown, true},
        {"an end that waits for a show soon", EBurstWait::ShownSoon, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Recorder rec;
        CSyncPrintQueue queue(rec.Deliver(), rec.Wake());
        std::atomic<bool> sent{false};
        std::atomic<bool> dropping{false};
        std::atomic<bool> done{false};
        std::thread sender([&] {
            queue.BeginBurst();
            queue.Send("shown before", 1);
            queue.EndBurst(EBurstWait::None);
            sent = true;
            while (!dropping)
                std::this_thread::yield();
            queue.BeginBurst();
            queue.Send("dropped 1", 1);
            queue.Send("dropped 2", 1);
            queue.EndBurst(c.eWait);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!sent && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        queue.Service();
        queue.SetDropLines(true);
        const int wakes = rec.nWakes;
        dropping = true;
        if (c.bWaits)
        {
            while (rec.nWakes == wakes && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            // However long we look, the sender waits for the UI thread.
            for (int i = 0; i < 1000; ++i)
                std::this_thread::yield();
            EXPECT_FALSE(done);
        }
        else
        {
            while (!done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            EXPECT_TRUE(done);
        }
        EXPECT_EQ(rec.nWakes, wakes + (c.bWaits ? 1 : 0));
        ServiceUntil(queue, [&] { return done.load(); });
        sender.join();
        EXPECT_EQ(rec.astrLines, std::vector<std::string>{"shown before"});

        // A line outside a burst still waits for its delivery.
        std::thread alone([&] { queue.Send("outside a burst", 1); });
        ServiceUntil(queue, [&] { return rec.astrLines.size() == 2; });
        alone.join();
        queue.SetDropLines(false);
        std::thread later([&] {
            queue.BeginBurst();
            queue.Send("shown after", 1);
            queue.EndBurst(c.eWait);
        });
        ServiceUntil(queue, [&] { return rec.astrLines.size() == 3; });
        later.join();
        EXPECT_EQ(rec.astrLines, (std::vector<std::string>{"shown before", "outside a burst", "shown after"}));
    }
}
}
