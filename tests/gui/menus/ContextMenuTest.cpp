/*
 * Checks which menu a right click at a given point of the view brings up. Points are taken from
 * control geometry, mapped to global coordinates and passed to ContextMenuAt, whose result is
 * compared by pointer with the submenu that RegsMenu finds for a path. A point inside a block
 * leads to that block's submenu, a point on the background to the whole Regs menu. The last test
 * sends a real event instead and looks at the popup itself.
 */
#include "support/ViewFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

using testsupport::Pump;
using testsupport::PumpUntil;

namespace
{
using ContextMenu = CMenuViewFixture;

// geometry() is in the parent's coordinates, so mapping the result with the view's mapToGlobal is
// right only for direct children of the view.
QPoint CentreOf(const QWidget* pControl)
{
    return pControl->geometry().center();
}
}

TEST_F(ContextMenu, EachBlockPopsUpItsOwnSubmenu)
{
    struct SCase
    {
        int nGroupBox;
        // Entry indexes from the Regs menu down: {6, 1} is its seventh entry, then the second
        // entry in there.
        std::vector<int> path;
        const char* pszTitle;
    };
    const SCase cases[] = {
        {1114, {0}, "&RX Suppression"}, {1115, {1}, "&TX Suppression"}, {1120, {2}, "&Network EC"},
        {1121, {3}, "&Acoustic EC"},    {1132, {4}, "&Half-Duplex"},    {1133, {5}, "&Controls"},
        {1116, {6, 0}, "R&Gain"},       {1117, {6, 1}, "TGa&in"},       {1119, {6, 2}, "&ASdt"},
        {1118, {6, 3}, "&NSdt"},        {1113, {6, 4}, "&RVol"},        {1112, {6, 5}, "&TVol"},
    };
    for (const SCase& c : cases)
    {
        const QWidget* groupBox = m_pView->Control(c.nGroupBox);
        ASSERT_NE(groupBox, nullptr) << c.nGroupBox;
        const QRect box = groupBox->geometry();
        // Anywhere in the outer rectangle, corners included.
        for (const QPoint& point : {box.center(), box.topLeft(), box.bottomRight()})
        {
            QMenu* popup = m_pView->ContextMenuAt(m_pView->mapToGlobal(point));
            ASSERT_NE(popup, nullptr) << c.nGroupBox;
            // The menu bar's own submenu, so the same marks.
            EXPECT_EQ(popup, m_pMenu->RegsMenu(c.path)) << c.nGroupBox;
            EXPECT_EQ(popup->title().toStdString(), c.pszTitle) << c.nGroupBox;
        }
        // One pixel up and left of the box counts as background, as long as no neighbouring box
        // reaches that pixel.
        EXPECT_EQ(m_pView->ContextMenuAt(m_pView->mapToGlobal(box.topLeft() - QPoint(1, 1))), m_pMenu->RegsMenu())
            << c.nGroupBox << " outside its corner";
    }
}

TEST_F(ContextMenu, ControlInsideABlockCountsForTheBlock)
{
    m_pView->OnCommand(32848); // HDD = 1
    Pump();
    QMenu* popup = m_pView->ContextMenuAt(m_pView->mapToGlobal(CentreOf(m_pView->Control(1084))));
    ASSERT_EQ(popup, m_pMenu->RegsMenu({4}));
    EXPECT_EQ(popup->actions().front()->text(), "HD&D");
    EXPECT_TRUE(popup->actions().front()->isChecked());

    // The lists and sliders sit inside their boxes.
    EXPECT_EQ(m_pView->ContextMenuAt(m_pView->mapToGlobal(CentreOf(m_pView->Control(106)))), m_pMenu->RegsMenu({6, 1}));
    EXPECT_EQ(m_pView->ContextMenuAt(m_pView->mapToGlobal(CentreOf(m_pView->Control(1138)))),
              m_pMenu->RegsMenu({6, 4}));
}

TEST_F(ContextMenu, BackgroundPopsUpTheWholeRegsMenu)
{
    for (const QPoint& point :
         {CentreOf(m_pView->Control(1131)), QPoint(2, 2), QPoint(m_pView->width() - 2, m_pView->height() - 2)})
        EXPECT_EQ(m_pView->ContextMenuAt(m_pView->mapToGlobal(point)), m_pMenu->RegsMenu())
            << point.x() << "," << point.y();
}

TEST_F(ContextMenu, RightClickShowsThePopupAtTheMouse)
{
    const QPoint local = CentreOf(m_pView->Control(1117));
    const QPoint global = m_pView->mapToGlobal(local);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, global);
    QApplication::sendEvent(m_pView.get(), &event);

    QMenu* tGain = m_pMenu->RegsMenu({6, 1});
    // The handler has to return with the menu still open: a blocking exec would hold sendEvent
    // until the menu closed.
    ASSERT_TRUE(PumpUntil([&] { return tGain->isVisible(); }));
    // Holds while the menu fits on the screen at that point, since Qt moves a popup that would run
    // over the edge.
    EXPECT_EQ(tGain->geometry().topLeft(), global);
    EXPECT_EQ(tGain->actions().back()->text(), "&Mic");
    tGain->hide();
}
