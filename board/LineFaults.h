#pragma once

#include <cstdint>
#include <random>
#include <string>

// What a bad line does to the bytes the board sends: carriage returns lost
// and a fraction of the bytes corrupted.
class CLineFaults
{
public:
    CLineFaults(bool bDropCr, double dNoise, std::uint64_t nSeed);

    // Applies the faults to the bytes of str from nFrom on.
    void Apply(std::string& str, std::size_t nFrom);

    std::uint64_t GetCorruptedBytes() const { return m_nCorrupted; }

private:
    std::uint64_t NextGap();

    bool m_bDropCr;
    double m_dNoise;
    std::mt19937_64 m_random;
    // Clean bytes to pass before the next corrupted one.
    std::uint64_t m_nGap = 0;
    std::uint64_t m_nCorrupted = 0;
};
