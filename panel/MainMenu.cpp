#include "MainMenu.h"

#include "MenuTable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

CMainMenu::CMainMenu(QMenuBar* pMenuBar)
    : QObject(pMenuBar)
{
    int position = 0;
    for (const SMenuEntry& entry : MainMenuTable())
    {
        QMenu* pMenu = pMenuBar->addMenu(QString::fromLatin1(entry.pszText));
        AddEntries(pMenu, entry);
        if (position++ == kRegsMenuPosition)
            m_pRegsMenu = pMenu;
    }
}

void CMainMenu::AddEntries(QMenu* pMenu, const SMenuEntry& popup)
{
    // Value items of one submenu, and the Port items, show radio marks.
    // ExclusiveOptional draws them and still allows "none marked".
    QActionGroup* pGroup = nullptr;
    int value = 0;
    for (const SMenuEntry& entry : popup.children)
    {
        const QString text = QString::fromLatin1(
            entry.eKind == EMenuKind::Value ? ValueItemText(popup, value++).c_str() : entry.pszText);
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
            QAction* pAction = pMenu->addAction(text);
            pAction->setData(entry.nId);
            if (entry.eKind == EMenuKind::Value || entry.eKind == EMenuKind::Port)
            {
                if (!pGroup)
                {
                    pGroup = new QActionGroup(pMenu);
                    pGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                pGroup->addAction(pAction);
            }
            pAction->setCheckable(entry.eKind != EMenuKind::Command);
            const int id = entry.nId;
            connect(pAction, &QAction::triggered, this, [this, id] {
                // Qt flips the mark on a click; the marks show the model's
                // state, which only the refresh sets.
                RestoreMarks(id);
                emit Command(id);
            });
            m_mapActions[id] = pAction;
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
    if (QAction* pAction = Action(id))
        pAction->setChecked(checked);
}

void CMainMenu::CheckRadioItem(const std::vector<int>& group, int id)
{
    for (int item : group)
    {
        m_setMarked.erase(item);
        if (QAction* pAction = Action(item))
            pAction->setChecked(false);
    }
    for (int item : group)
    {
        if (item != id)
            continue;
        m_setMarked.insert(item);
        if (QAction* pAction = Action(item))
            pAction->setChecked(true);
    }
}

void CMainMenu::RestoreMarks(int id)
{
    QAction* pAction = Action(id);
    if (!pAction || !pAction->isCheckable())
        return;
    const QList<QAction*> actions =
        pAction->actionGroup() ? pAction->actionGroup()->actions() : QList<QAction*>{pAction};
    for (QAction* pItem : actions)
        pItem->setChecked(false);
    for (QAction* pItem : actions)
    {
        if (m_setMarked.contains(pItem->data().toInt()))
            pItem->setChecked(true);
    }
}

QMenu* CMainMenu::RegsMenu(const std::vector<int>& path) const
{
    QMenu* pMenu = m_pRegsMenu;
    for (int position : path)
    {
        if (!pMenu)
            return nullptr;
        const QList<QAction*> actions = pMenu->actions();
        if (position < 0 || position >= actions.size())
            return nullptr;
        pMenu = actions[position]->menu();
    }
    return pMenu;
}
