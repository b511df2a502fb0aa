#pragma once

#include <QWidget>

class QHBoxLayout;
class QMenu;
class QMenuBar;

// The right corner of the menu bar, the one place of the main window that
// the menus leave free: a row of small widgets (the connection indicator at
// the right end) and one menu of our own, which the indicator opens.
//
// To add something: AddWidget puts a widget to the left of those already
// there; Menu() takes actions and submenus like any QMenu.
class CMenuBarCorner : public QWidget
{
    Q_OBJECT
public:
    // Installs itself as the menu bar's top-right corner widget.
    explicit CMenuBarCorner(QMenuBar* pMenuBar);

    void AddWidget(QWidget* pWidget);
    QMenu* Menu() const;

private:
    QHBoxLayout* m_pLayout;
    QMenu* m_pMenu;
};
