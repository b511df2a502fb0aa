// The help texts themselves, without widgets: every line of a field's help,
// a register bit's and a whole word's, for a table of fields and words.

#include "panel/FieldHelp.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
using Words = std::array<int, 6>;

// Indexed by register number, 0 to 5. Most expected power-up lines follow from it: 0xa400 has 4 in
// bits 11..8, so RVol powers up at 4 = +18 dB.
constexpr Words kPowerUp = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};

// The power-up words with one register's word replaced.
Words With(int reg, int word)
{
    Words words = kPowerUp;
    // The subscript is unchecked, so reg must be 0 to 5; the cast only avoids a signed index.
    words[static_cast<std::size_t>(reg)] = word;
    return words;
}

struct SFieldCase
{
    const char* pszField;
    Words anWords;
    const char* pszExpected;
};

TEST(FieldHelpTest, FieldHelpNamesPlaceRangeValueAndPowerUp)
{
    // Each word differs from power-up only in the field under test, so the value and power-up
    // lines can't be confused. For TSBias, 0x0026 has binary 10 in bits 5..4, which is 2, while
    // the power-up word 0x0006 has 0 there.
    const SFieldCase cases[] = {
        // A one-bit field (an enable box: 1 reads "disabled").
        {"TSD", With(0, 0xa480),
         "TSD: Tx Suppression Disable\nregister 0, bit 7, range 0..1\nvalue: 1 = disabled\npower-up: 0 = enabled"},
        // A two-bit field limited to 0..2, at 2 and at the 3 only a read-back brings.
        {"TSBias", With(3, 0x0026),
         "TSBias: Tx Suppression Bias\nregister 3, bits 5..4, range 0..2\nvalue: 2 = 21 dB\npower-up: 0 = 18 dB"},
        {"TSBias", With(3, 0x0036),
         "TSBias: Tx Suppression Bias\nregister 3, bits 5..4, range 0..2\nvalue: 3 = error\npower-up: 0 = 18 dB"},
        // A volume and a gain.
        {"RVol", With(0, 0xa500),
         "RVol: Rx Volume control\nregister 0, bits 11..8, range 0..15\nvalue: 5 = +15 dB\npower-up: 4 = +18 dB"},
        {"RGain", With(4, 0x00c8),
         "RGain: Rx analog Gain\nregister 4, bits 7..6, range 0..3\nvalue: 3 = 12 dB\npower-up: 0 = 0 dB"},
        // Both cancellers' shares of the one tap allocation.
        {"Taps", With(1, 0x1a02),
         "Taps: AEC/NEC Tap allocation\nregister 1, bits 13..12, range 0..3\nvalue: 1 = NEC 16 ms, AEC 47.5 ms\n"
         "power-up: 2 = NEC 24 ms, AEC 39.5 ms"},
    };
    for (const SFieldCase& c : cases)
        EXPECT_EQ(FieldHelpText(c.pszField, c.anWords), c.pszExpected) << c.pszField;
}

TEST(FieldHelpTest, AReferenceAddsItsLineAfterPowerUp)
{
    // 0x0016 holds 1 in bits 5..4, so the current value (2), power-up (0) and the reference (1)
    // all differ and a mix-up of the three would show.
    const Words tuned = With(3, 0x0016);
    const SHelpReference reference{"reference (tuned.txt)", tuned};
    EXPECT_EQ(FieldHelpText("TSBias", With(3, 0x0026), &reference),
              "TSBias: Tx Suppression Bias\nregister 3, bits 5..4, range 0..2\nvalue: 2 = 21 dB\n"
              "power-up: 0 = 18 dB\nreference (tuned.txt): 1 = 15 dB");
    // A reference without that register's word says so rather than guess.
    const std::vector<int> shortWords = {0xa400};
    // The vector holds only register 0, while TSBias lives in register 3.
    const SHelpReference partial{"reference (short.txt)", shortWords};
    // Cutting off as many characters as the help has without a reference leaves just the added
    // line, leading newline included.
    EXPECT_EQ(FieldHelpText("TSBias", kPowerUp, &partial).substr(FieldHelpText("TSBias", kPowerUp).size()),
              "\nreference (short.txt): ?");
}

TEST(FieldHelpTest, NamesThatAreNoFieldHaveNoHelp)
{
    // Lookup is exact: an empty name, wrong case and a trailing blank all miss, and a miss gives
    // an empty string.
    for (const char* name : {"", "rvol", "Reg", "TSBias "})
    {
        EXPECT_EQ(FieldHelpText(name, kPowerUp), "") << name;
        EXPECT_EQ(ValueItemHelpText(name, 1, kPowerUp), "") << name;
    }
}

TEST(FieldHelpTest, ValueItemSaysWhatItSetsThenTheField)
{
    // The first line speaks of the item's value, 5, while the help after it still reports the
    // current word's value, 4 = +18 dB.
    EXPECT_EQ(ValueItemHelpText("RVol", 5, kPowerUp), "sets 5 = +15 dB\n" + FieldHelpText("RVol", kPowerUp));
}

TEST(FieldHelpTest, BitHelpNamesTheBitOfItsField)
{
    // The bit is counted from the field's lowest: register 3, bit 5 is 5 - 4 = bit 1 of TSBias.
    // One-bit fields leave out the "bit n of" part. The last four rows are a bit between fields, a
    // bit past the word, and registers either side of 0..5.
    const struct
    {
        int nRegister, nBit;
        const char* pszFirstLine; // empty: no field holds the bit
        const char* pszField;
    } cases[] = {
        {3, 5, "bit 1 of TSBias (register 3, bit 5)", "TSBias"},
        {3, 4, "bit 0 of TSBias (register 3, bit 4)", "TSBias"},
        {0, 11, "bit 3 of RVol (register 0, bit 11)", "RVol"},
        {0, 7, "TSD (register 0, bit 7)", "TSD"},
        {5, 15, "HwlD (register 5, bit 15)", "HwlD"},
        {0, 3, "", ""},
        {0, 16, "", ""},
        {6, 15, "", ""},
        {-1, 15, "", ""},
    };
    const Words words = With(3, 0x0026);
    for (const auto& c : cases)
    {
        // An empty first line makes the whole expectation empty, with no stray newline and no
        // field help.
        const std::string expected =
            *c.pszFirstLine ? std::string(c.pszFirstLine) + "\n" + FieldHelpText(c.pszField, words) : "";
        EXPECT_EQ(BitHelpText(c.nRegister, c.nBit, words), expected) << c.nRegister << "/" << c.nBit;
    }
}

TEST(FieldHelpTest, WordHelpDecodesEveryFieldOfTheWord)
{
    // Fields are listed from the highest bit down. 0xd8f6 is 1101 1000 1111 0110, so bits 12..10
    // read 110 = 6 for TDbtS; the low four bits belong to no field and get no line.
    EXPECT_EQ(WordHelpText(3, With(3, 0xd8f6)),
              "register 3: d8f6\n"
              "TSAtt (bits 15..14): 3 = error\n"
              "PCSen (bit 13): 0 = high\n"
              "TDbtS (bits 12..10): 6 = 18 dB\n"
              "RDbtS (bits 9..8): 0 = 0 dB\n"
              "TSThd (bits 7..6): 3 = 18 dB\n"
              "TSBias (bits 5..4): 3 = error");
    EXPECT_EQ(WordHelpText(0, kPowerUp),
              "register 0: a400\n"
              "Mic (bit 15): 1 = enabled\n"
              "HDD (bit 14): 0 = enabled\n"
              "GB (bits 13..12): 2 = 0.38 dB/ms\n"
              "RVol (bits 11..8): 4 = +18 dB\n"
              "TSD (bit 7): 0 = enabled\n"
              "ACC (bits 6..5): 0 = Normal\n"
              "TSMde (bit 4): 0 = squelch");
    // The numbers just outside 0..5 must give an empty text, not a heading without fields.
    EXPECT_EQ(WordHelpText(6, kPowerUp), "");
    EXPECT_EQ(WordHelpText(-1, kPowerUp), "");
}
}
