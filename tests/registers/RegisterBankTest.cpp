/*
 * Drives a register bank against a recording host, so the tests can check the cached words as well
 * as the writes, reads, refresh requests, prints and commands that reach the host. In the set
 * calls a last argument of 0 also writes to the chip, while 1 stays in the cache. Reading a field
 * records its last value, and change detection compares the cached word with that record. Tests of
 * change flags therefore read the fields first, then clear the flags, then clear the host's log,
 * so that the setup leaves nothing pending or counted.
 */
#include "support/RecordingHost.h"

#include "registers/RegisterBank.h"
#include "registers/RegisterTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

class RegisterBankTest : public ::testing::Test
{
protected:
    // Constructing the bank already requests a refresh; clearing the host lets the tests count
    // from zero.
    RegisterBankTest() : bank(&host, 0) { host.Clear(); }

    // Reads the cached word without asking the chip. The -1 start value makes a read that stores
    // nothing stand out from a real word.
    int Word(int index)
    {
        int word = -1;
        EXPECT_EQ(0, bank.GetRegister(index, word, 1));
        return word;
    }

    // Reads a field from the cached word. This is not a neutral look: it also records the field's
    // last value, which decides whether a later query reports a change.
    int Field(const std::string& name)
    {
        int value = -1;
        EXPECT_EQ(0, bank.GetBitfield(name, value, 1, 0)) << name;
        return value;
    }

    // Must stay declared before the bank: the bank's constructor already calls the host through
    // the pointer, and members are built in order of declaration.
    CRecordingHost host;
    CRegisterBank bank;
};

// One field of a 16-bit word: it takes width bits, the lowest of them at bit shift. For example,
// Mic 1 at bit 15, GB 2 at bit 12 and RVol 4 at bit 8 give 0x8000 + 0x2000 + 0x0400 = 0xa400, the
// default word of register 0.
struct SFieldExpectation
{
    const char* name;
    int reg;
    int width;
    int shift;
    // Can be lower than the width allows: ACC has two bits but stops at 2.
    int max;
    int defaultValue;
};

// The chip's register map as the data sheet gives it.
const SFieldExpectation kFields[] = {
    {"Mic", 0, 1, 15, 1, 1},   {"HDD", 0, 1, 14, 1, 0},   {"GB", 0, 2, 12, 3, 2},    {"RVol", 0, 4, 8, 15, 4},
    {"TSD", 0, 1, 7, 1, 0},    {"ACC", 0, 2, 5, 2, 0},    {"TSMde", 0, 1, 4, 1, 0},  {"THDet", 1, 2, 14, 2, 0},
    {"Taps", 1, 2, 12, 3, 2},  {"TVol", 1, 4, 8, 15, 10}, {"RSD", 1, 1, 7, 1, 0},    {"NCC", 1, 2, 5, 2, 0},
    {"AuNECD", 1, 1, 4, 1, 0}, {"RHDet", 2, 2, 14, 2, 0}, {"RSThd", 2, 2, 12, 2, 0}, {"NseRmp", 2, 2, 10, 2, 0},
    {"HDly", 2, 2, 8, 2, 0},   {"HHold", 2, 1, 7, 1, 0},  {"TDSRmp", 2, 1, 6, 1, 0}, {"RDSRmp", 2, 1, 5, 1, 0},
    {"IdlTx", 2, 1, 4, 1, 0},  {"TSAtt", 3, 2, 14, 2, 0}, {"PCSen", 3, 1, 13, 1, 0}, {"TDbtS", 3, 3, 10, 7, 0},
    {"RDbtS", 3, 2, 8, 3, 0},  {"TSThd", 3, 2, 6, 3, 0},  {"TSBias", 3, 2, 4, 2, 0}, {"AErle", 4, 2, 14, 2, 0},
    {"AFNse", 4, 2, 12, 2, 0}, {"NErle", 4, 2, 10, 2, 0}, {"NFNse", 4, 2, 8, 2, 0},  {"RGain", 4, 2, 6, 3, 0},
    {"TGain", 4, 2, 4, 3, 0},  {"HwlD", 5, 1, 15, 1, 0},  {"TD", 5, 1, 14, 1, 0},    {"APCD", 5, 1, 13, 1, 0},
    {"NPCD", 5, 1, 12, 1, 0},  {"APFD", 5, 1, 11, 1, 0},  {"NPFD", 5, 1, 10, 1, 0},  {"AECD", 5, 1, 9, 1, 0},
    {"NECD", 5, 1, 8, 1, 0},   {"ASdt", 5, 2, 6, 3, 0},   {"NSdt", 5, 2, 4, 3, 0},
};

TEST_F(RegisterBankTest, StartsWithTheDefaultWordsAndOneRefresh)
{
    // A host of its own is needed because the fixture has already cleared the record of its bank's
    // construction.
    CRecordingHost fresh;
    CRegisterBank freshBank(&fresh, 7);
    EXPECT_EQ(std::vector<int>{7}, fresh.Refreshes()) << "construction requests exactly one refresh";
    EXPECT_TRUE(fresh.Prints().Lines().empty()) << "the built-in table has no duplicates";
    EXPECT_TRUE(fresh.Writes().empty());

    // Bits 3..1 of each word carry the register number, so register 3, whose fields all default to
    // 0, starts as 3 << 1 = 0x0006.
    const int defaults[] = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(defaults[r], Word(r)) << "register " << r;
}

TEST_F(RegisterBankTest, EveryFieldMatchesTheRegisterMap)
{
    // Both counts must hold before the loop, which uses one index for the two tables and so also
    // pins their order.
    ASSERT_EQ(43u, kBitfieldDefCount);
    ASSERT_EQ(std::size(kFields), kBitfieldDefCount);
    int coveredBits[6] = {};
    for (std::size_t i = 0; i < std::size(kFields); ++i)
    {
        const SFieldExpectation& e = kFields[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(e.name, kBitfieldDefs[i].pszName) << "registration order";
        const CBitfield* field = bank.FindBitfield(e.name);
        ASSERT_NE(nullptr, field);
        char key[8];
        std::snprintf(key, sizeof key, "%02x", e.reg);
        EXPECT_EQ(key, field->m_strRegisterKey);
        EXPECT_EQ(e.width, field->m_nWidth);
        EXPECT_EQ(e.shift, field->m_nShift);
        EXPECT_EQ(e.max, field->m_nMax);
        EXPECT_EQ(0, field->m_nMin);
        EXPECT_EQ(e.defaultValue, Field(e.name));
        // For ACC, width 2 and shift 5, this is 3 << 5 = 0x60. Collecting these masks per register
        // shows overlaps at once and gaps after the loop.
        int bits = ((1 << e.width) - 1) << e.shift;
        EXPECT_EQ(0, coveredBits[e.reg] & bits) << "fields overlap";
        coveredBits[e.reg] |= bits;
    }
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(0xFFF0, coveredBits[r]) << "bits 15..4 of register " << r << " belong to exactly one field";
}

// One step beyond either end must come back as the nearest limit, both in the caller's variable
// and in the cached word.
TEST_F(RegisterBankTest, SetClampsInPlaceToTheFieldRange)
{
    for (const SFieldExpectation& e : kFields)
    {
        SCOPED_TRACE(e.name);
        int above = e.max + 1;
        EXPECT_EQ(0, bank.SetBitfield(e.name, above, 0));
        EXPECT_EQ(e.max, above) << "caller receives the stored value";
        EXPECT_EQ(e.max, Field(e.name));
        int below = -1;
        EXPECT_EQ(0, bank.SetBitfield(e.name, below, 0));
        EXPECT_EQ(0, below);
        EXPECT_EQ(0, Field(e.name));
    }
    const char* limitedToTwo[] = {"ACC",   "THDet",  "NCC",   "RHDet", "RSThd", "NseRmp", "HDly",
                                  "TSAtt", "TSBias", "AErle", "AFNse", "NErle", "NFNse"};
    // Counting these fields in the table keeps the name list above complete: a new field of this
    // kind fails here until it is listed.
    int twoBitFieldsLimitedToTwo = 0;
    for (const SFieldExpectation& e : kFields)
        if (e.width == 2 && e.max == 2)
            ++twoBitFieldsLimitedToTwo;
    EXPECT_EQ(static_cast<int>(std::size(limitedToTwo)), twoBitFieldsLimitedToTwo);
    for (const char* name : limitedToTwo)
    {
        // Three fits into two bits, so cutting the value to the field's width would let it pass;
        // the range limit has to turn it into 2.
        int three = 3;
        bank.SetBitfield(name, three, 1);
        EXPECT_EQ(2, three) << name;
    }
}

TEST_F(RegisterBankTest, SetReplacesOnlyTheFieldAndWritesTheWord)
{
    // The 3 is first limited to 2, and 2 << 5 = 0x40 is then merged into 0xa400.
    int acc = 3;
    EXPECT_EQ(0, bank.SetBitfield("ACC", acc, 0));
    EXPECT_EQ(2, acc);
    EXPECT_EQ(0xa440, Word(0)) << "bits 6..5 become 1, 0; every other bit is kept";
    EXPECT_EQ(std::vector<std::string>{"wr a440"}, host.Writes());

    int tvol = 0;
    bank.SetBitfield("TVol", tvol, 0);
    EXPECT_EQ(0x2002, Word(1)) << "the register number in bits 3..1 stays";
    EXPECT_EQ("wr 2002", host.Writes().back());
}

TEST_F(RegisterBankTest, NoWriteChangesTheCacheOnlyAndFlagsTheChange)
{
    Field("TVol"); // record its last value
    // The read has to come first. TVol defaults to 10 while its last value starts at 0, so without
    // that record the final query would report a change nobody made.
    bank.SetAllChanged(false);
    host.Clear();
    int rvol = 7;
    EXPECT_EQ(0, bank.SetBitfield("RVol", rvol, 1));
    EXPECT_EQ(0xa700, Word(0));
    EXPECT_TRUE(host.Writes().empty());
    EXPECT_EQ(1u, host.Refreshes().size());
    int value = 0;
    EXPECT_EQ(1, bank.GetChangedBitfield("RVol", value, 1));
    EXPECT_EQ(7, value);
    EXPECT_EQ(0, bank.GetChangedBitfield("TVol", value, 1));
}

// The chip write doesn't depend on the value being new, whereas the flag and the refresh request
// do.
TEST_F(RegisterBankTest, SettingTheLastValueAgainWritesButFlagsNothing)
{
    int rvol = 4;
    bank.SetBitfield("RVol", rvol, 0); // the last value starts at 0, so this is a change
    bank.SetAllChanged(false);
    host.Clear();

    rvol = 4;
    EXPECT_EQ(0, bank.SetBitfield("RVol", rvol, 0));
    EXPECT_EQ(std::vector<std::string>{"wr a400"}, host.Writes());
    EXPECT_TRUE(host.Refreshes().empty());
    int value = 0;
    EXPECT_EQ(0, bank.GetChangedBitfield("RVol", value, 1));
}

TEST_F(RegisterBankTest, RawWordCanPutThreeIntoAFieldLimitedToTwo)
{
    Field("RSThd"); // record the last value 0
    bank.SetAllChanged(false);
    host.Clear();

    // 0x3004 holds 3 in bits 13..12, which is RSThd, and register number 2 in bits 3..1.
    EXPECT_EQ(0, bank.SetRegister(2, 0x3004, 1));
    EXPECT_TRUE(host.Writes().empty());
    EXPECT_TRUE(host.Refreshes().empty()) << "a stored word itself requests nothing";

    int value = 0;
    // Storing a whole word compares no fields. The difference from the recorded 0 is found by this
    // query, which raises the flag, requests the refresh and records 3 as the last value.
    EXPECT_EQ(1, bank.GetChangedBitfield("RSThd", value, 1));
    EXPECT_EQ(3, value) << "stored words are not clamped";
    EXPECT_EQ(1u, host.Refreshes().size()) << "the discovery requests one more refresh";

    bank.SetAllChanged(false);
    // With 3 now recorded, clearing the flag is enough to make the field quiet again.
    EXPECT_EQ(0, bank.GetChangedBitfield("RSThd", value, 1));
    EXPECT_EQ(3, value);
    EXPECT_EQ(1u, host.Refreshes().size());
}

// The first pass does more than check the flags: its reads record the current values. Otherwise
// fields with a nonzero default, such as Mic, would still differ from their initial last value of
// 0 after the flags are cleared.
TEST_F(RegisterBankTest, ChangedFlagsStartSetAndFollowSetAllChanged)
{
    int value = 0;
    for (const SFieldExpectation& e : kFields)
        EXPECT_EQ(1, bank.GetChangedBitfield(e.name, value, 1)) << e.name;
    bank.SetAllChanged(false);
    for (const SFieldExpectation& e : kFields)
        EXPECT_EQ(0, bank.GetChangedBitfield(e.name, value, 1)) << e.name;
    bank.SetAllChanged(true);
    for (const SFieldExpectation& e : kFields)
        EXPECT_EQ(1, bank.GetChangedBitfield(e.name, value, 1)) << e.name;
}

// Three bits can number eight registers but the bank holds six. The words used here carry the
// matching numbers: 7 << 1 = 0xe and 6 << 1 = 0xc.
TEST_F(RegisterBankTest, RegisterNumbersSixAndSevenNameNoRegister)
{
    EXPECT_EQ(1, bank.SetRegister(7, 0x000e, 1)) << "read-back path: nothing stored";
    EXPECT_EQ(1, bank.SetRegister(6, 0x000c, 1));
    EXPECT_TRUE(host.Writes().empty());
    for (int r = 0; r < 6; ++r)
        EXPECT_NE(0x000e, Word(r));

    EXPECT_EQ(0, bank.SetRegister(7, 0x123e, 0)) << "with write-through the word still reaches the chip";
    EXPECT_EQ(std::vector<std::string>{"wr 123e"}, host.Writes());
}

// The bank keeps bits above 15 too, so a caller that needs a 16-bit word can't rely on the cache
// to cut it.
TEST_F(RegisterBankTest, StoredWordsAreKeptWhole)
{
    EXPECT_EQ(0, bank.SetRegister(3, 0x1236, 1));
    EXPECT_EQ(0x1236, Word(3));
    EXPECT_EQ(0, bank.SetRegister(3, 0x71236, 1)) << "not masked to 16 bits";
    EXPECT_EQ(0x71236, Word(3));
}

// Names must match exactly, including case and trailing spaces. Get and set report an unknown name
// with status 2, but the change query returns 0, the same as for an unchanged field.
TEST_F(RegisterBankTest, UnknownNamesAreReportedAndChangeNothing)
{
    const char* names[] = {"rvol", "RVOL", "", "RVol ", "Reg0"};
    for (const char* name : names)
    {
        int value = 42;
        EXPECT_EQ(2, bank.GetBitfield(name, value, 1, 0)) << name;
        EXPECT_EQ(42, value);
        EXPECT_EQ(2, bank.SetBitfield(name, value, 0)) << name;
        EXPECT_EQ(42, value) << "value untouched";
        EXPECT_EQ(0, bank.GetChangedBitfield(name, value, 1));
    }
    EXPECT_TRUE(host.Writes().empty());
    EXPECT_TRUE(host.Refreshes().empty());
    EXPECT_EQ(0xa400, Word(0));
}

// The two set calls differ in order. Setting a field updates the cached word before the write, so
// after a failure the cache holds a value the chip reported as not written; setting a whole word
// stores it after the write has succeeded.
TEST_F(RegisterBankTest, FailedChipWriteIsPassedThrough)
{
    host.SetWriteStatus(3);
    int rvol = 9;
    EXPECT_EQ(3, bank.SetBitfield("RVol", rvol, 0));
    EXPECT_EQ(0xa900, Word(0)) << "the cached word already holds the new value";
    EXPECT_EQ(3, bank.SetRegisterByKey("00", 0x1230, 0));
    EXPECT_EQ(0xa900, Word(0)) << "a failed direct write keeps the cached word";
}

TEST_F(RegisterBankTest, ByIndexReadsAndFlagsAsByName)
{
    // After a refresh, a read-back changed RVol and TGain inside whole words.
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
        Field(kBitfieldDefs[i].pszName);
    // The loop above recorded every current value, so from here on only the two changed words can
    // raise a flag.
    bank.SetAllChanged(false);
    bank.SetRegister(0, 0xa500, 1);
    // Flips the lowest bit of TGain, which sits at shift 4, taking it from 0 to 1. The word above
    // moves RVol from 4 to 5.
    bank.SetRegister(4, kRegisterDefs[4].nDefaultWord ^ 0x0010, 1);
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        const std::string name = kBitfieldDefs[i].pszName;
        ASSERT_EQ(bank.BitfieldIndex(name), static_cast<int>(i)) << name;
        int byIndex = -1;
        const int changed = bank.GetChangedBitfieldAt(static_cast<int>(i), byIndex);
        int byName = -1;
        // The second query for the same field must still see the flag: reading a change doesn't
        // clear it, only SetAllChanged does here.
        EXPECT_EQ(changed, bank.GetChangedBitfield(name, byName, 1)) << name;
        EXPECT_EQ(byIndex, byName) << name;
        EXPECT_EQ(changed, name == "RVol" || name == "TGain" ? 1 : 0) << name;
    }
    EXPECT_EQ(bank.BitfieldIndex("rvol"), -1);
    // Covers the index just before the first field and the one just past the last. Both answer
    // "unchanged" and leave the value alone, so a -1 from BitfieldIndex can be passed on.
    for (int index : {-1, static_cast<int>(kBitfieldDefCount)})
    {
        int value = 7;
        EXPECT_EQ(bank.GetChangedBitfieldAt(index, value), 0);
        EXPECT_EQ(value, 7);
    }
    // A replaced field keeps its place.
    bank.AddBitfield("RVol", 4, 8, 15, 0, "00", "Rx Volume control");
    EXPECT_EQ(bank.BitfieldIndex("RVol"), 3);
    int value = 0;
    // This index would name a field if the replacement had been appended instead of taking the old
    // place.
    EXPECT_EQ(bank.GetChangedBitfieldAt(static_cast<int>(kBitfieldDefCount), value), 0);
}

TEST_F(RegisterBankTest, DuplicatesAreReportedWithTheirTexts)
{
    bank.AddRegister("03", 3, 0x0006, "Register 3");
    bank.AddBitfield("RVol", 4, 8, 15, 0, "00", "Rx Volume control");
    EXPECT_EQ((std::vector<std::string>{"Duplicate register:  replacing register 03",
                                        "Duplicate register bit:  replacing register bit RVol"}),
              host.Prints().Lines());
}

// Reading through first queries the hardware and then reads the register, yet the caller gets the
// cached word. With the hardware absent the call still returns 0, so the status doesn't show
// whether a read took place.
TEST_F(RegisterBankTest, ReadThroughAsksTheBoardAndKeepsTheCachedWord)
{
    int word = 0;
    EXPECT_EQ(0, bank.GetRegisterByKey("00", word, 0));
    EXPECT_EQ(0xa400, word);
    EXPECT_EQ(std::vector<std::string>{"hardware -q"}, host.Executed());
    EXPECT_EQ(std::vector<int>{0}, host.Reads());

    host.SetHardwarePresent(false);
    EXPECT_EQ(0, bank.GetRegisterByKey("01", word, 0));
    EXPECT_EQ(0x2a02, word);
    EXPECT_EQ(1u, host.Reads().size()) << "no read while the hardware is absent";
}

// Two digits are a minimum, not a limit: 26 is 1 * 16 + 10 and gives "1a", while 256 needs three
// digits. A negative number is formatted as its unsigned 32-bit pattern.
TEST(RegisterKey, IsTwoLowercaseHexDigits)
{
    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    EXPECT_EQ("00", bank.RegisterKey(0));
    EXPECT_EQ("05", bank.RegisterKey(5));
    EXPECT_EQ("1a", bank.RegisterKey(26));
    EXPECT_EQ("ff", bank.RegisterKey(255));
    EXPECT_EQ("100", bank.RegisterKey(256));
    EXPECT_EQ("ffffffff", bank.RegisterKey(-1));
}

} // namespace
