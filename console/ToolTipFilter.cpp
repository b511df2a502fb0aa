/*
 * Answers the watched widget's tool tip events with text that a callback supplies at that moment.
 */
#include "ToolTipFilter.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

CToolTipFilter::CToolTipFilter(QWidget* pWatched, TipAt tipAt)
    : QObject(pWatched), m_pWatched(pWatched), m_tipAt(std::move(tipAt))
{
    pWatched->installEventFilter(this);
}

bool CToolTipFilter::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject != m_pWatched || pEvent->type() != QEvent::ToolTip)
        return QObject::eventFilter(pObject, pEvent);
    const auto* help = static_cast<QHelpEvent*>(pEvent);
    const STip tip = m_tipAt(help->pos());
    if (tip.strText.isEmpty())
    {
        // With no text, a tip still on display is hidden, and false lets the event go on to the
        // widget.
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(help->globalPos(), tip.strText, m_pWatched, tip.rect);
    return true;
}
