#include "board/LineFaults.h"

#include <algorithm>

CLineFaults::CLineFaults(bool bDropCr, double dNoise, std::uint64_t nSeed)
    : m_bDropCr(bDropCr), m_dNoise(dNoise), m_random(nSeed)
{
    m_nGap = NextGap();
}

// Gaps between corrupted bytes are geometric, which gives each byte the same
// chance without drawing a number for every byte of a long flood.
std::uint64_t CLineFaults::NextGap()
{
    if (m_dNoise <= 0.0)
        return UINT64_MAX;
    if (m_dNoise >= 1.0)
        return 0;
    return std::geometric_distribution<std::uint64_t>(m_dNoise)(m_random);
}

void CLineFaults::Apply(std::string& str, std::size_t nFrom)
{
    if (m_bDropCr)
        str.erase(std::remove(str.begin() + static_cast<std::ptrdiff_t>(nFrom), str.end(), '\r'), str.end());
    if (m_dNoise <= 0.0)
        return;
    std::size_t i = nFrom;
    while (i < str.size())
    {
        const std::uint64_t left = str.size() - i;
        if (m_nGap >= left)
        {
            m_nGap -= left;
            return;
        }
        i += m_nGap;
        // A nonzero XOR mask always changes the byte.
        str[i] = static_cast<char>(str[i] ^ static_cast<char>(1 + m_random() % 255));
        ++m_nCorrupted;
        ++i;
        m_nGap = NextGap();
    }
}
