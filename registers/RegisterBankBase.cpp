/*
 * Keeps registers and named bitfields, and moves values between callers, cached words and the
 * chip. Calls by number make a key and go through the calls by key; bitfield calls find the field
 * first, then the register it names. Chip access goes through WriteHardware and ReadHardware,
 * which the derived bank implements. Reading or setting a bitfield compares the value with the
 * last one seen, and a difference raises the changed flag and asks the owner for a refresh.
 * ResetToDefaults reaches only registers already added, so it comes after AddRegister.
 */
#include "RegisterBankBase.h"

#include "CommandHost.h"

#include <cstdio>
#include <cstdlib>

// The owner must not be null, as the methods here call it unchecked. Registers are added by the
// derived constructor.
CRegisterBankBase::CRegisterBankBase(CCommandHost* pOwner, int context) : m_nContext(context), m_pOwner(pOwner)
{
}

CRegisterBankBase::~CRegisterBankBase() = default;

// The map owns the object; the pointer is good until AddRegister replaces that key.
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
    CRegister* reg = LookupRegister(key);
    if (!reg)
        return kBankRegisterNotFound;
    // The chip comes first: if the write fails, the cached word stays as it was. With noWrite only
    // the cache changes.
    if (!noWrite)
    {
        int status = WriteHardware(reg->GetNumber(), word);
        if (status != kBankOk)
            return status;
    }
    reg->SetWord(word);
    return kBankOk;
}

int CRegisterBankBase::GetRegisterByKey(const std::string& key, int& word, int cached)
{
    CRegister* reg = LookupRegister(key);
    if (!reg)
        return kBankRegisterNotFound;
    // Only exactly 1 stops at the cache; any other value goes on to the hardware query.
    if (cached == 1)
    {
        word = reg->GetWord();
        return kBankOk;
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
        // A failed command, a reply that does not begin with a number, and 0 all count as no
        // hardware.
        long v = std::strtol(reply.c_str(), &end, 10);
        present = end != reply.c_str() && v != 0;
    }
    int current = reg->GetWord();
    if (!present)
    {
        word = current;
        return kBankOk;
    }
    // Starts as the cached word, because a read may bring no new bytes yet and must then leave the
    // word unchanged.
    int read = current;
    int status = ReadHardware(reg->GetNumber(), read);
    if (status == kBankOk)
        reg->SetWord(read);
    // Set on failure too, so the caller gets the cached word together with the error status.
    word = reg->GetWord();
    return status;
}

std::string CRegisterBankBase::RegisterKey(int index)
{
    // Every board word passes through here, so the common case skips snprintf.
    static const char kHex[] = "0123456789abcdef";
    // 5 gives "05" and 0x1f gives "1f". A negative index becomes a large unsigned number and takes
    // the snprintf path: -1 gives "ffffffff".
    const unsigned n = static_cast<unsigned>(index);
    if (n < 0x100)
        return std::string{kHex[n >> 4], kHex[n & 0xF]};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x", n);
    return buf;
}

// This version leaves the read to ReadBitfield. A return of 5 would mean that the hook has
// supplied the value, and the register and change tracking are then skipped.
int CRegisterBankBase::BitfieldReadHook(const std::string&, int&, int, int)
{
    return 0;
}

int CRegisterBankBase::GetBitfield(const std::string& name, int& value, int cached, int skipHook)
{
    CBitfield* field = LookupBitfield(name);
    if (!field)
        return kBankBitfieldNotFound;
    return ReadBitfield(name, *field, value, cached, skipHook);
}

int CRegisterBankBase::ReadBitfield(const std::string& name, CBitfield& field, int& value, int cached, int skipHook)
{
    if (!skipHook && BitfieldReadHook(name, value, cached, 0) == 5)
        return kBankOk;

    const unsigned mask = static_cast<unsigned>(field.Mask());
    CRegister* reg = LookupRegister(field.m_strRegisterKey);
    if (!reg)
        return kBankRegisterNotFound;
    // Brings the cached word up to date first. The scratch value is dropped because the bits are
    // taken from the register below.
    if (cached == 0)
    {
        int scratch = 0;
        int status = GetRegisterByKey(field.m_strRegisterKey, scratch, 0);
        if (status != kBankOk)
            return status;
    }

    const unsigned word = static_cast<unsigned>(reg->GetWord());
    const unsigned shift = static_cast<unsigned>(field.m_nShift) & 31u;
    unsigned bits = (word >> shift) & mask;
    // A negative minimum marks a signed field. With width 4, bits 1010 have the top bit set, so
    // the higher bits are filled with ones and the value is -6, not 10.
    if (field.m_nMin < 0 && field.m_nWidth > 0 && (bits & (1u << ((field.m_nWidth - 1) & 31))))
        bits |= ~mask;
    int v = static_cast<int>(bits);

    // The flag is raised but not lowered here, so it outlasts further reads until
    // SetAllChanged(false).
    if (v != field.m_nLastValue)
    {
        field.m_nChanged = 1;
        m_pOwner->NotifyRefresh(m_nContext);
    }
    field.m_nLastValue = v;
    value = v;
    return kBankOk;
}

int CRegisterBankBase::SetBitfield(const std::string& name, int& value, int noWrite)
{
    CBitfield* field = LookupBitfield(name);
    if (!field)
        return kBankBitfieldNotFound;
    // Clamped in the caller's variable, so the caller sees the value used: with a maximum of 7, 9
    // becomes 7.
    if (value > field->m_nMax)
        value = field->m_nMax;
    if (value < field->m_nMin)
        value = field->m_nMin;

    const unsigned mask = static_cast<unsigned>(field->Mask());
    const unsigned shift = static_cast<unsigned>(field->m_nShift) & 31u;
    CRegister* reg = LookupRegister(field->m_strRegisterKey);
    if (!reg)
        return kBankRegisterNotFound;

    unsigned word = static_cast<unsigned>(reg->GetWord());
    // Clears the field's bits, then puts the value in: word 0xABC0, mask 0xF, shift 4 and value 5
    // give 0xAB50. Masking cuts a negative value to the field's width.
    word = (word & ~(mask << shift)) | ((static_cast<unsigned>(value) & mask) << shift);
    // Unlike in SetRegisterByKey, the cache takes the word before the chip does, so it holds the
    // new word whatever status the write returns.
    reg->SetWord(static_cast<int>(word));

    int status = kBankOk;
    if (!noWrite)
        status = SetRegisterByKey(field->m_strRegisterKey, static_cast<int>(word), 0);

    if (value != field->m_nLastValue)
    {
        field->m_nChanged = 1;
        m_pOwner->NotifyRefresh(m_nContext);
    }
    field->m_nLastValue = value;
    return status;
}

int CRegisterBankBase::GetRegister(int index, int& word, int cached)
{
    int status = GetRegisterByKey(RegisterKey(index), word, cached);
    // A number outside the bank has no cached word, so it is read from the chip even when cached
    // is 1.
    if (status == kBankRegisterNotFound)
        status = ReadHardware(index, word);
    return status;
}

int CRegisterBankBase::SetRegister(int index, int word, int noWrite)
{
    int status = SetRegisterByKey(RegisterKey(index), word, noWrite);
    // With noWrite there is nothing to do for an unknown register, and the not-found status goes
    // back to the caller.
    if (status == kBankRegisterNotFound && !noWrite)
        status = WriteHardware(index, word);
    return status;
}

// A result of 0 means either unchanged or not readable. The read comes first because it may raise
// the flag.
int CRegisterBankBase::GetChangedBitfield(const std::string& name, int& value, int cached)
{
    if (GetBitfield(name, value, cached, 0) != kBankOk)
        return 0;
    const CBitfield* field = FindBitfield(name);
    return field ? field->m_nChanged : 0;
}

// The position stays good when a field is replaced, since AddBitfield keeps its place.
int CRegisterBankBase::BitfieldIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < m_vecBitfields.size(); ++i)
        if (m_vecBitfields[i].first == name)
            return static_cast<int>(i);
    return -1;
}

// Takes a position from BitfieldIndex, which saves the search by name, and reads the cached word
// only.
int CRegisterBankBase::GetChangedBitfieldAt(int index, int& value)
{
    if (index < 0 || index >= static_cast<int>(m_vecBitfields.size()))
        return 0;
    auto& [name, field] = m_vecBitfields[static_cast<std::size_t>(index)];
    if (ReadBitfield(name, *field, value, 1, 0) != kBankOk)
        return 0;
    return field->m_nChanged;
}

void CRegisterBankBase::SetAllChanged(bool changed)
{
    // Last values are left alone, so a cleared field is flagged again once a read or set finds a
    // different value.
    for (auto& entry : m_mapBitfields)
        entry.second->m_nChanged = changed ? 1 : 0;
}

void CRegisterBankBase::AddRegister(const std::string& key, int number, int defaultWord, const std::string& description)
{
    if (m_mapRegisters.count(key))
        m_pOwner->Print("Duplicate register:  replacing register " + key, 1);
    // Replacing destroys the old register. The new one holds 0 until ResetToDefaults or a set
    // gives it a word.
    m_mapRegisters[key] = std::make_unique<CRegister>(number, defaultWord, description);
}

void CRegisterBankBase::AddBitfield(const std::string& name, int width, int shift, int max, int min,
                                    const std::string& registerKey, const std::string& description)
{
    if (m_mapBitfields.count(name))
        m_pOwner->Print("Duplicate register bit:  replacing register bit " + name, 1);
    auto& field = m_mapBitfields[name];
    // This destroys a replaced field, so the vector's plain pointer to it must be renewed below.
    field = std::make_unique<CBitfield>(width, shift, max, min, registerKey, description);
    // A replaced field keeps its place.
    for (auto& entry : m_vecBitfields)
        if (entry.first == name)
        {
            entry.second = field.get();
            return;
        }
    // The map owns the field on the heap, so this pointer holds as the map grows.
    m_vecBitfields.emplace_back(name, field.get());
}

void CRegisterBankBase::ResetToDefaults()
{
    // Only the cached words change; nothing is written to the chip.
    for (auto& entry : m_mapRegisters)
        entry.second->SetWord(entry.second->GetDefaultWord());
    m_pOwner->NotifyRefresh(m_nContext);
}
