// Feeds arbitrary bytes from the board through the line assembly and the
// line handling into a real register bank, and checks that every printed
// line is a clean, non-empty board line, and that a stream without zero
// bytes gives the same lines and register words however it is cut into
// chunks, and that a line that never ends is handed on in bounded pieces.

#include "link/BoardLink.h"
#include "registers/RegisterBank.h"
#include "support/RecordingHost.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "board link invariant broken: %s\n", what);
    std::abort();
}

struct SOutcome
{
    std::vector<std::string> astrLines;
    std::array<int, 6> anWords{};
    int bArmed = 0;
    int nCount = 0;
};

// Chunks of 1 to 127 bytes, as the receive thread delivers them: all of 127
// for seed 0, else sizes drawn from a small generator, so each input is cut
// the same way every time.
SOutcome Feed(const std::string& stream, std::uint32_t seed)
{
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    CRecordingHost host;
    SOutcome outcome;
    {
        CRegisterBank bank(&host, 0);
        CBoardLink link(&host, &bank);
        std::size_t pos = 0;
        while (pos < stream.size())
        {
            std::size_t size = 127;
            if (seed != 0)
            {
                seed = seed * 1103515245u + 12345u;
                size = 1 + (seed >> 16) % 127;
            }
            const std::size_t count = std::min(size, stream.size() - pos);
            // The receive thread's buffer: exactly the bytes, no terminator.
            std::vector<char> chunk(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                                    stream.begin() + static_cast<std::ptrdiff_t>(pos + count));
            link.OnReceive(chunk.data(), static_cast<int>(chunk.size()));
            pos += count;
        }
        for (int index = 0; index < 6; ++index)
            bank.GetRegister(index, outcome.anWords[static_cast<std::size_t>(index)], 1);
    }
    if (host.Prints().Unended() != 0)
        Fail("print without line end");
    if (!host.Executed().empty())
        Fail("the link ran a command");
    if (!host.Reads().empty())
        Fail("the link read the chip");
    if (!host.Writes().empty())
        Fail("the link wrote the chip");
    outcome.astrLines = host.Prints().Lines();
    outcome.bArmed = g_bReadBackArmed;
    outcome.nCount = g_nReadBackCount;
    return outcome;
}

// A board that never ends its line: the stream repeated past the bound of
// the partial line must come out as pieces of exactly that bound, holding
// the stream's text without its line feeds and prompts, nothing dropped.
void CheckUnendedLine(const std::string& stream)
{
    std::string text;
    for (char c : stream)
    {
        if (c != '\n' && c != '>')
            text += c;
    }
    if (text.empty())
        return;
    std::string flood;
    for (std::size_t kept = 0; kept <= CBoardLink::kMaxPartial; kept += text.size())
        flood += stream;
    const SOutcome outcome = Feed(flood, static_cast<std::uint32_t>(stream.size()));
    std::string printed;
    for (const std::string& line : outcome.astrLines)
    {
        if (line.size() != 3 + CBoardLink::kMaxPartial)
            Fail("a piece of an unended line is not of the bound's size");
        printed += line.substr(3);
    }
    std::string expected;
    for (char c : flood)
    {
        if (c != '\n' && c != '>')
            expected += c;
    }
    if (printed.empty() || expected.compare(0, printed.size(), printed) != 0)
        Fail("an unended line lost or changed text");
}

void CheckLines(const SOutcome& outcome)
{
    for (const std::string& line : outcome.astrLines)
    {
        if (line.size() < 4 || line.compare(0, 3, "-> ") != 0)
            Fail("printed line is not \"-> \" and a board line");
        if (line.find_first_of(std::string("\r\n>\0", 4), 3) != std::string::npos)
            Fail("printed line holds a line end, a prompt or a zero byte");
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string stream(reinterpret_cast<const char*>(data), size);
    const SOutcome whole = Feed(stream, 0);
    CheckLines(whole);
    const SOutcome cut = Feed(stream, static_cast<std::uint32_t>(size) * 2654435761u + 1);
    CheckLines(cut);

    // A zero byte ends the text of its chunk, so only streams without one
    // must come out the same whatever the cut.
    if (stream.find('\0') == std::string::npos)
    {
        if (whole.astrLines != cut.astrLines)
            Fail("lines depend on how the stream was cut");
        if (whole.anWords != cut.anWords || whole.bArmed != cut.bArmed || whole.nCount != cut.nCount)
            Fail("register words depend on how the stream was cut");
        // Costly (the bound is 64 KiB), so for one input length in four.
        if (stream.size() % 4 == 0 && stream.find('\r') == std::string::npos)
            CheckUnendedLine(stream);
    }
    return 0;
}
