// The tool-window layer both dialogs share, used without the view: any
// widget as parent, commands handed on through a callback, and one rule for
// dialog units.

#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/Pump.h"

#include "console/DebuggerDlg.h"
#include "console/DialogUnits.h"
#include "engine/CommandProcessor.h"
#include "regdialog/RegisterDlg.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
class ToolWindowTest : public ::testing::Test
{
protected:
    // The body runs after all the members below are constructed, so the port setting is there for
    // what the tests do, not for those constructors.
    ToolWindowTest() { m_platform.m_mapSettings["Comm/Port"] = 1; }

    CScopedEnv m_env{"VXB2710_COM1", "/nonexistent/vxb-tool-window-test"};
    CFakePlatform m_platform;
    CFakeNotifyWindow m_notify;
    CCommandProcessor m_processor{&m_notify, &m_platform};
    QWidget m_parent;
    std::vector<int> m_anCommands;
    // Members are built in declaration order and destroyed in reverse, so the processor, the
    // parent and the command list must stay declared above the dialogs that hold pointers or a
    // callback to them.
    CDebuggerDlg m_console{&m_processor, &m_parent, [this](int id) { m_anCommands.push_back(id); }};
    CRegisterDlg m_registers{&m_processor, &m_parent};
};
}

TEST_F(ToolWindowTest, BothDialogsCreateOrFocusOneWindowThatEscapeCloses)
{
    struct SDialog
    {
        const char* pszName;
        std::function<void()> open;
        // Looked up through a function each time, because the window pointer changes when the
        // dialog is closed and opened again.
        std::function<QDialog*()> window;
    };
    const SDialog dialogs[] = {
        {"console", [this] { m_console.Open(); }, [this] { return m_console.Window(); }},
        {"register details", [this] { m_registers.Open(); }, [this] { return m_registers.Window(); }},
    };
    for (const SDialog& dialog : dialogs)
    {
        SCOPED_TRACE(dialog.pszName);
        dialog.open();
        QDialog* window = dialog.window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), &m_parent);
        EXPECT_TRUE(window->isVisible());
        dialog.open();
        EXPECT_EQ(dialog.window(), window);

        QTest::keyClick(window, Qt::Key_Escape);
        // The close may finish only once events are processed, so the test pumps until the dialog
        // itself reports no window and never touches the old pointer again.
        EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.window() == nullptr; }));
        dialog.open();
        EXPECT_NE(dialog.window(), nullptr);
    }
}

TEST_F(ToolWindowTest, ConsoleHandsF2OnToItsCallbackPosted)
{
    m_console.Open();
    QDialog* window = m_console.Window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(m_console.InputEdit(), Qt::Key_F2);
    // Nothing may arrive during the key press itself; the command comes only once events are
    // pumped.
    EXPECT_TRUE(m_anCommands.empty());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !m_anCommands.empty(); }));
    EXPECT_EQ(m_anCommands, std::vector<int>{32933});
}

TEST(DialogUnits, EdgesAreRoundedOnTheirOwnSoNeighboursMeet)
{
    const CDialogUnits units(CDialogUnits::SansSerif8());
    // Rectangles side by side and one below the other, in dialog units.
    struct SCase
    {
        int x, y, w, h;
    };
    // The first two rectangles share an edge: 70 + 30 = 100, where the second starts.
    const SCase cases[] = {{70, 95, 30, 10}, {100, 95, 30, 10}, {7, 7, 319, 14}, {7, 24, 319, 164}, {1, 1, 1, 1}};
    for (const SCase& c : cases)
    {
        const QRect rect = units.Rect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(rect.topLeft(), QPoint(units.X(c.x), units.Y(c.y))) << c.x << "," << c.y;
        // QRect::right() is left + width - 1, so adding 1 gives the edge where a neighbour starts.
        // Rounding widths instead of edges could break this: at 1.5 pixels per unit, edges 1 and 2
        // round to 2 and 3, but a width of 1 alone rounds to 2.
        EXPECT_EQ(rect.right() + 1, units.X(c.x + c.w)) << c.x;
        EXPECT_EQ(rect.bottom() + 1, units.Y(c.y + c.h)) << c.y;
        EXPECT_EQ(units.Rect(c.x + c.w, c.y, 5, 5).left(), rect.right() + 1);
    }
}
