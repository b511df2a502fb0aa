/*
 * Builds help texts by joining the register map with the panel's value texts. A field is looked up
 * as an SField, its raw value is cut out of the caller's register words, and ValueOf turns that
 * into text; the current, power-up and reference lines all take this same path. FieldHelpText
 * makes the common block, which the value-item and bit helps put a first line above. Apart from
 * the default words, built once, nothing is kept between calls.
 */
#include "FieldHelp.h"

#include "FieldTexts.h"

#include "registers/RegisterTable.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// A field of the register map with its register's number.
struct SField
{
    // Null means no such field; the methods below dereference it, so callers check first.
    const SBitfieldDef* pDef = nullptr;
    int nRegister = -1;

    int HighBit() const { return pDef->nShift + pDef->nWidth - 1; }
    bool Holds(int reg, int bit) const { return reg == nRegister && bit >= pDef->nShift && bit <= HighBit(); }
    // The raw value in the words, read as the bank reads it; -1 without its
    // register's word.
    int Value(HelpWords words) const
    {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (nRegister < 0 || static_cast<std::size_t>(nRegister) >= words.size())
            return -1;
        // A 2-bit field gets mask 3. With word 0x0026 and shift 4, the shift leaves 2 and the mask
        // keeps 2.
        const unsigned mask = (1u << pDef->nWidth) - 1u;
        return static_cast<int>((static_cast<unsigned>(words[static_cast<std::size_t>(nRegister)]) >> pDef->nShift) &
                                mask);
    }
};

SField FieldAt(std::size_t index)
{
    const SBitfieldDef& def = kBitfieldDefs[index];
    return {&def, RegisterNumberOfKey(def.pszRegisterKey)};
}

SField FindField(std::string_view name)
{
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        if (name == kBitfieldDefs[f].pszName)
            return FieldAt(f);
    }
    return {};
}

// "bits 5..4" or "bit 7".
std::string Bits(const SField& field)
{
    const int low = field.pDef->nShift;
    const int high = field.HighBit();
    if (high == low)
        return "bit " + std::to_string(low);
    return "bits " + std::to_string(high) + ".." + std::to_string(low);
}

// The register table's default words by register number.
HelpWords PowerUpWords()
{
    // Static because the returned span only points at the words and must not outlive them.
    static const std::vector<int> words = [] {
        std::vector<int> byNumber;
        for (std::size_t r = 0; r < kRegisterDefCount; ++r)
        {
            const auto number = static_cast<std::size_t>(kRegisterDefs[r].nNumber);
            // Grows but never shrinks, so the table's rows may come in any order; a number without
            // a row would read as 0.
            byNumber.resize(std::max(byNumber.size(), number + 1));
            byNumber[number] = kRegisterDefs[r].nDefaultWord;
        }
        return byNumber;
    }();
    return words;
}

// The value line's right-hand side; "?" where the words lack the register.
std::string ValueOf(const SField& field, HelpWords words)
{
    const int value = field.Value(words);
    // A masked field value is not negative, so -1 can stand for a missing register.
    return value < 0 ? std::string("?") : FieldValueHelp(field.pDef->pszName, value);
}
}

std::string FieldValueHelp(std::string_view field, int value)
{
    const std::string number = std::to_string(value);
    const std::string text = FieldValueText(field, value);
    // FieldValueText falls back to the bare number when it has no text, and this comparison spots
    // that: 9 for TSBias reads "9", not "9 = 9".
    return text == number ? number : number + " = " + text;
}

std::string FieldHelpText(std::string_view name, HelpWords words, const SHelpReference* pReference)
{
    const SField field = FindField(name);
    if (!field.pDef)
        return std::string();
    std::string text = std::string(field.pDef->pszName) + ": " + field.pDef->pszDescription + "\n";
    text += "register " + std::to_string(field.nRegister) + ", " + Bits(field) + ", range " +
            std::to_string(field.pDef->nMin) + ".." + std::to_string(field.pDef->nMax) + "\n";
    text += "value: " + ValueOf(field, words) + "\n";
    text += "power-up: " + ValueOf(field, PowerUpWords());
    // The newline goes in front, so the text ends without one whether or not there is a reference.
    if (pReference)
        text += "\n" + std::string(pReference->strLabel) + ": " + ValueOf(field, pReference->anWords);
    return text;
}

std::string ValueItemHelpText(std::string_view field, int itemValue, HelpWords words, const SHelpReference* pReference)
{
    // Built first to learn whether the field exists; otherwise an unknown name would still get a
    // "sets" line.
    const std::string help = FieldHelpText(field, words, pReference);
    if (help.empty())
        return help;
    return "sets " + FieldValueHelp(field, itemValue) + "\n" + help;
}

std::string BitHelpText(int reg, int bit, HelpWords words, const SHelpReference* pReference)
{
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SField field = FieldAt(f);
        if (!field.Holds(reg, bit))
            continue;
        const std::string place = "(register " + std::to_string(reg) + ", bit " + std::to_string(bit) + ")";
        // The bit is counted from the field's own lowest bit: register bit 5 in a field with shift
        // 4 is its bit 1.
        std::string text = field.pDef->nWidth == 1 ? std::string(field.pDef->pszName) + " " + place
                                                   : "bit " + std::to_string(bit - field.pDef->nShift) + " of " +
                                                         field.pDef->pszName + " " + place;
        return text + "\n" + FieldHelpText(field.pDef->pszName, words, pReference);
    }
    return std::string();
}

std::string WordHelpText(int reg, HelpWords words)
{
    if (reg < 0 || static_cast<std::size_t>(reg) >= words.size())
        return std::string();
    char hex[16];
    // The mask holds the output to four digits: 0x12345 prints as 2345.
    std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(words[static_cast<std::size_t>(reg)]) & 0xFFFFu);
    std::string text = "register " + std::to_string(reg) + ": " + hex;
    // Nothing is sorted here, so the fields appear in the order of kBitfieldDefs.
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SField field = FieldAt(f);
        if (field.nRegister == reg)
            text += "\n" + std::string(field.pDef->pszName) + " (" + Bits(field) + "): " + ValueOf(field, words);
    }
    return text;
}
