/*
 * Builds the menu bar from MainMenuTable and keeps its check marks equal to the state the refresh
 * last reported. The constructor adds one menu per top-level entry and AddEntries recurses into
 * submenus, storing each clickable item in a map by command number. A click first has its own
 * effect on the marks undone by RestoreMarks and then goes out as the Command signal, so a mark
 * moves only through CheckItem or CheckRadioItem. Both record the wanted state in m_setMarked,
 * which RestoreMarks reads back.
 */
#include "MainMenu.h"

#include "MenuTable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

CMainMenu::CMainMenu(QMenuBar* pMenuBar) : QObject(pMenuBar)
{
    int position = 0;
    for (const SMenuEntry& entry : MainMenuTable())
    {
        QMenu* menu = pMenuBar->addMenu(QString::fromLatin1(entry.pszText));
        AddEntries(menu, entry);
        // The count covers top-level entries from 0, so kRegsMenuPosition has to equal the index
        // of "&Regs" in the table, which is 2.
        if (position++ == kRegsMenuPosition)
            m_pRegsMenu = menu;
    }
}

void CMainMenu::AddEntries(QMenu* pMenu, const SMenuEntry& popup)
{
    // Value items of one submenu, and the Port items, show radio marks.
    // ExclusiveOptional draws them and still allows "none marked".
    QActionGroup* group = nullptr;
    int value = 0;
    for (const SMenuEntry& entry : popup.children)
    {
        // Value entries carry a null text, so theirs is built from the popup and a running value.
        // The counter advances on value items only: the separator and "&Mic" in TGain leave its
        // four values at 0 to 3.
        const QString text = QString::fromLatin1(entry.eKind == EMenuKind::Value ? ValueItemText(popup, value++).c_str()
                                                                                 : entry.pszText);
        switch (entry.eKind)
        {
        case EMenuKind::Separator:
            pMenu->addSeparator();
            break;
        case EMenuKind::Popup:
            AddEntries(pMenu->addMenu(text), entry);
            break;
        case EMenuKind::Command:
        case EMenuKind::Toggle:
        case EMenuKind::Value:
        case EMenuKind::Port:
        {
            QAction* action = pMenu->addAction(text);
            action->setData(entry.nId);
            if (entry.eKind == EMenuKind::Value || entry.eKind == EMenuKind::Port)
            {
                // The group is made at the first value or port item and shared by the rest of this
                // menu. A toggle in the same menu, such as "&Mic", stays outside it and keeps its
                // own mark.
                if (!group)
                {
                    group = new QActionGroup(pMenu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                group->addAction(action);
            }
            action->setCheckable(entry.eKind != EMenuKind::Command);
            const int id = entry.nId;
            connect(action, &QAction::triggered, this, [this, id] {
                // Qt flips the mark on a click; the marks show the model's
                // state, which only the refresh sets.
                RestoreMarks(id);
                emit Command(id);
            });
            m_mapActions[id] = action;
            break;
        }
        }
    }
}

QAction* CMainMenu::Action(int id) const
{
    const auto it = m_mapActions.find(id);
    return it == m_mapActions.end() ? nullptr : it->second;
}

void CMainMenu::CheckItem(int id, bool checked)
{
    if (checked)
        m_setMarked.insert(id);
    else
        m_setMarked.erase(id);
    if (QAction* action = Action(id))
        action->setChecked(checked);
}

void CMainMenu::CheckRadioItem(const std::vector<int>& group, int id)
{
    // Every refresh sets the groups, mostly to the marks they show: only an
    // item whose mark changes is touched, so its menu hears of nothing else.
    for (int item : group)
    {
        const bool checked = item == id;
        if (checked)
            m_setMarked.insert(item);
        else
            m_setMarked.erase(item);
        // The state is read afresh for each item because checking one makes the group uncheck the
        // previous one. That item, if it comes later in the loop, then already matches and is
        // skipped.
        if (QAction* action = Action(item); action && action->isChecked() != checked)
            action->setChecked(checked);
    }
}

void CMainMenu::RestoreMarks(int id)
{
    QAction* action = Action(id);
    if (!action || !action->isCheckable())
        return;
    // A click on a radio item may also have cleared the mark of another, so the whole group is
    // restored; a toggle has no group and is handled alone.
    const QList<QAction*> actions = action->actionGroup() ? action->actionGroup()->actions() : QList<QAction*>{action};
    for (QAction* item : actions)
        item->setChecked(false);
    for (QAction* item : actions)
    {
        if (m_setMarked.contains(item->data().toInt()))
            item->setChecked(true);
    }
}

QMenu* CMainMenu::RegsMenu(const std::vector<int>& path) const
{
    QMenu* menu = m_pRegsMenu;
    for (int position : path)
    {
        if (!menu)
            return nullptr;
        const QList<QAction*> actions = menu->actions();
        if (position < 0 || position >= actions.size())
            return nullptr;
        // Positions count separators too, since they are actions as well. An item without a
        // submenu gives null, which ends the walk or is returned.
        menu = actions[position]->menu();
    }
    return menu;
}
