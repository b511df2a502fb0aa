/*
 * Builds the main menu on a bare menu bar, without a view, and checks its structure and its
 * behaviour. Dump turns the whole tree into text for one comparison with the expected layout. The
 * other tests cover the lookups, from an item number to its register command and from a path to
 * its submenu, then the signal that a triggered item emits, and the marks, which CheckRadioItem
 * and CheckItem set and a click must leave alone.
 */
#include "panel/MainMenu.h"
#include "panel/MenuTable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One line per entry, indented by depth: "> text" for a submenu, "-" for a
// separator, "id text" for an item, with "[ ]" for a check mark and "( )"
// for a radio mark.
void Dump(const QMenu* pMenu, int depth, std::string& out)
{
    for (const QAction* action : pMenu->actions())
    {
        // Two spaces per level; the bar's titles are level 0 and are written by the caller, which
        // starts the items at level 1.
        out += std::string(2 * depth, ' ');
        if (action->menu())
        {
            out += "> " + action->text().toStdString() + "\n";
            Dump(action->menu(), depth + 1, out);
            continue;
        }
        if (action->isSeparator())
        {
            out += "-\n";
            continue;
        }
        // An action without a number in its data gives 0 here, so it shows up in the comparison.
        out += std::to_string(action->data().toInt());
        // Qt has one checkable flag for both kinds of mark, so the exclusive group tells them
        // apart. "&Mic" shares a submenu with the TGain radio items but is dumped as "[ ]", as it
        // must stay out of their group.
        if (action->isCheckable())
            out += action->actionGroup() && action->actionGroup()->isExclusive() ? " ( )" : " [ ]";
        out += " " + action->text().toStdString() + "\n";
    }
}

std::string VolumeText(int v)
{
    // By the rule, 15 would come out as -15 dB, so it has to be caught first.
    if (v == 15)
        return "mute";
    // Place 0 gives "+30 dB", place 10 gives "0 dB" without a sign, and place 14 gives "-12 dB",
    // the minus coming from to_string.
    const int db = 30 - 3 * v;
    return (db > 0 ? "+" : "") + std::to_string(db) + " dB";
}

// The volume submenus in the dump's form, texts by the rule 30 - 3v.
std::string VolumeItems(const std::vector<int>& ids)
{
    // The list must hold 16 numbers in value order, as place v is paired with the text for v. The
    // six spaces are Dump's indent for level 3, where the volume items sit.
    std::string out;
    for (int v = 0; v < 16; ++v)
        out += "      " + std::to_string(ids[v]) + " ( ) " + VolumeText(v) + "\n";
    return out;
}

class MenuTree : public ::testing::Test
{
protected:
    // Must stay declared before m_menu, which is built on it: the bar is then constructed first
    // and destroyed last.
    QMenuBar m_menuBar;
    CMainMenu m_menu{&m_menuBar};
};
}

TEST_F(MenuTree, BarHoldsMenu128InOrder)
{
    std::vector<int> rvol, tvol;
    for (int v = 0; v < 16; ++v)
        rvol.push_back(32884 + v);
    // Unlike the RVol numbers these do not run on, so they are listed one by one: 32916, 32918,
    // 32920 and 32921 are left out.
    tvol = {32905, 32906, 32907, 32908, 32909, 32910, 32911, 32912,
            32913, 32914, 32915, 32917, 32919, 32922, 32923, 32924};

    // Order, numbers, mnemonics, separators and kinds of mark are all part of the text, so a
    // change to the menu has to be made here as well. Taps appears under both cancellers with
    // different texts for one value: the two times add up to 63.5 ms, as in 8 and 55.5 or 32 and
    // 31.5.
    const std::string expected =
        std::string() +
        "> &File\n"
        "  32929 &Save Setup...\n"
        "  32930 &Load Setup...\n"
        "  -\n"
        "  57665 E&xit\n"
        "> &Port\n"
        "  32771 ( ) COM&1\n"
        "  32772 ( ) COM&2\n"
        "  32773 ( ) COM&3\n"
        "  32774 ( ) COM&4\n"
        "> &Regs\n"
        "  > &RX Suppression\n"
        "    32775 [ ] RS&D\n"
        "    > RS&Thd\n"
        "      32777 ( ) 6 dB\n      32779 ( ) 9 dB\n      32780 ( ) 12 dB\n"
        "    > RDbt&S\n"
        "      32782 ( ) 0 dB\n      32783 ( ) 3 dB\n      32784 ( ) 6 dB\n      32785 ( ) 9 dB\n"
        "    > RDS&Rmp\n"
        "      32786 ( ) &slow\n      32787 ( ) &normal\n"
        "  > &TX Suppression\n"
        "    32788 [ ] TS&D\n"
        "    > TS&Thd\n"
        "      32789 ( ) 15 dB\n      32790 ( ) 12 dB\n      32791 ( ) 9 dB\n      32792 ( ) 18 dB\n"
        "    > TDbt&S\n"
        "      32793 ( ) 0 dB\n      32794 ( ) 3 dB\n      32795 ( ) 6 dB\n      32796 ( ) 9 dB\n"
        "      32797 ( ) 12 dB\n      32798 ( ) 15 dB\n      32799 ( ) 18 dB\n      32800 ( ) 21 dB\n"
        "    > TDS&Rmp\n"
        "      32801 ( ) &slow\n      32802 ( ) &normal\n"
        "    > TS&Att\n"
        "      32803 ( ) 18 dB\n      32804 ( ) 12 dB\n      32805 ( ) 24 dB\n"
        "    > TS&Bias\n"
        "      32806 ( ) 18 dB\n      32807 ( ) 15 dB\n      32808 ( ) 21 dB\n"
        "    > TS&Mde\n"
        "      32809 ( ) squelch\n      32810 ( ) normal\n"
        "  > &Network EC\n"
        "    32811 [ ] NEC&D\n"
        "    > NC&C\n"
        "      32812 ( ) &Normal\n      32813 ( ) &Clear\n      32814 ( ) &Freeze\n"
        "    > N&Erle\n"
        "      32815 ( ) 24 dB\n      32816 ( ) 18 dB\n      32817 ( ) 30 dB\n"
        "    > N&FNse\n"
        "      32818 ( ) zero\n      32819 ( ) -42 dB\n      32820 ( ) -54 dB\n"
        "    > &Taps\n"
        "      32821 ( ) 8 ms\n      32822 ( ) 16 ms\n      32823 ( ) 24 ms\n      32824 ( ) 32 ms\n"
        "    32825 [ ] &AuNECD\n"
        "  > &Acoustic EC\n"
        "    32826 [ ] AEC&D\n"
        "    > AC&C\n"
        "      32827 ( ) &Normal\n      32828 ( ) &Clear\n      32829 ( ) &Freeze\n"
        "    > A&Erle\n"
        "      32830 ( ) 24 dB\n      32831 ( ) 18 dB\n      32832 ( ) 30 dB\n"
        "    > A&FNse\n"
        "      32833 ( ) zero\n      32834 ( ) -42 dB\n      32835 ( ) -54 dB\n"
        "    > &Taps\n"
        "      32837 ( ) 55.5 ms\n      32838 ( ) 47.5 ms\n      32839 ( ) 39.5 ms\n      32840 ( ) 31.5 ms\n"
        "    > &GB\n"
        "      32841 ( ) 0.00 dB/ms\n      32842 ( ) 0.75 dB/ms\n      32843 ( ) 0.38 dB/ms\n      32844 ( ) 0.19 "
        "dB/ms\n"
        "    > &PCSen\n"
        "      32846 ( ) &high\n      32847 ( ) &low\n"
        "  > &Half-Duplex\n"
        "    32848 [ ] HD&D\n"
        "    > HDl&y\n"
        "      32849 ( ) 200 ms\n      32850 ( ) 100 ms\n      32851 ( ) 150 ms\n"
        "    32853 [ ] H&Hold\n"
        "    32854 [ ] &IdlTx\n"
        "    > &RHDet\n"
        "      32855 ( ) 6 dB\n      32856 ( ) 9 dB\n      32857 ( ) 12 dB\n"
        "    > &THDet\n"
        "      32858 ( ) 6 dB\n      32859 ( ) 9 dB\n      32860 ( ) 12 dB\n"
        "  > &Controls\n"
        "    32861 [ ] &HwlD\n    32862 [ ] &TD\n    32863 [ ] &APCD\n"
        "    32864 [ ] &NPCD\n    32865 [ ] A&PFD\n    32866 [ ] NP&FD\n"
        "    > Nse&Rmp\n"
        "      32925 ( ) 3 dB/s\n      32926 ( ) 6 dB/s\n      32927 ( ) 12 dB/s\n"
        "  > &Gain/Volume\n"
        "    > R&Gain\n"
        "      32868 ( ) 0 dB\n      32869 ( ) 6 dB\n      32870 ( ) 9.5 dB\n      32871 ( ) 12 dB\n"
        "    > TGa&in\n"
        "      32872 ( ) 0 dB\n      32873 ( ) 6 dB\n      32874 ( ) 9.5 dB\n      32875 ( ) 12 dB\n"
        "      -\n"
        "      32867 [ ] &Mic\n"
        "    > &ASdt\n"
        "      32876 ( ) none\n      32877 ( ) -24 dB\n      32878 ( ) -18 dB\n      32879 ( ) -12 dB\n"
        "    > &NSdt\n"
        "      32880 ( ) none\n      32881 ( ) -24 dB\n      32882 ( ) -18 dB\n      32883 ( ) -12 dB\n"
        "    > &RVol\n" +
        VolumeItems(rvol) + "    > &TVol\n" + VolumeItems(tvol) +
        "> &View\n"
        "  32931 &Register Dialog...\n"
        "  32932 &Debugger Dialog...\n"
        "> &Help\n"
        "  57664 &About VXB2710...\n";

    std::string actual;
    for (const QAction* top : m_menuBar.actions())
    {
        actual += "> " + top->text().toStdString() + "\n";
        // Dump dereferences the menu it is given, so an entry placed directly on the bar without a
        // submenu would not work here.
        Dump(top->menu(), 1, actual);
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(MenuTree, RegsCommandsFollowThePlaceInTheSubmenu)
{
    struct SCase
    {
        int nId;
        EMenuKind eKind;
        const char* pszField;
        int nValue;
    };
    // A Value item's number is its place among the submenu's items, not a difference of numbers:
    // 32779 is second in RS&Thd and gives 1, though it is 2 above 32777. 32822 and 32838 lead to
    // the same field and value from two submenus. For a toggle the value is 0.
    const SCase cases[] = {
        {32775, EMenuKind::Toggle, "RSD", 0},   {32779, EMenuKind::Value, "RSThd", 1},
        {32780, EMenuKind::Value, "RSThd", 2},  {32825, EMenuKind::Toggle, "AuNECD", 0},
        {32822, EMenuKind::Value, "Taps", 1},   {32838, EMenuKind::Value, "Taps", 1},
        {32867, EMenuKind::Toggle, "Mic", 0},   {32875, EMenuKind::Value, "TGain", 3},
        {32853, EMenuKind::Toggle, "HHold", 0}, {32851, EMenuKind::Value, "HDly", 2},
        {32917, EMenuKind::Value, "TVol", 11},  {32924, EMenuKind::Value, "TVol", 15},
        {32899, EMenuKind::Value, "RVol", 15},  {32927, EMenuKind::Value, "NseRmp", 2},
    };
    for (const SCase& c : cases)
    {
        const auto command = FindRegsCommand(c.nId);
        // Stops the test on an empty result, which the lines below would dereference.
        ASSERT_TRUE(command.has_value()) << c.nId;
        EXPECT_EQ(command->eKind, c.eKind) << c.nId;
        EXPECT_EQ(command->strField, c.pszField) << c.nId;
        EXPECT_EQ(command->nValue, c.nValue) << c.nId;
    }
    // Most of these are gaps in the numbering. The last two are real items, from the Port and File
    // menus, which the lookup must refuse because they set no register field.
    for (int unassigned : {32776, 32778, 32836, 32845, 32852, 32900, 32916, 32918, 32920, 32921, 32771, 32929})
        EXPECT_FALSE(FindRegsCommand(unassigned).has_value()) << unassigned;
}

TEST_F(MenuTree, RegsMenuPathsReachTheSubmenus)
{
    // A path counts entries of every kind, not just submenus: the first entry of &RX Suppression
    // is the RS&D toggle, so {0, 0} gives null although submenus follow it.
    EXPECT_EQ(m_menu.RegsMenu()->title(), "&Regs");
    EXPECT_EQ(m_menu.RegsMenu({0})->title(), "&RX Suppression");
    EXPECT_EQ(m_menu.RegsMenu({5})->title(), "&Controls");
    EXPECT_EQ(m_menu.RegsMenu({6, 1})->title(), "TGa&in");
    EXPECT_EQ(m_menu.RegsMenu({6, 5})->title(), "&TVol");
    // The Regs menu has entries 0 to 6, so 7 is out of range and must give null.
    EXPECT_EQ(m_menu.RegsMenu({7}), nullptr);
    EXPECT_EQ(m_menu.RegsMenu({0, 0}), nullptr); // a toggle, not a submenu
    // The path goes one step too far: the entries of &TVol are plain items.
    EXPECT_EQ(m_menu.RegsMenu({6, 5, 0}), nullptr);
}

TEST_F(MenuTree, EveryItemEmitsItsNumber)
{
    // The spy is the signal's only listener here, so triggering E&xit just records its number and
    // closes nothing.
    QSignalSpy spy(&m_menu, &CMainMenu::Command);
    for (int id : {32929, 57665, 32773, 32775, 32917, 32867, 32932, 57664})
    {
        ASSERT_NE(m_menu.Action(id), nullptr) << id;
        m_menu.Action(id)->trigger();
        // takeLast on an empty list is not allowed, so a missing signal has to stop the test here.
        // Taking the record out also keeps it from satisfying this check in the next round.
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_EQ(spy.takeLast().at(0).toInt(), id);
    }
}

// Marks show what the refresh set; a click alone never moves them.
TEST_F(MenuTree, MarksOnlyMoveThroughCheckCalls)
{
    const std::vector<int> rsthd = {32777, 32779, 32780};
    m_menu.CheckRadioItem(rsthd, 32779);
    EXPECT_FALSE(m_menu.Action(32777)->isChecked());
    EXPECT_TRUE(m_menu.Action(32779)->isChecked());

    m_menu.Action(32779)->trigger();
    EXPECT_TRUE(m_menu.Action(32779)->isChecked());
    // Qt itself would move the mark to 32780 on this trigger, as it flips a checkable action
    // before reporting it. The menu has to put the mark back on 32779.
    m_menu.Action(32780)->trigger();
    EXPECT_TRUE(m_menu.Action(32779)->isChecked());
    EXPECT_FALSE(m_menu.Action(32780)->isChecked());

    // No item has the number 0, so this clears the group, as needed for a field value without an
    // item. The click that follows must not bring a mark into the empty group either.
    m_menu.CheckRadioItem(rsthd, 0);
    for (int id : rsthd)
        EXPECT_FALSE(m_menu.Action(id)->isChecked()) << id;
    m_menu.Action(32777)->trigger();
    for (int id : rsthd)
        EXPECT_FALSE(m_menu.Action(id)->isChecked()) << id;

    // The same rule for a check mark: the trigger would switch it off, and only the later
    // CheckItem call may do so.
    m_menu.CheckItem(32775, true);
    m_menu.Action(32775)->trigger();
    EXPECT_TRUE(m_menu.Action(32775)->isChecked());
    m_menu.CheckItem(32775, false);
    EXPECT_FALSE(m_menu.Action(32775)->isChecked());
}
