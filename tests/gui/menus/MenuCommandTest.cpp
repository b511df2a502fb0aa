/*
 * Sends menu commands to the view and checks what they leave behind: register fields, menu marks,
 * message boxes and setup files. A command goes in by number through OnCommand or by triggering
 * the menu's action, and Pump then lets the posted refresh run before the marks are read. Save and
 * load take their path from the fake platform's list of dialog answers, which must be filled
 * before the command; an empty list acts as Cancel.
 */
#include "support/ViewFixture.h"

#include "registers/RegisterBank.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using testsupport::Pump;

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace
{
const std::vector<int> kPortItems = {32771, 32772, 32773, 32774};
const std::vector<int> kRsThd = {32777, 32779, 32780};
const std::vector<int> kRVol = {32884, 32885, 32886, 32887, 32888, 32889, 32890, 32891,
                                32892, 32893, 32894, 32895, 32896, 32897, 32898, 32899};
// The place in the list is the field's value, and the numbers have gaps: 32917 is at place 11,
// though it is 12 above the first.
const std::vector<int> kTVol = {32905, 32906, 32907, 32908, 32909, 32910, 32911, 32912,
                                32913, 32914, 32915, 32917, 32919, 32922, 32923, 32924};
const std::vector<int> kNecTaps = {32821, 32822, 32823, 32824};
const std::vector<int> kAecTaps = {32837, 32838, 32839, 32840};

const char kStartupSetup[] =
    "wr a400\ndelay 350\nwr 2a02\ndelay 350\nwr 0004\ndelay 350\n"
    "wr 0006\ndelay 350\nwr 0008\ndelay 350\nwr 000a\ndelay 350\n";

using MenuCommands = CMenuViewFixture;
}

TEST_F(MenuCommands, ValueItemsSetTheirPlaceInTheSubmenuAndTakeTheMark)
{
    struct SCase
    {
        int nId;
        const char* pszField;
        int nValue;
        std::vector<int> group;
    };
    // Some cases share a submenu, so the mark has to move: 32779 and then 32780 take RSThd from 1
    // to 2, and the expected list of one number shows that the old mark is gone.
    const SCase cases[] = {
        {32779, "RSThd", 1, kRsThd},
        {32780, "RSThd", 2, kRsThd},
        {32917, "TVol", 11, kTVol},
        {32924, "TVol", 15, kTVol},
        {32915, "TVol", 10, kTVol},
        {32899, "RVol", 15, kRVol},
        {32889, "RVol", 5, kRVol},
        {32875, "TGain", 3, {32872, 32873, 32874, 32875}},
        {32927, "NseRmp", 2, {32925, 32926, 32927}},
        {32850, "HDly", 1, {32849, 32850, 32851}},
    };
    for (const SCase& c : cases)
    {
        m_pView->OnCommand(c.nId);
        Pump();
        EXPECT_EQ(Get(c.pszField), c.nValue) << c.nId;
        EXPECT_EQ(MarkedOf(c.group), std::vector<int>{c.nId}) << c.nId;
    }
    EXPECT_TRUE(m_platform.m_astrMessages.empty());
}

TEST_F(MenuCommands, ChoosingTheMarkedValueAgainKeepsTheMark)
{
    m_pView->OnCommand(32779);
    Pump();
    m_pView->OnCommand(32779);
    Pump();
    EXPECT_EQ(Get("RSThd"), 1);
    EXPECT_EQ(MarkedOf(kRsThd), std::vector<int>{32779});

    // Through the menu bar: Qt's own flip of the mark must not stick.
    m_pMenu->Action(32779)->trigger();
    Pump();
    EXPECT_EQ(MarkedOf(kRsThd), std::vector<int>{32779});
}

TEST_F(MenuCommands, TogglesFlipTheirBitAndTheCheckFollows)
{
    for (const auto& [id, field] : std::vector<std::pair<int, const char*>>{
             {32775, "RSD"}, {32811, "NECD"}, {32825, "AuNECD"}, {32853, "HHold"}, {32867, "Mic"}, {32866, "NPFD"}})
    {
        const int before = Get(field);
        // The second round undoes the first, so both directions are tested whatever the field
        // started at, and it ends as it was found: from 0 it goes to 1 and back to 0.
        for (int round = 0; round < 2; ++round)
        {
            m_pMenu->Action(id)->trigger();
            Pump();
            const int expected = round == 0 ? 1 - before : before;
            EXPECT_EQ(Get(field), expected) << field;
            EXPECT_EQ(Marked(id), expected == 1) << field;
        }
    }
}

TEST_F(MenuCommands, TapsMarksBothSubmenus)
{
    m_pView->OnCommand(32822);
    Pump();
    EXPECT_EQ(Get("Taps"), 1);
    EXPECT_EQ(MarkedOf(kNecTaps), std::vector<int>{32822});
    EXPECT_EQ(MarkedOf(kAecTaps), std::vector<int>{32838});

    // The same field set from the other submenu: 32840 is the fourth item there, so Taps is 3 and
    // the fourth item here, 32824, takes the mark as well.
    m_pView->OnCommand(32840);
    Pump();
    EXPECT_EQ(Get("Taps"), 3);
    EXPECT_EQ(MarkedOf(kNecTaps), std::vector<int>{32824});
    EXPECT_EQ(MarkedOf(kAecTaps), std::vector<int>{32840});
}

TEST_F(MenuCommands, NumbersWithoutAnItemGetTheMessageAndChangeNothing)
{
    const std::vector<int> before = Registers();
    // Numbers in the gaps between items, such as 32776 between 32775 and 32777.
    for (int id : {32776, 32836, 32900, 32916})
    {
        m_platform.m_astrMessages.clear();
        m_pView->OnCommand(id);
        Pump();
        EXPECT_EQ(m_platform.m_astrMessages, std::vector<std::string>{"No handler for this menuitem"}) << id;
    }
    EXPECT_EQ(Registers(), before);
}

TEST_F(MenuCommands, RawThreeOfAThreeItemFieldMarksNothing)
{
    m_pView->OnCommand(32779);
    Pump();
    ASSERT_EQ(MarkedOf(kRsThd), std::vector<int>{32779});

    // A word stored whole, as a board read-back stores it.
    int word = 0;
    Processor().GetRegister(2, word, 1);
    // 0x3000 sets both bits of RSThd, giving 3, while the submenu has items for 0 to 2 only. The
    // word goes straight into the bank, so the test has to post the refresh itself.
    Processor().GetBank()->SetRegister(2, word | 0x3000, 1);
    ASSERT_EQ(Get("RSThd"), 3);
    m_pView->PostRefresh(0);
    Pump();
    EXPECT_TRUE(MarkedOf(kRsThd).empty());
}

TEST_F(MenuCommands, NoPortMarksNoPortItem)
{
    EXPECT_TRUE(MarkedOf(kPortItems).empty());

    m_pView->OnCommand(32772);
    Pump();
    // The whole list is compared, so a message left over from start-up would fail here too.
    EXPECT_EQ(m_platform.m_astrMessages,
              std::vector<std::string>{"Unable to open COM2\n\n/nonexistent/vxb-menus-test: No such device"});
    EXPECT_TRUE(MarkedOf(kPortItems).empty());
}

TEST_F(MenuCommands, SaveAfterStartUpWritesTheStartUpWords)
{
    CTempDir dir;
    const std::filesystem::path path = dir.Path() / "startup.vxs";
    m_platform.m_astrDialogPaths.push_back(path.string());
    m_pView->OnCommand(32929);
    // Read without a Pump in between: the file must be complete when OnCommand returns.
    EXPECT_EQ(ReadFile(path), kStartupSetup);
    EXPECT_TRUE(m_platform.m_astrMessages.empty());
}

TEST_F(MenuCommands, SaveWritesTheCachedWordsAndReplacesAnOldFile)
{
    CTempDir dir;
    const std::filesystem::path path = dir.Path() / "setup.vxs";
    // The old file is 4097 bytes long and a setup is 108, so old text would remain at the end if
    // the save did not truncate. The temporary stream is closed at the end of this statement,
    // before the save.
    std::ofstream(path) << std::string(4096, 'x') << "\n";

    m_pView->OnCommand(32889); // RVol 5
    m_pView->OnCommand(32826); // AECD 1
    Pump();
    m_platform.m_astrDialogPaths.push_back(path.string());
    m_pView->OnCommand(32929);
    // RVol going from 4 to 5 turns a400 into a500, and AECD sets 0x0200 in the last word, 000a to
    // 020a. The other words stay at start-up.
    EXPECT_EQ(ReadFile(path),
              "wr a500\ndelay 350\nwr 2a02\ndelay 350\nwr 0004\ndelay 350\n"
              "wr 0006\ndelay 350\nwr 0008\ndelay 350\nwr 020a\ndelay 350\n");
}

TEST_F(MenuCommands, CancelledSaveEndsSilently)
{
    CTempDir dir;
    m_pView->OnCommand(32929);
    EXPECT_TRUE(m_platform.m_astrMessages.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(MenuCommands, SaveToAFileThatCannotBeCreatedSaysSo)
{
    CTempDir dir;
    // The folder "missing" does not exist, so creating the file fails whatever the user's rights
    // are.
    m_platform.m_astrDialogPaths.push_back((dir.Path() / "missing" / "setup.vxs").string());
    m_pView->OnCommand(32929);
    EXPECT_EQ(m_platform.m_astrMessages, std::vector<std::string>{"Unable to open save file."});
}

TEST_F(MenuCommands, LoadRunsTheChosenFileAsAScript)
{
    CTempDir dir;
    const std::filesystem::path path = dir.Path() / "setup.vxs";
    m_platform.m_astrDialogPaths.push_back(path.string());
    m_pView->OnCommand(32929);

    // The save used up the first answer, so the load needs its own. The second load below finds
    // none left and is therefore a Cancel.
    m_platform.m_astrDialogPaths.push_back(path.string());
    const std::size_t sleepsBefore = m_platform.m_anSleeps.size();
    m_pView->OnCommand(32930);
    EXPECT_EQ(m_platform.m_nOpenDialogs, 1);
    // Six "delay 350" lines ran, and the run is logged beside the file.
    EXPECT_GT(m_platform.m_anSleeps.size(), sleepsBefore);
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".log"));

    // Cancel in the dialog: nothing runs.
    m_pView->OnCommand(32930);
    EXPECT_EQ(m_platform.m_nOpenDialogs, 2);
}
