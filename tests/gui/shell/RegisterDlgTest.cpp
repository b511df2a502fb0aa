/*
 * Drives the register dialog through its real widgets and checks three things against each other:
 * the check boxes, the hex word labels, and what the board is sent or sends. A click or a model
 * change reaches the labels only through a refresh that runs from the event loop, so tests open
 * the window, pump until a word appears, and only then read the boxes. The first test needs no
 * window and checks the static box table alone.
 */
#include "support/ViewFixture.h"

#include "regdialog/RegisterDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>

#include <set>
#include <string>
#include <vector>

using testsupport::PumpUntil;

namespace
{
class RegisterDlgTest : public CWiredViewFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must run first, because m_pView is used on the next line.
        CWiredViewFixture::SetUp();
        m_pDlg = m_pView->GetRegisterDlg();
    }

    // Opens the window and lets the refresh it asks for arrive.
    void OpenAndRefresh()
    {
        m_pDlg->Open();
        ASSERT_TRUE(PumpUntil([&] { return m_pDlg->WordLabel(1075)->text() != "AAAA"; }));
    }

    // Boxes checked, by label.
    std::vector<std::string> Checked() const
    {
        std::vector<std::string> checked;
        // Follows table order, so results list register 0 first and the highest bit first. The
        // window must be open, since BitBox returns null without one.
        for (const CRegisterDlg::SBitBox& box : CRegisterDlg::BitBoxes())
        {
            if (m_pDlg->BitBox(box.nId)->isChecked())
                checked.push_back(box.strLabel);
        }
        return checked;
    }

    void Click(int id)
    {
        QCheckBox* box = m_pDlg->BitBox(id);
        // Aims near the left edge, at the check mark, since a QCheckBox ignores clicks in the
        // empty space beyond its text.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    }

    // The refresh that follows a change has run once this holds.
    bool WordIs(int reg, const QString& text)
    {
        return PumpUntil([&] { return m_pDlg->WordLabel(1075 + reg)->text() == text; });
    }

    CRegisterDlg* m_pDlg = nullptr;
};

TEST(RegisterDlgTable, BoxesFollowTheBitLabelRule)
{
    const std::vector<CRegisterDlg::SBitBox>& boxes = CRegisterDlg::BitBoxes();
    ASSERT_EQ(boxes.size(), 72u);
    std::set<int> ids;
    for (const CRegisterDlg::SBitBox& box : boxes)
    {
        // Each register has twelve boxes, for bits 15 down to 4. RVol0 is bit 8 of register 0:
        // 1003 + 0 + 7 = 1010.
        EXPECT_EQ(box.nId, 1003 + 12 * box.nRegister + (15 - box.nBit)) << box.strLabel;
        ids.insert(box.nId);
    }
    // With 72 distinct ids, a lowest of 1003 and a highest of 1074, the range has no gaps, which
    // the lookup by nId - 1003 below relies on.
    EXPECT_EQ(ids.size(), 72u);
    EXPECT_EQ(*ids.begin(), 1003);
    EXPECT_EQ(*ids.rbegin(), 1074);

    struct SCase
    {
        int nId;
        const char* pszLabel;
        const char* pszField;
        int nBitInField;
    };
    const SCase cases[] = {
        {1003, "Mic", "Mic", 0},      {1005, "GB1", "GB", 1},       {1007, "RVol3", "RVol", 3},
        {1010, "RVol0", "RVol", 0},   {1014, "TSMde", "TSMde", 0},  {1015, "THDet1", "THDet", 1},
        {1042, "TDbtS2", "TDbtS", 2}, {1044, "TDbtS0", "TDbtS", 0}, {1050, "TSBias0", "TSBias", 0},
        {1063, "HwlD", "HwlD", 0},    {1074, "NSdt0", "NSdt", 0},
    };
    for (const SCase& c : cases)
    {
        const CRegisterDlg::SBitBox& box = boxes[static_cast<std::size_t>(c.nId - 1003)];
        EXPECT_EQ(box.nId, c.nId);
        EXPECT_EQ(box.strLabel, c.pszLabel);
        EXPECT_EQ(box.strField, c.pszField);
        EXPECT_EQ(box.nBitInField, c.nBitInField);
    }
}

TEST_F(RegisterDlgTest, ShowsAAAAUntilTheFirstRefreshThenTheDefaultWords)
{
    // Nothing pumps events before the first WordIs, so the placeholders are still there to be
    // checked.
    m_pDlg->Open();
    ASSERT_TRUE(m_pDlg->HasWindow());
    QDialog* window = m_pDlg->Window();
    EXPECT_EQ(window->windowTitle(), "VX2710 Register Details");
    EXPECT_EQ(QFontInfo(window->font()).family(), "Liberation Sans");
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(m_pDlg->WordLabel(1075 + r)->text(), "AAAA");
    EXPECT_TRUE(Checked().empty());
    EXPECT_EQ(m_pDlg->BitBox(1010)->text(), "RVol0");
    EXPECT_EQ(window->findChild<QCheckBox*>("1010"), m_pDlg->BitBox(1010));

    ASSERT_TRUE(WordIs(0, "a400"));
    // The last hex digit is twice the register number and has no boxes. In a400, bits 15, 13 and
    // 10 are set, which gives Mic, GB1 and RVol2.
    const char* words[] = {"a400", "2a02", "0004", "0006", "0008", "000a"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(m_pDlg->WordLabel(1075 + r)->text(), words[r]);
    EXPECT_EQ(Checked(), (std::vector<std::string>{"Mic", "GB1", "RVol2", "Taps1", "TVol3", "TVol1"}));
}

TEST_F(RegisterDlgTest, ClickingRVol0WritesTheNewWordAndRedraws)
{
    OpenAndRefresh();
    m_pty.ClearReceived();
    Click(1010);
    EXPECT_TRUE(BoardReceives("wr a500\r"));
    EXPECT_EQ(m_pView->GetProcessor().GetBitfield("RVol", 1), 5);
    ASSERT_TRUE(WordIs(0, "a500"));
    EXPECT_TRUE(m_pDlg->BitBox(1010)->isChecked());
    EXPECT_TRUE(m_pDlg->BitBox(1008)->isChecked());
}

TEST_F(RegisterDlgTest, ClickingACC0AtTwoRewritesTheSameWordAndLeavesTheClickMark)
{
    OpenAndRefresh();
    m_pView->GetProcessor().SetBitfield("ACC", 2, 0);
    // Lets the pending refresh finish first; arriving after the click, it would wipe the mark this
    // test looks for.
    ASSERT_TRUE(WordIs(0, "a440"));
    ASSERT_FALSE(m_pDlg->BitBox(1013)->isChecked());
    m_pty.ClearReceived();

    // Setting bit 0 would turn 2 into 3, but ACC stays at 2, so the word sent is again a440.
    Click(1013);
    EXPECT_TRUE(BoardReceives("wr a440\r"));
    EXPECT_EQ(m_pView->GetProcessor().GetBitfield("ACC", 1), 2);
    // No value changed, so no refresh redraws the box the click checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pDlg->BitBox(1013)->isChecked());
    EXPECT_EQ(m_pDlg->WordLabel(1075)->text(), "a440");

    m_pDlg->RefreshRegisters();
    EXPECT_FALSE(m_pDlg->BitBox(1013)->isChecked());
    EXPECT_TRUE(m_pDlg->BitBox(1012)->isChecked());
}

TEST_F(RegisterDlgTest, ClickingACC1AtOneIsClampedToTwo)
{
    OpenAndRefresh();
    m_pView->GetProcessor().SetBitfield("ACC", 1, 0);
    ASSERT_TRUE(WordIs(0, "a420"));

    Click(1012);
    // Adding bit 1 to 1 gives 3, stored as 2. The word does change here, so a refresh redraws both
    // boxes.
    ASSERT_TRUE(WordIs(0, "a440"));
    EXPECT_TRUE(m_pDlg->BitBox(1012)->isChecked());
    EXPECT_FALSE(m_pDlg->BitBox(1013)->isChecked());
}

TEST_F(RegisterDlgTest, AWordFromTheBoardShowsAtTheNextRefresh)
{
    OpenAndRefresh();
    // ACC at 3, which a write could never store.
    BoardSends("wr a460\r\n");
    // 0x60 is bits 6 and 5, the boxes 1012 and 1013.
    ASSERT_TRUE(WordIs(0, "a460"));
    EXPECT_TRUE(m_pDlg->BitBox(1012)->isChecked());
    EXPECT_TRUE(m_pDlg->BitBox(1013)->isChecked());
}

TEST_F(RegisterDlgTest, OpenOnAnOpenDialogOnlyFocusesIt)
{
    m_pDlg->Open();
    QDialog* window = m_pDlg->Window();
    m_pView->OnCommand(32931);
    m_pView->OnCommand(32933);
    EXPECT_EQ(m_pDlg->Window(), window);
    int windows = 0;
    // Counts windows by title, so a second one the dialog did not keep track of would show up too.
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (widget->windowTitle() == "VX2710 Register Details")
            ++windows;
    }
    EXPECT_EQ(windows, 1);
}

TEST_F(RegisterDlgTest, CloseDestroysTheWindowAndReopenStartsAfresh)
{
    OpenAndRefresh();
    m_pDlg->Window()->close();
    // The window goes away only once events are pumped, and the lookups return null from then on.
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->HasWindow(); }));
    EXPECT_EQ(m_pDlg->BitBox(1003), nullptr);
    EXPECT_EQ(m_pDlg->WordLabel(1075), nullptr);
    // The view's refresh skips the dialog while it has no window.
    m_pView->GetProcessor().SetBitfield("RVol", 5, 0);
    QCoreApplication::processEvents();

    m_pDlg->Open();
    // The model already holds RVol 5, but a new window shows placeholders until its own refresh,
    // which then brings a500.
    EXPECT_EQ(m_pDlg->WordLabel(1075)->text(), "AAAA");
    EXPECT_TRUE(WordIs(0, "a500"));
}

TEST_F(RegisterDlgTest, WithTheHardwareAbsentClicksChangeOnlyTheModel)
{
    OpenAndRefresh();
    m_pView->GetProcessor().RunCommand("hardware 0");
    m_pty.ClearReceived();
    Click(1003);
    // Clearing bit 15 turns a400 into 2400. Waiting for it proves the click was handled before the
    // silence on the line is checked.
    ASSERT_TRUE(WordIs(0, "2400"));
    EXPECT_FALSE(m_pDlg->BitBox(1003)->isChecked());
    EXPECT_EQ(m_pty.ReadFor(100), "");
}
}
