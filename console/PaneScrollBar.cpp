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
    m_stateHeld = State();
}

void CPaneScrollBar::EndHoldRepaint()
{
    if (!m_bHeld)
        return;
    m_bHeld = false;
    // Most shows leave the range and the value as they were, and the style
    // is asked for the thumb only when they changed.
    const SState state = State();
    if (state != m_stateHeld && LookOf(state) != LookOf(m_stateHeld))
        update();
}

void CPaneScrollBar::sliderChange(SliderChange change)
{
    if (m_bHeld && (change == SliderRangeChange || change == SliderValueChange))
        return;
    QScrollBar::sliderChange(change);
}

CPaneScrollBar::SState CPaneScrollBar::State() const
{
    return {minimum(), maximum(), pageStep(), sliderPosition(), size()};
}

CPaneScrollBar::SLook CPaneScrollBar::LookOf(const SState& state) const
{
    // The arrows grey out at either end; otherwise only the thumb's place
    // shows the range and the value. The rest of the look (style, palette,
    // hover) cannot change within a hold.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), state.size);
    option.minimum = state.nMinimum;
    option.maximum = state.nMaximum;
    option.pageStep = state.nPageStep;
    option.sliderPosition = state.nPosition;
    option.sliderValue = state.nPosition;
    SLook look;
    look.thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.bAtMinimum = state.nPosition == state.nMinimum;
    look.bAtMaximum = state.nPosition == state.nMaximum;
    return look;
}
