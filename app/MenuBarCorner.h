#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QMenu;
class QMenuBar;

// The right corner of the menu bar, the one place of the main window that
// the menus leave free: a row of small widgets (the connection indicator at
// the right end) and one menu of our own, which the indicator opens.
//
// To add something: AddWidget puts a widget to the left of those already
// there; Menu() takes actions and submenus like any QMenu.
//
// The corner never takes room from the menus: it asks for no more than the
// menu bar leaves beside them, and its widgets shrink (the indicator elides
// its words) rather than push a menu into the bar's overflow button.
class CMenuBarCorner : public QWidget
{
    Q_OBJECT
public:
    // Installs itself as the menu bar's top-right corner widget.
    explicit CMenuBarCorner(QMenuBar* pMenuBar);

    void AddWidget(QWidget* pWidget);
    QMenu* Menu() const;
    // For a while, the corner shows only pWidget, one of its own (during a
    // script run, when nothing else in the corner can change or be used);
    // ShowAll brings the others back. Both lay the corner out at once: the
    // event loop may be busy, and the menu bar would otherwise make room
    // only from there.
    void ShowOnly(QWidget* pWidget);
    void ShowAll();
    // The width the menus leave to the corner.
    int Room() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // The width the menu bar's own menus need, as the bar lays them out.
    int MenusWidth() const;
    void LayOutNow();

    QMenuBar* m_pMenuBar;
    QHBoxLayout* m_pLayout;
    QMenu* m_pMenu;
    std::vector<QPointer<QWidget>> m_apHidden;
};
