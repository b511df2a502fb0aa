#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Endless board chatter for flood runs: text lines that a board might send
// unasked, or random bytes. The same seed gives the same stream.
class CFloodSource
{
public:
    CFloodSource(bool bRandom, std::uint64_t nSeed);

    // Appends about nBytes bytes to out (text: whole lines, so at least one).
    void Generate(std::size_t nBytes, std::string& out);

private:
    std::uint64_t Next();

    bool m_bRandom;
    std::uint64_t m_nState;
    std::uint64_t m_nLine = 0;
};
