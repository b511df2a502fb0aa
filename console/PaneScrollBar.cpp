#include "PaneScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

CPaneScrollBar::CPaneScrollBar(Qt::Orientation orientation, QWidget* pParent) : QScrollBar(orientation, pParent)
{
}

void CPaneScrollBar::HoldRepaint()
{
    if (m_bHeld)
        return;
    m_bHeld = true;
    m_lookHeld = Look();
}

void CPaneScrollBar::EndHoldRepaint()
{
    if (!m_bHeld)
        return;
    m_bHeld = false;
    if (Look() != m_lookHeld)
        update();
}

void CPaneScrollBar::sliderChange(SliderChange change)
{
    if (m_bHeld && (change == SliderRangeChange || change == SliderValueChange))
        return;
    QScrollBar::sliderChange(change);
}

CPaneScrollBar::SLook CPaneScrollBar::Look() const
{
    // The arrows grey out at either end; otherwise only the thumb's place
    // shows the range and the value.
    QStyleOptionSlider option;
    initStyleOption(&option);
    SLook look;
    look.thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.bAtMinimum = value() == minimum();
    look.bAtMaximum = value() == maximum();
    return look;
}
