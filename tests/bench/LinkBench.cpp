// Board-line throughput: line assembly with line handling on a recorded-like
// stream, and a pseudo-terminal end to end through the receive thread; and
// at the real line's speed, the receive thread's CPU and how long a line
// takes from its last byte to the owner.
#include "support/PseudoTerminal.h"

#include "link/BoardLink.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{
// Print only counts, so the figures are the link's own.
class CCountingHost : public CCommandHost
{
public:
    CCountingHost() : CCommandHost(nullptr) {}
    void NotifyRefresh(int) override { m_nRefreshes.fetch_add(1, std::memory_order_relaxed); }
    void Print(const std::string&, int) override { m_nLines.fetch_add(1, std::memory_order_relaxed); }
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char*, int, int) override { return 0; }

    std::atomic<long> m_nLines{0};
    std::atomic<long> m_nRefreshes{0};
};

// What a board with echo on sends in a session: command echoes, register
// write echoes, read-backs of all six words, chatter and prompts, CRLF.
// clang-format off
const char* const kSessionPieces[] = {
    "ver\r\n", "VXB2710 evaluation board firmware 2.1\r\n", ">",
    "wr a404\r\n", ">", "wr 2a02\r\n", ">", "wr 0f04\r\n", ">",
    "rd\r\n", "a404\r\n", "2a02\r\n", "0f04\r\n", "0006\r\n", "0008\r\n", "000a\r\n", ">",
    "dtmf 5\r\n", "DTMF sent\r\n", ">", "rd 3\r\n", "0006\r\n", ">", "off_hook\r\n", "line seized\r\n", ">",
};

// The board's help and status chatter: text only, nothing for the bank.
const char* const kChatterPieces[] = {
    "help\r\n", "ver      - firmware version\r\n", "reset    - reset the board\r\n",
    "dtmf <digits> - send DTMF digits on the line\r\n", "off_hook - seize the telephone line\r\n", ">",
    "st\r\n", "line: on hook, ring detect: none, keypad: idle, DIP: 0110\r\n", ">",
};
// clang-format on

template <std::size_t N>
std::string BoardSession(const char* const (&pieces)[N], long& lines)
{
    std::string session;
    lines = 0;
    for (const char* piece : pieces)
    {
        session += piece;
        if (std::string(piece) != ">")
            ++lines;
    }
    return session;
}

template <std::size_t N>
void LineAssembly(benchmark::State& state, const char* const (&pieces)[N])
{
    long sessionLines = 0;
    const std::string session = BoardSession(pieces, sessionLines);
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    std::string stream;
    long lines = 0;
    while (stream.size() < (1u << 20))
    {
        stream += session;
        lines += sessionLines;
    }
    CCountingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    for (auto _ : state)
    {
        // Chunks of 127, as the receive thread delivers them.
        for (std::size_t at = 0; at < stream.size(); at += 127)
            link.OnReceive(stream.data() + at, static_cast<int>(std::min<std::size_t>(127, stream.size() - at)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * lines), benchmark::Counter::kIsRate);
    if (host.m_nLines != static_cast<long>(state.iterations()) * lines)
        state.SkipWithError("lines lost");
}
// A session with echo on: half the lines carry register words for the bank.
void BM_LineAssemblySession(benchmark::State& state)
{
    LineAssembly(state, kSessionPieces);
}
BENCHMARK(BM_LineAssemblySession)->Unit(benchmark::kMillisecond);

void BM_LineAssemblyChatter(benchmark::State& state)
{
    LineAssembly(state, kChatterPieces);
}
BENCHMARK(BM_LineAssemblyChatter)->Unit(benchmark::kMillisecond);

// Master writes of board lines until every one was delivered through the
// receive thread to the owner's Print.
void BM_PseudoTerminalLines(benchmark::State& state)
{
    const long kLines = 200000;
    const std::string line = "wr 1234\r\n";
    std::string block;
    for (int i = 0; i < 256; ++i)
        block += line;
    const long blocks = kLines / 256 + 1;
    const long expected = blocks * 256;

    CPseudoTerminal pty(CPseudoTerminal::ESlave::Free);
    pty.ExportAs(4);

    CCountingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    if (!link.OpenConnection(4))
    {
        state.SkipWithError("open failed");
        return;
    }
    long total = 0;
    bool lost = false;
    for (auto _ : state)
    {
        const long start = host.m_nLines;
        std::thread writer([&] {
            for (long b = 0; b < blocks; ++b)
            {
                if (!pty.Write(block))
                    return;
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (host.m_nLines - start < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        writer.join();
        if (host.m_nLines - start != expected)
            lost = true;
        total += expected;
    }
    link.CloseConnection();
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(total * line.size()));
    if (lost)
        state.SkipWithError("lines lost or late");
}
BENCHMARK(BM_PseudoTerminalLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Notes when each line reached Print.
class CTimingHost : public CCommandHost
{
public:
    CTimingHost() : CCommandHost(nullptr) {}
    void NotifyRefresh(int) override {}
    void Print(const std::string&, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aPrinted.push_back(std::chrono::steady_clock::now());
        // Only the last line wakes the waiter, so the figures are the link's.
        if (m_aPrinted.size() == m_nExpected)
            m_cv.notify_all();
    }
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char*, int, int) override { return 0; }

    void Expect(std::size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aPrinted.clear();
        m_nExpected = count;
    }
    bool WaitPrinted()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(60), [&] { return m_aPrinted.size() >= m_nExpected; });
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::chrono::steady_clock::time_point> m_aPrinted;
    std::size_t m_nExpected = 0;
};

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A session written as a UART at 19,200 baud sends it: the bytes due every
// millisecond, one or two at a time. Reports the CPU of the receiving side
// per MiB (the process less the writer) and, per line, the time from the
// write of its carriage return to its Print.
void BM_PacedLines(benchmark::State& state)
{
    constexpr double kBytesPerSecond = 1920;
    long sessionLines = 0;
    const std::string session = BoardSession(kSessionPieces, sessionLines);
    std::string stream;
    while (stream.size() < 6000)
        stream += session;
    const std::size_t lines = static_cast<std::size_t>(std::count(stream.begin(), stream.end(), '\r'));

    CPseudoTerminal pty(CPseudoTerminal::ESlave::Free);
    pty.ExportAs(4);
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    CTimingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    if (!link.OpenConnection(4))
    {
        state.SkipWithError("open failed");
        return;
    }
    double cpu = 0;
    std::vector<double> latencies;
    bool lost = false;
    for (auto _ : state)
    {
        host.Expect(lines);
        std::vector<std::chrono::steady_clock::time_point> lineEnds;
        double writerCpu = 0;
        const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        std::thread writer([&] {
            const double before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const auto start = std::chrono::steady_clock::now();
            std::size_t sent = 0;
            while (sent < stream.size())
            {
                const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::size_t due =
                    std::min(stream.size(), static_cast<std::size_t>(elapsed * kBytesPerSecond) + 1);
                if (due > sent)
                {
                    const auto now = std::chrono::steady_clock::now();
                    if (!pty.Write(stream.substr(sent, due - sent)))
                        return;
                    for (std::size_t i = sent; i < due; ++i)
                        if (stream[i] == '\r')
                            lineEnds.push_back(now);
                    sent = due;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            writerCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
        });
        const bool complete = host.WaitPrinted();
        writer.join();
        cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - writerCpu;
        std::lock_guard<std::mutex> lock(host.m_mutex);
        if (!complete || host.m_aPrinted.size() != lineEnds.size())
        {
            lost = true;
            continue;
        }
        for (std::size_t i = 0; i < lineEnds.size(); ++i)
            latencies.push_back(std::chrono::duration<double, std::milli>(host.m_aPrinted[i] - lineEnds[i]).count());
    }
    link.CloseConnection();
    if (lost || latencies.empty())
    {
        state.SkipWithError("lines lost");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    const double mib = static_cast<double>(state.iterations() * stream.size()) / (1 << 20);
    state.counters["cpu_s_per_MiB"] = cpu / mib;
    state.counters["line_ms_median"] = latencies[latencies.size() / 2];
    state.counters["line_ms_p90"] = latencies[latencies.size() * 9 / 10];
    state.counters["line_ms_max"] = latencies.back();
}
BENCHMARK(BM_PacedLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK_MAIN();
