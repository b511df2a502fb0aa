// The marks the refresh keeps in the menu bar: toggles, value radios with
// their gaps, the shared Taps groups, and the Port mark.

#include "support/ViewFixture.h"

#include "registers/RegisterBank.h"

#include <vector>

using namespace testsupport;

// Drives the view through its processor, lets the event loop run the refresh, then compares the
// checked menu ids in a range with those expected. MarkedIn takes both ends of the range as
// inclusive and returns the whole set, so a stale second mark fails a test just as a missing one
// does.
class PanelMenuMarks : public CMenuViewFixture
{
protected:
    void Set(const std::string& field, int value)
    {
        m_pView->GetProcessor().SetBitfield(field, value, 0);
        Pump();
    }
    // Writes a whole word past the field names, so a test can store a value no menu item offers.
    // The refresh is posted here explicitly, whereas Set only pumps after its write.
    void SetRaw(int index, int word)
    {
        m_pView->GetProcessor().GetBank()->SetRegister(index, word, 1);
        m_pView->PostRefresh(0);
        Pump();
    }
};

TEST_F(PanelMenuMarks, FirstRefreshMarksTheStartUpValues)
{
    // Register 0 a400: Mic on, GB 2, RVol 4 (+18 dB).
    EXPECT_EQ(MarkedIn(32867, 32867), std::vector<int>{32867});
    EXPECT_EQ(MarkedIn(32841, 32844), std::vector<int>{32843});
    EXPECT_EQ(MarkedIn(32884, 32899), std::vector<int>{32888});
    EXPECT_EQ(MarkedIn(32905, 32924), std::vector<int>{32915});
    EXPECT_EQ(MarkedIn(32848, 32848), std::vector<int>{});
    // No port is open.
    EXPECT_EQ(MarkedIn(32771, 32774), std::vector<int>{});
}

TEST_F(PanelMenuMarks, ValueRadiosFollowTheirFieldAcrossGaps)
{
    struct SCase
    {
        const char* pszField;
        int nValue;
        int nFirst, nLast;
        std::vector<int> expected;
    };
    // Where items are contiguous the id is first plus value: RVol 15 gives 32884 + 15 = 32899.
    // TVol has gaps: 11 is 32917, but 12 is 32919. Taps appears twice because one value must mark
    // both of its groups.
    const SCase cases[] = {
        {"RVol", 15, 32884, 32899, {32899}}, {"TVol", 11, 32905, 32924, {32917}},  {"TVol", 15, 32905, 32924, {32924}},
        {"TVol", 12, 32905, 32924, {32919}}, {"RSThd", 1, 32776, 32781, {32779}},  {"RSThd", 2, 32776, 32781, {32780}},
        {"Taps", 1, 32821, 32824, {32822}},  {"Taps", 1, 32837, 32840, {32838}},   {"NCC", 2, 32812, 32814, {32814}},
        {"HDD", 1, 32848, 32848, {32848}},   {"AuNECD", 1, 32825, 32825, {32825}}, {"NSdt", 3, 32880, 32883, {32883}},
    };
    // The cases share one view, so earlier fields keep their values; the second Taps case writes
    // the value already held.
    for (const SCase& c : cases)
    {
        Set(c.pszField, c.nValue);
        EXPECT_EQ(MarkedIn(c.nFirst, c.nLast), c.expected) << c.pszField << " = " << c.nValue;
    }
}

TEST_F(PanelMenuMarks, RawValueWithoutItemClearsItsGroup)
{
    // The low bits carry the register number shifted left by one, 2 << 1 = 4, so the word is
    // 0x3004.
    SetRaw(2, 0x0004 | (3 << 12));
    EXPECT_EQ(MarkedIn(32776, 32781), std::vector<int>{});
    SetRaw(0, 0xa400 | (3 << 5));
    EXPECT_EQ(MarkedIn(32827, 32829), std::vector<int>{});
}

TEST_F(PanelMenuMarks, NothingFlaggedLeavesTheMarks)
{
    // Checked directly on the action with no register write, so a refresh that rewrote this mark
    // from the registers could clear it.
    m_pMenu->Action(32826)->setChecked(true);
    m_pView->PostRefresh(0);
    Pump();
    EXPECT_TRUE(m_pMenu->Action(32826)->isChecked());
}

class PanelPortMark : public CWiredViewFixture
{
protected:
    PanelPortMark() : CWiredViewFixture(EMenu::Routed) {}
};

TEST_F(PanelPortMark, OpenPortCarriesTheMarkUntilItCloses)
{
    EXPECT_EQ(MarkedIn(32771, 32774), std::vector<int>{32771});
    m_pView->GetProcessor().RunCommand("close");
    m_pView->PostRefresh(0);
    Pump();
    EXPECT_EQ(MarkedIn(32771, 32774), std::vector<int>{});
}
