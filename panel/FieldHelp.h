#pragma once

// The help texts of the panel's controls, the Regs items and the register
// details: what a field is, where it lives, and its values, from the register
// map and the panel's value texts. Built when a tip is about to show. No Qt.
//
// A field's help, one fact a line:
//   TSBias: Tx Suppression Bias
//   register 3, bits 5..4, range 0..2
//   value: 2 = 21 dB
//   power-up: 0 = 18 dB
//   reference (tuned.txt): 1 = 15 dB
// Every value reads "raw = text", the text as the panel shows it; a raw
// value the panel has no text for reads as its number alone. The last line
// is there only when a reference is given.

#include <span>
#include <string>
#include <string_view>

// Register words by register number, 0 to 5, whole as the bank holds them.
using HelpWords = std::span<const int>;

// A setup the values are also compared with, besides power-up: the label
// starts its line ("reference (tuned.txt)"), the words are those the setup
// leaves. The caller keeps both alive for the call.
struct SHelpReference
{
    std::string_view strLabel;
    HelpWords anWords;
};

// A raw value of a field as the help reads it: "2 = 21 dB", "3".
std::string FieldValueHelp(std::string_view field, int value);

// The field's help (above); empty for a name that is no field.
std::string FieldHelpText(std::string_view field, HelpWords words, const SHelpReference* pReference = nullptr);

// A Regs value item: "sets 2 = 21 dB", then the field's help.
std::string ValueItemHelpText(std::string_view field, int itemValue, HelpWords words,
                              const SHelpReference* pReference = nullptr);

// Bit `bit` (15..4) of register `reg`: "bit 1 of TSBias (register 3, bit 5)"
// or "TSD (register 0, bit 7)" for a one-bit field, then the field's help.
// Empty for a bit no field holds.
std::string BitHelpText(int reg, int bit, HelpWords words, const SHelpReference* pReference = nullptr);

// The whole word of register `reg` decoded, the word first and then each
// field, top bit first:
//   register 3: 0026
//   TSAtt (bits 15..14): 0 = 18 dB
//   ...
std::string WordHelpText(int reg, HelpWords words);
