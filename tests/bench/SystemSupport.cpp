/*
 * Reads memory figures from /proc and reduces timed samples to percentiles and seconds. It
 * predicts a flood's lines in process: generated text runs through a register bank and board link,
 * and the recording host's prints are the result. The reverse question, how many bytes give a
 * wanted number of lines, is answered by scaling up one such replay.
 */
#include "bench/SystemSupport.h"

#include "support/RecordingHost.h"

#include "board/FloodSource.h"
#include "link/BoardLink.h"
#include "registers/RegisterBank.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
// The colon must follow the name directly, so a longer field that merely starts with it does not
// match. strtol skips the padding and stops before the unit.
long StatusKb(pid_t nPid, const char* pszField)
{
    const std::string path = nPid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(nPid) + "/status";
    std::ifstream in(path);
    std::string line;
    const std::size_t field = std::strlen(pszField);
    while (std::getline(in, line))
        if (line.compare(0, field, pszField) == 0 && line.size() > field && line[field] == ':')
            return std::strtol(line.c_str() + field + 1, nullptr, 10);
    return 0;
}
} // namespace

std::vector<std::string> FloodLines(std::uint64_t nBytes, std::uint64_t nSeed)
{
    CFloodSource source(false, nSeed);
    std::string stream;
    source.Generate(static_cast<std::size_t>(nBytes), stream);
    // Cuts to the exact byte count whatever length Generate left, so the stream may end inside a
    // line.
    stream.resize(static_cast<std::size_t>(nBytes));

    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    // Feeds 127-byte pieces, so lines are split across calls: 300 bytes arrive as 127, 127 and 46.
    for (std::size_t at = 0; at < stream.size(); at += 127)
        link.OnReceive(stream.data() + at, static_cast<int>(std::min<std::size_t>(127, stream.size() - at)));
    return host.Prints().Lines();
}

std::uint64_t FloodBytesForLines(std::uint64_t nLines, std::uint64_t nSeed)
{
    const std::uint64_t sample = 1u << 20;
    const std::size_t sampleLines = FloodLines(sample, nSeed).size();
    return static_cast<std::uint64_t>(std::ceil(static_cast<double>(nLines) * sample / sampleLines));
}

long VmRssKb(pid_t nPid)
{
    return StatusKb(nPid, "VmRSS");
}

long VmHwmKb(pid_t nPid)
{
    return StatusKb(nPid, "VmHWM");
}

double Percentile(std::vector<double>& samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // With 10 samples, p = 95 gives rank 10 and index 9; p = 0 gives rank 0, which maps to index
    // 0.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
    const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
