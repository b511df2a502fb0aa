#pragma once

#include <string>

// One named bitfield of a register. Last value and changed flag are the
// bank's change tracking; both are touched on the GUI thread only.
class CBitfield
{
public:
    CBitfield(int width, int shift, int max, int min, std::string registerKey, std::string description)
        : m_nMax(max)
        , m_nMin(min)
        , m_nWidth(width)
        , m_nShift(shift)
        , m_strRegisterKey(std::move(registerKey))
        , m_strDescription(std::move(description))
    {
    }

    // 2^width - 1; 0 for a width of 0 or less.
    int Mask() const
    {
        if (m_nWidth <= 0)
            return 0;
        if (m_nWidth >= 31)
            return 0x7FFFFFFF;
        return (1 << m_nWidth) - 1;
    }

    int m_nMax;
    int m_nMin;
    int m_nWidth;
    int m_nShift;
    int m_nLastValue = 0;
    int m_nChanged = 1;
    std::string m_strRegisterKey;
    std::string m_strDescription;
};
