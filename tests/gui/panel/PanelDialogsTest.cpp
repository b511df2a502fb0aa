// Clicks on the panel that open the console and the register-details
// dialog, the commands that do the same, and console lines on their way.

#include "support/ViewFixture.h"

#include "console/DebuggerDlg.h"
#include "regdialog/RegisterDlg.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWindow>

using namespace testsupport;

// The two state checks ask whether a dialog has a window object, not whether it is visible, so the
// tests pump events after a close before they check again.
class PanelDialogs : public CViewFixture
{
protected:
    bool ConsoleOpen() const { return m_pView->GetDebuggerDlg()->HasWindow(); }
    bool RegistersOpen() const { return m_pView->GetRegisterDlg()->HasWindow(); }

    // A click as the window system delivers it: the widget under the point
    // takes it, unless it lets mouse events through.
    void ClickView(const QPoint& point, Qt::KeyboardModifiers modifiers = {})
    {
        // The click goes to the native window instead of a chosen widget, so Qt's own hit test
        // finds the receiver.
        QWindow* window = m_pView->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, modifiers, point);
        Pump();
    }
    // geometry() is relative to the parent, so the point suits ClickView only for a control that
    // is a direct child of the view.
    QPoint CentreOf(int id) const { return m_pView->Control(id)->geometry().center(); }

    std::string ConsoleText() const { return m_pView->GetDebuggerDlg()->OutputEdit()->toPlainText().toStdString(); }
};

TEST_F(PanelDialogs, ClicksOpenTheDialogsTheyAimAt)
{
    struct SCase
    {
        const char* pszWhere;
        QPoint point;
        Qt::KeyboardModifiers modifiers;
        bool bConsole;
        bool bRegisters;
    };
    const QPoint background(5, 5);
    const QPoint frameEdge = m_pView->Control(1131)->geometry().topLeft() + QPoint(2, 2);
    const SCase cases[] = {
        {"plain click on the background", background, {}, false, false},
        {"plain click on a label outside the frame", CentreOf(1106), {}, false, false},
        {"Ctrl+click on the background", background, Qt::ControlModifier, true, false},
        {"Ctrl+click on a label inside a group box", CentreOf(1132), Qt::ControlModifier, true, false},
        {"plain click on a register word label", CentreOf(1122), {}, false, true},
        {"plain click inside the frame", frameEdge, {}, false, true},
        {"Ctrl+click inside the frame", CentreOf(1128), Qt::ControlModifier, true, true},
    };
    for (const SCase& c : cases)
    {
        // Each case gets its own set-up, so a dialog opened by one case cannot count for the next.
        // gtest calls both methods around the test body as well, so the fixture has to bear the
        // extra calls. The points were worked out before the loop and stay usable because they are
        // plain coordinates, not widgets.
        SetUp();
        ClickView(c.point, c.modifiers);
        EXPECT_EQ(ConsoleOpen(), c.bConsole) << c.pszWhere;
        EXPECT_EQ(RegistersOpen(), c.bRegisters) << c.pszWhere;
        TearDown();
    }
}

TEST_F(PanelDialogs, OperableControlsKeepTheirClicks)
{
    // Ctrl+click on a box is the box's click, not the view's.
    ClickView(CentreOf(1086), Qt::ControlModifier);
    EXPECT_FALSE(ConsoleOpen());
    // Box 1086 starts checked with RSD at 0; the click unchecks it, which sets the field to 1.
    EXPECT_EQ(Get("RSD"), 1);
}

TEST_F(PanelDialogs, CommandsOpenTheDialogs)
{
    m_pView->OnCommand(32932);
    EXPECT_TRUE(ConsoleOpen());
    m_pView->OnCommand(32931);
    EXPECT_TRUE(RegistersOpen());
    // The dialog has to be gone before the next command, or finding it open would prove nothing
    // about 32933.
    m_pView->GetRegisterDlg()->Window()->close();
    Pump();
    ASSERT_FALSE(RegistersOpen());
    m_pView->OnCommand(32933);
    EXPECT_TRUE(RegistersOpen());
    // Again: the open one is kept.
    QDialog* window = m_pView->GetRegisterDlg()->Window();
    m_pView->OnCommand(32933);
    EXPECT_EQ(m_pView->GetRegisterDlg()->Window(), window);
}

TEST_F(PanelDialogs, RefreshReachesTheOpenRegisterDialog)
{
    m_pView->OpenRegisterDialog();
    ASSERT_TRUE(RegistersOpen());
    m_pView->GetProcessor().SetBitfield("AECD", 1, 0);
    Pump();
    ASSERT_NE(m_pView->GetRegisterDlg()->WordLabel(1080), nullptr);
    // Register 5 starts as 000a and AECD is its bit 9, so the word becomes 000a + 0200 = 020a. Id
    // 1080 is the dialog's own here; the panel uses the same number for one of its boxes.
    EXPECT_EQ(m_pView->GetRegisterDlg()->WordLabel(1080)->text().toStdString(), "020a");
}

TEST_F(PanelDialogs, ConsoleLinesShowOnlyWhileItsWindowExists)
{
    m_pView->SendPrint("before the console", 1);
    m_pView->OpenConsole();
    ASSERT_TRUE(ConsoleOpen());
    m_pView->SendPrint("while it is open", 1);
    // This check shows that a printed line does reach the output, which gives the two searches for
    // missing lines their meaning.
    EXPECT_NE(ConsoleText().find("while it is open"), std::string::npos);
    EXPECT_EQ(ConsoleText().find("before the console"), std::string::npos);

    m_pView->GetDebuggerDlg()->Window()->close();
    Pump();
    ASSERT_FALSE(ConsoleOpen());
    m_pView->SendPrint("while it is closed", 1);
    m_pView->OpenConsole();
    EXPECT_EQ(ConsoleText().find("while it is closed"), std::string::npos);
}
