#pragma once

#include <cstddef>

// The VX2710's register map: six registers and their 43 bitfields, in the
// order the bank registers them (register 0 to 5, each field top bit first).
struct SRegisterDef
{
    const char* pszKey;
    int nNumber;
    int nDefaultWord;
    const char* pszDescription;
};

struct SBitfieldDef
{
    const char* pszName;
    int nWidth;
    int nShift;
    int nMax;
    int nMin;
    const char* pszRegisterKey;
    const char* pszDescription;
};

extern const SRegisterDef kRegisterDefs[];
extern const std::size_t kRegisterDefCount;
extern const SBitfieldDef kBitfieldDefs[];
extern const std::size_t kBitfieldDefCount;

// The number of the register filed under this key ("03" -> 3); -1 for none.
int RegisterNumberOfKey(const char* pszKey);
