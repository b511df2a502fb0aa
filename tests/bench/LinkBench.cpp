// Board-line throughput: line assembly with line handling on a recorded-like
// stream, and a pseudo-terminal end to end through the receive thread.
#include "support/PseudoTerminal.h"

#include "link/BoardLink.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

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
}

BENCHMARK_MAIN();
