// Command lines through Execute with the hardware absent, and script lines
// per second for a long script without delays.

#include "support/QuietFakes.h"

#include "engine/CommandProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// The processor is declared last because its constructor takes the addresses of the other two.
// Members are destroyed in reverse order, so it also goes before them.
struct SEngine
{
    SEngine() : processor(&window, &platform) { processor.RunCommand("hardware 0"); }
    CQuietPlatform platform;
    CQuietNotifyWindow window;
    CCommandProcessor processor;
};

void BM_ExecuteLine(benchmark::State& state, const char* text)
{
    SEngine engine;
    std::string line;
    std::string reply;
    for (auto _ : state)
    {
        // The text is copied in again each round, so nothing Execute does to the line reaches the
        // next one.
        line = text;
        reply.clear();
        benchmark::DoNotOptimize(engine.processor.Execute(line, reply));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ExecuteLine, set_RVol_5, "set RVol 5");
BENCHMARK_CAPTURE(BM_ExecuteLine, get_RVol, "get RVol");

void BM_ScriptLines(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    // A writable array is needed, as mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vxb-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const std::string script = (dir / "bench.txt").string();
    {
        // The inner scope closes the stream, which flushes the script to disk before the engine
        // reads it.
        std::ofstream out(script);
        for (int i = 0; i < lines; ++i)
        {
            switch (i % 4)
            {
            case 0:
                out << "set RVol " << (i % 16) << "\n";
                break;
            case 1:
                out << "get TVol\n";
                break;
            case 2:
                out << "// comment " << i << "\n";
                break;
            default:
                out << "hardware -q\n";
                break;
            }
        }
    }
    SEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.processor.RunCommand("script " + script));
    // One iteration runs the whole script, so the items are iterations times script lines.
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * lines), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScriptLines)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
