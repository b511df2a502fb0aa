// The virtual board's own speed: firmware answers, flood and noise making,
// and the program's flood through a real pseudo-terminal.
#include "board/FloodSource.h"
#include "board/LineFaults.h"
#include "board/VirtualBoard.h"
#include "support/BoardProcess.h"
#include "support/TestPort.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_FirmwareCommands(benchmark::State& state)
{
    // One board serves the whole run, so any state a round leaves in it is there for the next.
    CVirtualBoard board;
    const std::string in = "wr a500\rrd\rvol_up\rrd 3\rver\r";
    std::string out;
    for (auto _ : state)
    {
        out.clear();
        board.Receive(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    // The input holds five commands, each ended by a carriage return; a change to it has to change
    // this factor too.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 5);
}
BENCHMARK(BM_FirmwareCommands);

static void BM_FloodMaking(benchmark::State& state)
{
    // The benchmark argument picks the content: 0 for text, 1 for random, as the label below
    // reports.
    CFloodSource flood(state.range(0) != 0, 1);
    std::string out;
    for (auto _ : state)
    {
        out.clear();
        flood.Generate(16384, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16384);
    state.SetLabel(state.range(0) != 0 ? "random" : "text");
}
BENCHMARK(BM_FloodMaking)->Arg(0)->Arg(1);

static void BM_Noise(benchmark::State& state)
{
    CLineFaults faults(false, 0.01, 1);
    std::string str(16384, 'x');
    for (auto _ : state)
    {
        faults.Apply(str, 0);
        benchmark::DoNotOptimize(str.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16384);
}
BENCHMARK(BM_Noise);

// 8 MB of chatter from the program to a reader on the slave side.
static void BM_ProgramFlood(benchmark::State& state)
{
    constexpr std::size_t bytes = 8 * 1024 * 1024;
    for (auto _ : state)
    {
        // Start-up of the program is not counted.
        std::vector<std::string> args = {"--flood", std::to_string(bytes)};
        if (state.range(0) != 0)
            args.push_back("--flood-random");
        CBoardProcess board(args);
        CTestPort port(board.GetSlavePath());
        // The clock starts once the process and its port exist, so the measured span holds just
        // the read.
        const auto start = std::chrono::steady_clock::now();
        const std::string str = port.ReadBytes(bytes, std::chrono::seconds(60));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The read may give up after 60 seconds. A short result has to be an error, since the rate
        // below counts the full 8 MiB for each round.
        if (str.size() != bytes)
            state.SkipWithError("flood incomplete");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(state.range(0) != 0 ? "random" : "text");
}
// Manual time makes the library use the span set in the loop; its own clock would include the
// start of the process.
BENCHMARK(BM_ProgramFlood)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
