#include "RegisterBank.h"

#include "CommandHost.h"
#include "RegisterTable.h"

CRegisterBank::CRegisterBank(CCommandHost* pOwner, int context) : CRegisterBankBase(pOwner, context)
{
    for (std::size_t r = 0; r < kRegisterDefCount; ++r)
    {
        const SRegisterDef& reg = kRegisterDefs[r];
        AddRegister(reg.pszKey, reg.nNumber, reg.nDefaultWord, reg.pszDescription);
        for (std::size_t b = 0; b < kBitfieldDefCount; ++b)
        {
            const SBitfieldDef& field = kBitfieldDefs[b];
            if (std::string(field.pszRegisterKey) == reg.pszKey)
                AddBitfield(field.pszName, field.nWidth, field.nShift, field.nMax, field.nMin, field.pszRegisterKey,
                            field.pszDescription);
        }
    }
    ResetToDefaults();
}

int CRegisterBank::WriteHardware(int index, int word)
{
    unsigned char bytes[2];
    bytes[0] = static_cast<unsigned char>((word >> 8) & 0xFF);
    bytes[1] = static_cast<unsigned char>(word & 0xFF);
    return m_pOwner->WriteRegister(0, index, bytes, 2, m_nContext);
}

int CRegisterBank::ReadHardware(int index, int& word)
{
    // The board answers a read asynchronously, so the owner may hand back no
    // bytes at all: preset them with the word we already have, so that such a
    // read yields it unchanged instead of stack garbage.
    unsigned char bytes[2];
    bytes[0] = static_cast<unsigned char>((word >> 8) & 0xFF);
    bytes[1] = static_cast<unsigned char>(word & 0xFF);
    int status = m_pOwner->ReadRegister(0, index, bytes, 2, m_nContext);
    word = bytes[0] * 256 + bytes[1];
    return status;
}
