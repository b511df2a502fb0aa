#pragma once

#include "Bitfield.h"
#include "Register.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCommandHost;

// Bank status codes; any other value is a hardware-access result passed
// through from the owner.
enum
{
    kBankOk = 0,
    kBankRegisterNotFound = 1,
    kBankBitfieldNotFound = 2,
};

// State and logic of the register bank; the two chip accesses are left to the
// derived class.
class CRegisterBankBase
{
public:
    CRegisterBankBase(CCommandHost* pOwner, int context);
    CRegisterBankBase(const CRegisterBankBase&) = delete;
    CRegisterBankBase& operator=(const CRegisterBankBase&) = delete;

    virtual int WriteHardware(int index, int word) = 0;
    virtual int ReadHardware(int index, int& word) = 0;
    virtual int SetRegisterByKey(const std::string& key, int word, int noWrite);
    virtual int GetRegisterByKey(const std::string& key, int& word, int cached);
    virtual std::string RegisterKey(int index);
    // A result of 5 means the hook supplied the value.
    virtual int BitfieldReadHook(const std::string& name, int& value, int cached, int reserved);
    virtual int GetBitfield(const std::string& name, int& value, int cached, int skipHook);
    virtual int SetBitfield(const std::string& name, int& value, int noWrite);
    virtual ~CRegisterBankBase();

    int GetRegister(int index, int& word, int cached);
    int SetRegister(int index, int word, int noWrite);
    int GetChangedBitfield(const std::string& name, int& value, int cached);
    // The same by the field's place in the table, for callers that look up
    // every field on each refresh; -1 from BitfieldIndex names no field.
    int BitfieldIndex(const std::string& name) const;
    int GetChangedBitfieldAt(int index, int& value);
    void SetAllChanged(bool changed);

    void AddRegister(const std::string& key, int number, int defaultWord, const std::string& description);
    void AddBitfield(const std::string& name, int width, int shift, int max, int min, const std::string& registerKey,
                     const std::string& description);
    void ResetToDefaults();

    const CRegister* FindRegister(const std::string& key) const;
    const CBitfield* FindBitfield(const std::string& name) const;

protected:
    CRegister* LookupRegister(const std::string& key);
    CBitfield* LookupBitfield(const std::string& name);
    int ReadBitfield(const std::string& name, CBitfield& field, int& value, int cached, int skipHook);

    int m_nContext;
    CCommandHost* m_pOwner;
    std::map<std::string, std::unique_ptr<CRegister>> m_mapRegisters;
    std::map<std::string, std::unique_ptr<CBitfield>> m_mapBitfields;
    // The fields in the order they were added, each with its name.
    std::vector<std::pair<std::string, CBitfield*>> m_vecBitfields;
};
