#pragma once

#include <QObject>

#include <map>
#include <set>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
struct SMenuEntry;

// The menu bar built from its table: File, Port, Regs, View and Help.
// Every item is a QAction whose data() is its command number; triggering one
// emits Command(id).
class CMainMenu : public QObject
{
    Q_OBJECT
public:
    explicit CMainMenu(QMenuBar* pMenuBar);

    QAction* Action(int id) const;
    // Check mark of a toggle item.
    void CheckItem(int id, bool checked);
    // Radio mark on item id of a group, none when id is not in the group.
    void CheckRadioItem(const std::vector<int>& group, int id);
    // The "&Regs" menu and its submenus by position path, e.g. {6, 4} for
    // Regs > Gain/Volume > RVol; {} is the Regs menu itself.
    QMenu* RegsMenu(const std::vector<int>& path = {}) const;

signals:
    void Command(int id);

private:
    void AddEntries(QMenu* pMenu, const SMenuEntry& popup);
    void RestoreMarks(int id);

    QMenu* m_pRegsMenu = nullptr;
    std::map<int, QAction*> m_mapActions;
    // The marks the refresh set, by command number.
    std::set<int> m_setMarked;
};
