#include "MenuBarCorner.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>

CMenuBarCorner::CMenuBarCorner(QMenuBar* pMenuBar)
    : QWidget(pMenuBar), m_pLayout(new QHBoxLayout(this)), m_pMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("menuBarCorner"));
    m_pLayout->setContentsMargins(0, 0, 4, 0);
    m_pLayout->setSpacing(6);
    pMenuBar->setCornerWidget(this, Qt::TopRightCorner);
}

void CMenuBarCorner::AddWidget(QWidget* pWidget)
{
    m_pLayout->insertWidget(0, pWidget);
}

QMenu* CMenuBarCorner::Menu() const
{
    return m_pMenu;
}
