#include "board/FloodSource.h"

#include <cstdio>
#include <cstring>

// The chatter never contains "rd" or "wr ", so a text flood cannot change the
// PC's picture of the registers; the stray prompts, empty lines and odd line
// ends are what the PC's line assembly has to cope with.
namespace
{
const char* const kChatter[] = {
    "Keypad scan: no key down",
    "Line monitor: on hook, no ring",
    "Tone receiver idle",
    "Switches 1 to 8: up up up up up up up up",
    "Pushbuttons: none down",
    "Heartbeat %llu",
    ">",
    "",
    "Noise floor estimate -62 dBm",
    "VXB2710 firmware version 1.0 (virtual)",
    "Status: ok>",
    "Trace %llu: "
    "queue 0 of 64, timer 1 ms, loop current 0 mA, tone none, keypad idle, pushbuttons idle, "
    "switch poll every 50 ms, line monitor idle, uptime counter running, nothing to report",
};
// Session text: 20 to 60 characters, never "rd" or "wr ".
const char* const kSessionText[] = {
    "Keypad scan: no key down",
    "Line monitor: on hook, no ring",
    "Tone receiver idle, level -40 dBm",
    "Switches 1 to 8: up up up up up up up up",
    "Pushbuttons: none down, poll every 50 ms",
    "Heartbeat %llu: all tasks running",
    "Noise floor estimate -62 dBm on the line side",
    "Status: ok, queue 0 of 64, loop current 0 mA, tone none",
};
constexpr std::size_t kSessionTextCount = sizeof kSessionText / sizeof kSessionText[0];
const char* const kLineEnds[] = {"\r\n", "\r\n>", "\r", "\r\r\n", "\n\r", "\r\n\n"};
constexpr std::size_t kChatterCount = sizeof kChatter / sizeof kChatter[0];
constexpr std::size_t kLineEndCount = sizeof kLineEnds / sizeof kLineEnds[0];
} // namespace

CFloodSource::CFloodSource(bool bRandom, std::uint64_t nSeed)
    : CFloodSource(bRandom ? EFloodKind::Random : EFloodKind::Chatter, nSeed)
{
}

CFloodSource::CFloodSource(EFloodKind eKind, std::uint64_t nSeed)
    : m_eKind(eKind), m_nState(nSeed * 0x9e3779b97f4a7c15ull + 1)
{
}

// xorshift64*: plenty for test noise and fast enough for a 50 MB flood.
std::uint64_t CFloodSource::Next()
{
    m_nState ^= m_nState >> 12;
    m_nState ^= m_nState << 25;
    m_nState ^= m_nState >> 27;
    return m_nState * 0x2545f4914f6cdd1dull;
}

// Eight lines a round: the echo of a register write (a400 and a500 by
// turns, so the panel has a change to show), text, the echo of "rd 0" and
// its one word, more text; every line ends as the board's do, most with the
// prompt after them.
void CFloodSource::GenerateSession(std::size_t nBytes, std::string& out)
{
    const std::size_t end = out.size() + nBytes;
    do
    {
        const unsigned round = static_cast<unsigned>(m_nLine / 8);
        const char* word = round % 2 ? "a500" : "a400";
        char sz[128];
        switch (m_nLine % 8)
        {
        case 0:
            std::snprintf(sz, sizeof sz, "wr %s\r\n>", word);
            break;
        case 3:
            std::snprintf(sz, sizeof sz, "rd 0\r\n");
            break;
        case 4:
            std::snprintf(sz, sizeof sz, "%s\r\n>", word);
            break;
        default:
            std::snprintf(sz, sizeof sz, kSessionText[Next() % kSessionTextCount],
                          static_cast<unsigned long long>(m_nLine));
            std::strcat(sz, m_nLine % 8 == 7 ? "\r\n>" : "\r\n");
            break;
        }
        out += sz;
        ++m_nLine;
    } while (out.size() < end);
}

void CFloodSource::Generate(std::size_t nBytes, std::string& out)
{
    if (m_eKind == EFloodKind::Session)
    {
        GenerateSession(nBytes, out);
        return;
    }
    if (m_eKind == EFloodKind::Random)
    {
        const std::size_t end = out.size() + nBytes;
        while (out.size() < end)
        {
            std::uint64_t n = Next();
            for (int i = 0; i < 8 && out.size() < end; ++i, n >>= 8)
                out += static_cast<char>(n & 0xff);
        }
        return;
    }
    const std::size_t end = out.size() + nBytes;
    do
    {
        char sz[256];
        std::snprintf(sz, sizeof sz, kChatter[m_nLine % kChatterCount], static_cast<unsigned long long>(m_nLine));
        out += sz;
        out += kLineEnds[Next() % kLineEndCount];
        ++m_nLine;
    } while (out.size() < end);
}
