#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class EFloodKind
{
    Chatter,
    Random,
    // What a working session brings: register echoes and read-backs
    // among text lines and prompts.
    Session,
};

// Endless board chatter for flood runs: text lines that a board might send
// unasked, random bytes, or a session's traffic. The same seed gives the
// same stream.
class CFloodSource
{
public:
    CFloodSource(bool bRandom, std::uint64_t nSeed);
    CFloodSource(EFloodKind eKind, std::uint64_t nSeed);

    // Appends about nBytes bytes to out (text: whole lines, so at least one).
    void Generate(std::size_t nBytes, std::string& out);

private:
    std::uint64_t Next();
    void GenerateSession(std::size_t nBytes, std::string& out);

    EFloodKind m_eKind;
    std::uint64_t m_nState;
    std::uint64_t m_nLine = 0;
};
