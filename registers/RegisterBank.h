#pragma once

#include "RegisterBankBase.h"

// The bank of the VX2710's six registers, built from the register table; chip
// access goes through the owner's ReadRegister and WriteRegister.
class CRegisterBank : public CRegisterBankBase
{
public:
    CRegisterBank(CCommandHost* pOwner, int context);

    int WriteHardware(int index, int word) override;
    int ReadHardware(int index, int& word) override;
};
