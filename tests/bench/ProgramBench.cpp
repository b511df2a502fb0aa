// The program as a process against the virtual board program:
//
//   BM_BatchFlood/N   "vxb2710 --batch" with standard output in a file while
//                     the board sends about N lines of chatter: lines per
//                     second, every line in order, resident memory over time
//   BM_StartUp        the windowed program on the offscreen platform, from
//                     the start of the process to the first paint of the
//                     panel, and its resident memory at that point
//   BM_ShowSetup/N    "vxb2710 --show" of a setup file of N lines, from
//                     the start of the process to its end

#include "bench/SystemSupport.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The expected lines are computed here while the board makes its own in another process. Both must
// use the same seed, or the comparison in BM_BatchFlood fails.
constexpr std::uint64_t kSeed = 1;

// A scratch folder, removed with its object.
class CScratchDir
{
public:
    CScratchDir()
    {
        // mkdtemp rewrites the X characters in the string's own buffer, so afterwards the pattern
        // holds the real path.
        std::string pattern = (fs::temp_directory_path() / "vxb-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        // The benchmarks pass this subfolder as XDG_CONFIG_HOME, which keeps the user's own
        // settings out of the measured runs.
        fs::create_directories(m_path / "config");
    }
    ~CScratchDir()
    {
        // The overload with an error code does not throw on a failed removal, as an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// A file that does not exist yet counts as empty, so a caller can poll for output before the
// program has created it.
long FileSize(const fs::path& path)
{
    // The struct keyword is required because a function of the same name hides the type.
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The last complete line of the file (without its line feed).
std::string LastLine(const fs::path& path, long size)
{
    std::ifstream in(path, std::ios::binary);
    // Reads at most the last 4096 bytes, so the cost does not grow with the file: a size of 10000
    // starts at 5904, a size of 300 at 0. A line longer than that window would come back without
    // its beginning.
    const long from = std::max(0L, size - 4096);
    in.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // Cut to what was really read, so no filler zeros are left at the end.
    tail.resize(static_cast<std::size_t>(in.gcount()));
    // Without a line feed at the end the last line is still being written. The result is then
    // empty, even if complete lines stand before it.
    if (tail.empty() || tail.back() != '\n')
        return {};
    // The final line feed goes first, so that the search finds the one before the last line:
    // "a\nbc\n" becomes "a\nbc" and yields "bc". With no other line feed the whole tail is the
    // line.
    tail.pop_back();
    const std::size_t start = tail.rfind('\n');
    return start == std::string::npos ? tail : tail.substr(start + 1);
}

void BM_BatchFlood(benchmark::State& state)
{
    const std::uint64_t bytes = FloodBytesForLines(static_cast<std::uint64_t>(state.range(0)), kSeed);
    const std::vector<std::string> expected = FloodLines(bytes, kSeed);
    // The size the output must at least reach: each line's length plus one for its line feed, so
    // lines of 10 and 12 characters make 24. Other output of the program can make the file larger.
    long expectedBytes = 0;
    for (const std::string& line : expected)
        expectedBytes += static_cast<long>(line.size()) + 1;

    double seconds = 0;
    long lines = 0;
    double rssStart = 0, rssEnd = 0, rssMax = 0, hwm = 0, startUp = 0;
    for (auto _ : state)
    {
        // Declared before the two processes and therefore destroyed after them, so the folder is
        // still there while they are.
        CScratchDir dir;
        std::ofstream(dir.Path() / "flood.txt") << "// the board floods while the script runs and after it\n";
        CBoardProcess board({"--flood", std::to_string(bytes), "--seed", std::to_string(kSeed)});
        if (board.GetSlavePath().empty())
        {
            state.SkipWithError("virtual board did not start");
            return;
        }
        const fs::path out = dir.Path() / "out.txt";
        CChildProcess::SOptions options;
        // A long settle keeps the program running through the whole flood
        // (it gives up settle + 10 s after the script); once every line is
        // in the file it is stopped.
        options.args = {VXB_PROGRAM, "--settle", "60000", "--batch", "flood.txt"};
        options.env = {"VXB2710_COM1=" + board.GetSlavePath(), "XDG_CONFIG_HOME=" + (dir.Path() / "config").string()};
        options.strDir = dir.Path().string();
        options.strStdoutFile = out.string();

        const Clock::time_point spawned = Clock::now();
        CChildProcess program(options);
        Clock::time_point first{};
        Clock::time_point lastSample{};
        bool started = false;
        bool done = false;
        const Clock::time_point deadline = spawned + std::chrono::seconds(300);
        while (!done && Clock::now() < deadline)
        {
            const long size = FileSize(out);
            const Clock::time_point now = Clock::now();
            // The first output starts the clock for lines per second, which keeps the program's
            // start-up out of that figure; start-up is reported on its own.
            if (!started && size > 0)
            {
                started = true;
                first = now;
                rssStart = VmRssKb(program.GetPid()) / 1024.0;
                lastSample = now;
            }
            // The loop turns about every half millisecond, but memory is sampled no more than once
            // in 50 ms, to disturb the measurement less.
            if (started && now - lastSample > std::chrono::milliseconds(50))
            {
                rssMax = std::max(rssMax, VmRssKb(program.GetPid()) / 1024.0);
                lastSample = now;
            }
            // The cheap size test comes first, so the file's tail is not read on every turn. Size
            // alone would not do, since other output counts towards it too.
            if (size >= expectedBytes && LastLine(out, size) == expected.back())
            {
                done = true;
                const Clock::time_point end = Clock::now();
                seconds += Seconds(end - first);
                startUp = Seconds(first - spawned) * 1e3;
                rssEnd = VmRssKb(program.GetPid()) / 1024.0;
                hwm = VmHwmKb(program.GetPid()) / 1024.0;
                rssMax = std::max(rssMax, rssEnd);
                break;
            }
            // A wait of zero only polls. If the program has ended early, done stays false and the
            // run is reported as an error below, without waiting for the deadline.
            if (program.Wait(std::chrono::milliseconds(0)) >= 0)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (!done)
        {
            state.SkipWithError("the program did not print the whole flood");
            return;
        }
        program.Signal(SIGTERM);
        // The file is read back after this wait, when the program has had time to finish writing.
        program.Wait(std::chrono::seconds(30));
        // Every board line, in order, and nothing else with the board's mark.
        std::ifstream in(out);
        std::string line;
        std::size_t n = 0;
        bool ordered = true;
        while (std::getline(in, line))
        {
            // Lines without the board's mark are the program's own and are skipped. The expected
            // lines carry the mark themselves, as whole lines are compared.
            if (line.rfind("-> ", 0) != 0)
                continue;
            // The bounds test must stand first, as it guards the index. Surplus lines are still
            // counted, so the error message shows how many came.
            if (n >= expected.size() || line != expected[n])
                ordered = false;
            ++n;
        }
        if (!ordered || n != expected.size())
        {
            state.SkipWithError(
                ("board lines lost or out of order: " + std::to_string(n) + " of " + std::to_string(expected.size()))
                    .c_str());
            return;
        }
        lines += static_cast<long>(n);
        // This time runs from the start of the process through the check of the output. The
        // lines/s counter does not use it; that divides by the seconds gathered from first output
        // to last line.
        state.SetIterationTime(Seconds(Clock::now() - spawned));
    }
    state.counters["lines"] = static_cast<double>(expected.size());
    state.counters["lines/s"] = static_cast<double>(lines) / seconds;
    state.counters["startup_ms"] = startUp;
    state.counters["rss_start_MB"] = rssStart;
    state.counters["rss_max_MB"] = rssMax;
    state.counters["rss_end_MB"] = rssEnd;
    state.counters["hwm_MB"] = hwm;
}
BENCHMARK(BM_BatchFlood)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state)
{
    constexpr int kRuns = 20;
    // One board serves all runs, so its own start is not part of any sample.
    CBoardProcess board({"--seed", std::to_string(kSeed)});
    if (board.GetSlavePath().empty())
    {
        state.SkipWithError("virtual board did not start");
        return;
    }
    std::vector<double> samples;
    std::vector<double> reported;
    double rss = 0, hwm = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRuns; ++i)
        {
            CScratchDir dir;
            CChildProcess::SOptions options;
            options.args = {VXB_PROGRAM};
            options.env = {"VXB2710_COM1=" + board.GetSlavePath(),
                           "XDG_CONFIG_HOME=" + (dir.Path() / "config").string(), "QT_QPA_PLATFORM=offscreen",
                           "VXB2710_EXIT_AFTER_PAINT=1"};
            options.strDir = dir.Path().string();
            const Clock::time_point start = Clock::now();
            CChildProcess program(options);
            std::string line;
            // The end time is taken as soon as the program's first line arrives, before that line
            // is examined.
            const bool painted = program.ReadLine(line, std::chrono::seconds(10));
            const Clock::time_point end = Clock::now();
            if (!painted || line.rfind("first paint", 0) != 0)
            {
                state.SkipWithError("the program reported no first paint (VXB2710_EXIT_AFTER_PAINT)");
                return;
            }
            // Held still while its memory is read: it closes right after
            // the report.
            program.Signal(SIGSTOP);
            rss = std::max(rss, VmRssKb(program.GetPid()) / 1024.0);
            hwm = std::max(hwm, VmHwmKb(program.GetPid()) / 1024.0);
            // A stopped process cannot exit, so it has to be continued before the wait below.
            program.Signal(SIGCONT);
            samples.push_back(Seconds(end - start) * 1e3);
            // The program's own figure is the first number in its line: "first paint 85 ms" would
            // give 85. It is kept apart from the time measured from outside, which also covers
            // creating the process.
            reported.push_back(std::strtod(line.c_str() + line.find_first_of("0123456789"), nullptr));
            if (program.Wait(std::chrono::seconds(10)) != 0)
            {
                state.SkipWithError("the program did not end cleanly after its first paint");
                return;
            }
        }
    }
    state.counters["runs"] = static_cast<double>(samples.size());
    state.counters["median_ms"] = Percentile(samples, 50);
    state.counters["p90_ms"] = Percentile(samples, 90);
    // The last element is the maximum only when the samples are in ascending order at this point,
    // and the loop above stores them in order of the runs.
    state.counters["max_ms"] = samples.back();
    state.counters["in_program_median_ms"] = Percentile(reported, 50);
    state.counters["rss_MB"] = rss;
    state.counters["hwm_MB"] = hwm;
}
// One iteration is enough, because the function repeats the start kRuns times itself and reports
// percentiles over those samples.
BENCHMARK(BM_StartUp)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_ShowSetup(benchmark::State& state)
{
    constexpr int kRuns = 20;
    const long lines = static_cast<long>(state.range(0));
    CScratchDir dir;
    {
        // What long setups hold: words, field settings, pauses and comments.
        static const char* const kLines[] = {"wr a500",    "delay 350", "set RVol 7", "// level for the demo room",
                                             "set Taps 1", "wr 2b02",   "set ASdt 2", ""};
        std::ofstream setup(dir.Path() / "setup.txt", std::ios::binary);
        // The eight pieces repeat in turn, so a setup of 12 lines holds all of them and then the
        // first four again. The empty piece gives a blank line.
        for (long i = 0; i < lines; ++i)
            setup << kLines[i % std::size(kLines)] << '\n';
    }
    std::vector<double> samples;
    for (auto _ : state)
    {
        for (int i = 0; i < kRuns; ++i)
        {
            CChildProcess::SOptions options;
            options.args = {VXB_PROGRAM, "--show", "setup.txt"};
            options.env = {"XDG_CONFIG_HOME=" + (dir.Path() / "config").string()};
            options.strDir = dir.Path().string();
            options.strStdoutFile = (dir.Path() / "shown.txt").string();
            const Clock::time_point start = Clock::now();
            CChildProcess program(options);
            const int status = program.Wait(std::chrono::seconds(60));
            // Taken right after the wait, so the checks of status and output are not timed.
            const Clock::time_point end = Clock::now();
            // A missing output file has size 0 here, so it fails the run just as an empty one
            // does.
            if (status != 0 || FileSize(dir.Path() / "shown.txt") == 0)
            {
                state.SkipWithError("--show failed");
                return;
            }
            samples.push_back(Seconds(end - start) * 1e3);
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["runs"] = static_cast<double>(samples.size());
    state.counters["median_ms"] = Percentile(samples, 50);
    state.counters["p90_ms"] = Percentile(samples, 90);
    state.counters["max_ms"] = samples.back();
}
// The short setup shows mostly the fixed cost of a start, the long one the cost that grows with
// the lines.
BENCHMARK(BM_ShowSetup)->Arg(12)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
