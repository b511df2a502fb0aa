/*
 * Tests each paint's bounding rectangle against contentsRect before QFrame draws its border.
 */
#include "PanelFrame.h"

#include <QPaintEvent>

CPanelFrame::CPanelFrame(QWidget* pParent) : QFrame(pParent)
{
}

void CPanelFrame::paintEvent(QPaintEvent* pEvent)
{
    if (contentsRect().contains(pEvent->rect()))
        return;
    QFrame::paintEvent(pEvent);
}
