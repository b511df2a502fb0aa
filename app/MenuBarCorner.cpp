/*
 * Holds a row of widgets at the right end of a menu bar and keeps it from claiming width that the
 * menus need. The size hint is capped by the bar's width less MenusWidth, and the event filter has
 * it asked for again when the bar's size, font or actions change. ShowOnly gives the row to one
 * widget for a while and ShowAll undoes it, with m_apHidden carrying the list between them.
 */
#include "MenuBarCorner.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

CMenuBarCorner::CMenuBarCorner(QMenuBar* pMenuBar)
    : QWidget(pMenuBar), m_pMenuBar(pMenuBar), m_pLayout(new QHBoxLayout(this)), m_pMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("menuBarCorner"));
    m_pLayout->setContentsMargins(0, 0, 4, 0);
    m_pLayout->setSpacing(6);
    pMenuBar->setCornerWidget(this, Qt::TopRightCorner);
    // The room beside the menus changes with the bar's width and font.
    pMenuBar->installEventFilter(this);
}

void CMenuBarCorner::AddWidget(QWidget* pWidget)
{
    // Each new widget goes in front of the earlier ones, so the first one added stays last in the
    // row.
    m_pLayout->insertWidget(0, pWidget);
}

QMenu* CMenuBarCorner::Menu() const
{
    return m_pMenu;
}

QSize CMenuBarCorner::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    const int room = m_pMenuBar->width() - MenusWidth();
    // The minimum wins over the room: with a hint of 300 and a minimum of 80, a room of 200 gives
    // 200, but a room of 50 gives 80.
    size.setWidth(std::max(std::min(size.width(), room), minimumSizeHint().width()));
    return size;
}

QSize CMenuBarCorner::minimumSizeHint() const
{
    // Each widget at its smallest, so the bar can always place the corner.
    return m_pLayout->minimumSize();
}

bool CMenuBarCorner::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pMenuBar && (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::FontChange ||
                                   pEvent->type() == QEvent::ActionAdded || pEvent->type() == QEvent::ActionChanged ||
                                   pEvent->type() == QEvent::ActionRemoved))
        updateGeometry();
    return QWidget::eventFilter(pWatched, pEvent);
}

int CMenuBarCorner::MenusWidth() const
{
    const QStyle* style = m_pMenuBar->style();
    const QFontMetrics metrics = m_pMenuBar->fontMetrics();
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, m_pMenuBar);
    int width = 2 * style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_pMenuBar) +
                2 * style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_pMenuBar) + spacing;
    for (const QAction* action : m_pMenuBar->actions())
    {
        if (!action->isVisible())
            continue;
        QStyleOptionMenuItem option;
        option.initFrom(m_pMenuBar);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.text = action->text();
        // Measured as drawn, so the ampersand that marks a mnemonic in "&File" adds no width.
        const QSize text = metrics.size(Qt::TextShowMnemonic, action->text());
        width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, m_pMenuBar).width() + spacing;
    }
    // The bar also keeps a gap between the last menu and the corner.
    return width + spacing + metrics.averageCharWidth();
}

void CMenuBarCorner::ShowOnly(QWidget* pWidget)
{
    for (int i = 0; i < m_pLayout->count(); ++i)
    {
        QWidget* pOther = m_pLayout->itemAt(i)->widget();
        // Only widgets showing now are noted, so ShowAll does not bring up one that was already
        // hidden for another reason. isVisibleTo also holds while the corner or its window is not
        // yet shown.
        if (pOther && pOther != pWidget && pOther->isVisibleTo(this))
        {
            pOther->hide();
            m_apHidden.emplace_back(pOther);
        }
    }
    pWidget->show();
    LayOutNow();
}

void CMenuBarCorner::ShowAll()
{
    for (const QPointer<QWidget>& pWidget : m_apHidden)
    {
        // The pointer is null if the widget was deleted while hidden.
        if (pWidget)
            pWidget->show();
    }
    m_apHidden.clear();
    LayOutNow();
}

int CMenuBarCorner::Room() const
{
    const QMargins margins = m_pLayout->contentsMargins();
    // Negative when the menus alone are wider than the bar, so callers must allow for that.
    return m_pMenuBar->width() - MenusWidth() - margins.left() - margins.right();
}

void CMenuBarCorner::LayOutNow()
{
    m_pLayout->invalidate();
    m_pLayout->activate();
    // The menu bar sizes its corner widget when it is resized.
    QResizeEvent resize(m_pMenuBar->size(), m_pMenuBar->size());
    // Sent rather than posted, so the bar has handled it when this returns, even if the event loop
    // is not running.
    QCoreApplication::sendEvent(m_pMenuBar, &resize);
}
