#include "RegisterBankBase.h"

#include "CommandHost.h"

#include <cstdio>
#include <cstdlib>

CRegisterBankBase::CRegisterBankBase(CCommandHost* pOwner, int context) : m_nContext(context), m_pOwner(pOwner)
{
}

CRegisterBankBase::~CRegisterBankBase() = default;

CRegister* CRegisterBankBase::LookupRegister(const std::string& key)
{
    auto it = m_mapRegisters.find(key);
    return it == m_mapRegisters.end() ? nullptr : it->second.get();
}

CBitfield* CRegisterBankBase::LookupBitfield(const std::string& name)
{
    auto it = m_mapBitfields.find(name);
    return it == m_mapBitfields.end() ? nullptr : it->second.get();
}

const CRegister* CRegisterBankBase::FindRegister(const std::string& key) const
{
    auto it = m_mapRegisters.find(key);
    return it == m_mapRegisters.end() ? nullptr : it->second.get();
}

const CBitfield* CRegisterBankBase::FindBitfield(const std::string& name) const
{
    auto it = m_mapBitfields.find(name);
    return it == m_mapBitfields.end() ? nullptr : it->second.get();
}

int CRegisterBankBase::SetRegisterByKey(const std::string& key, int word, int noWrite)
{
    CRegister* pReg = LookupRegister(key);
    if (!pReg)
        return BANK_REGISTER_NOT_FOUND;
    if (!noWrite)
    {
        int status = WriteHardware(pReg->GetNumber(), word);
        if (status != BANK_OK)
            return status;
    }
    pReg->SetWord(word);
    return BANK_OK;
}

int CRegisterBankBase::GetRegisterByKey(const std::string& key, int& word, int cached)
{
    CRegister* pReg = LookupRegister(key);
    if (!pReg)
        return BANK_REGISTER_NOT_FOUND;
    if (cached == 1)
    {
        word = pReg->GetWord();
        return BANK_OK;
    }

    // Read-through: only when the owner says the hardware is present. The
    // board answers later on the receive thread, so until then the cached
    // word is what we have.
    std::string line = "hardware -q";
    std::string reply;
    bool present = false;
    if (m_pOwner->Execute(line, reply) != 0)
    {
        char* end = nullptr;
        long v = std::strtol(reply.c_str(), &end, 10);
        present = end != reply.c_str() && v != 0;
    }
    int current = pReg->GetWord();
    if (!present)
    {
        word = current;
        return BANK_OK;
    }
    int read = current;
    int status = ReadHardware(pReg->GetNumber(), read);
    if (status == BANK_OK)
        pReg->SetWord(read);
    word = pReg->GetWord();
    return status;
}

std::string CRegisterBankBase::RegisterKey(int index)
{
    // Every board word passes through here, so the common case skips snprintf.
    static const char kHex[] = "0123456789abcdef";
    const unsigned n = static_cast<unsigned>(index);
    if (n < 0x100)
        return std::string{kHex[n >> 4], kHex[n & 0xF]};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x", n);
    return buf;
}

int CRegisterBankBase::BitfieldReadHook(const std::string&, int&, int, int)
{
    return 0;
}

int CRegisterBankBase::GetBitfield(const std::string& name, int& value, int cached, int skipHook)
{
    CBitfield* pField = LookupBitfield(name);
    if (!pField)
        return BANK_BITFIELD_NOT_FOUND;
    return ReadBitfield(name, *pField, value, cached, skipHook);
}

int CRegisterBankBase::ReadBitfield(const std::string& name, CBitfield& field, int& value, int cached, int skipHook)
{
    CBitfield* pField = &field;
    if (!skipHook && BitfieldReadHook(name, value, cached, 0) == 5)
        return BANK_OK;

    const unsigned mask = static_cast<unsigned>(pField->Mask());
    CRegister* pReg = LookupRegister(pField->m_strRegisterKey);
    if (!pReg)
        return BANK_REGISTER_NOT_FOUND;
    if (cached == 0)
    {
        int scratch = 0;
        int status = GetRegisterByKey(pField->m_strRegisterKey, scratch, 0);
        if (status != BANK_OK)
            return status;
    }

    const unsigned word = static_cast<unsigned>(pReg->GetWord());
    const unsigned shift = static_cast<unsigned>(pField->m_nShift) & 31u;
    unsigned bits = (word >> shift) & mask;
    if (pField->m_nMin < 0 && pField->m_nWidth > 0 && (bits & (1u << ((pField->m_nWidth - 1) & 31))))
        bits |= ~mask;
    int v = static_cast<int>(bits);

    if (v != pField->m_nLastValue)
    {
        pField->m_nChanged = 1;
        m_pOwner->NotifyRefresh(m_nContext);
    }
    pField->m_nLastValue = v;
    value = v;
    return BANK_OK;
}

int CRegisterBankBase::SetBitfield(const std::string& name, int& value, int noWrite)
{
    CBitfield* pField = LookupBitfield(name);
    if (!pField)
        return BANK_BITFIELD_NOT_FOUND;
    if (value > pField->m_nMax)
        value = pField->m_nMax;
    if (value < pField->m_nMin)
        value = pField->m_nMin;

    const unsigned mask = static_cast<unsigned>(pField->Mask());
    const unsigned shift = static_cast<unsigned>(pField->m_nShift) & 31u;
    CRegister* pReg = LookupRegister(pField->m_strRegisterKey);
    if (!pReg)
        return BANK_REGISTER_NOT_FOUND;

    unsigned word = static_cast<unsigned>(pReg->GetWord());
    word = (word & ~(mask << shift)) | ((static_cast<unsigned>(value) & mask) << shift);
    pReg->SetWord(static_cast<int>(word));

    int status = BANK_OK;
    if (!noWrite)
        status = SetRegisterByKey(pField->m_strRegisterKey, static_cast<int>(word), 0);

    if (value != pField->m_nLastValue)
    {
        pField->m_nChanged = 1;
        m_pOwner->NotifyRefresh(m_nContext);
    }
    pField->m_nLastValue = value;
    return status;
}

int CRegisterBankBase::GetRegister(int index, int& word, int cached)
{
    int status = GetRegisterByKey(RegisterKey(index), word, cached);
    if (status == BANK_REGISTER_NOT_FOUND)
        status = ReadHardware(index, word);
    return status;
}

int CRegisterBankBase::SetRegister(int index, int word, int noWrite)
{
    int status = SetRegisterByKey(RegisterKey(index), word, noWrite);
    if (status == BANK_REGISTER_NOT_FOUND && !noWrite)
        status = WriteHardware(index, word);
    return status;
}

int CRegisterBankBase::GetChangedBitfield(const std::string& name, int& value, int cached)
{
    if (GetBitfield(name, value, cached, 0) != BANK_OK)
        return 0;
    const CBitfield* pField = FindBitfield(name);
    return pField ? pField->m_nChanged : 0;
}

int CRegisterBankBase::BitfieldIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < m_vecBitfields.size(); ++i)
        if (m_vecBitfields[i].first == name)
            return static_cast<int>(i);
    return -1;
}

int CRegisterBankBase::GetChangedBitfieldAt(int index, int& value)
{
    if (index < 0 || index >= static_cast<int>(m_vecBitfields.size()))
        return 0;
    auto& [name, pField] = m_vecBitfields[static_cast<std::size_t>(index)];
    if (ReadBitfield(name, *pField, value, 1, 0) != BANK_OK)
        return 0;
    return pField->m_nChanged;
}

void CRegisterBankBase::SetAllChanged(bool changed)
{
    for (auto& entry : m_mapBitfields)
        entry.second->m_nChanged = changed ? 1 : 0;
}

void CRegisterBankBase::AddRegister(const std::string& key, int number, int defaultWord,
                                    const std::string& description)
{
    if (m_mapRegisters.count(key))
        m_pOwner->Print("Duplicate register:  replacing register " + key, 1);
    m_mapRegisters[key] = std::make_unique<CRegister>(number, defaultWord, description);
}

void CRegisterBankBase::AddBitfield(const std::string& name, int width, int shift, int max, int min,
                                    const std::string& registerKey, const std::string& description)
{
    if (m_mapBitfields.count(name))
        m_pOwner->Print("Duplicate register bit:  replacing register bit " + name, 1);
    auto& pField = m_mapBitfields[name];
    pField = std::make_unique<CBitfield>(width, shift, max, min, registerKey, description);
    // A replaced field keeps its place.
    for (auto& entry : m_vecBitfields)
        if (entry.first == name)
        {
            entry.second = pField.get();
            return;
        }
    m_vecBitfields.emplace_back(name, pField.get());
}

void CRegisterBankBase::ResetToDefaults()
{
    for (auto& entry : m_mapRegisters)
        entry.second->SetWord(entry.second->GetDefaultWord());
    m_pOwner->NotifyRefresh(m_nContext);
}
