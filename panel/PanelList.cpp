#include "PanelList.h"

#include <QWheelEvent>

#include <algorithm>

CPanelList::CPanelList(QWidget* pParent) : QComboBox(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CPanelList::wheelEvent(QWheelEvent* pEvent)
{
    if (!hasFocus())
    {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    const int notches = m_notches.Take(*pEvent);
    if (notches == 0 || count() == 0)
        return;
    // Away from the user goes up the list, as Qt's lists do.
    const int index = std::clamp(currentIndex() - notches, 0, count() - 1);
    if (index == currentIndex())
        return;
    setCurrentIndex(index);
    emit activated(index);
}
