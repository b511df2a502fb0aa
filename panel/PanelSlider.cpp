/*
 * Reports the end of every kind of scroll through one signal, ScrollEnded. The mouse and key
 * handlers let QSlider act first, so the position is up to date when the signal goes out.
 * m_bGroovePressed carries a groove press over to its release, while a thumb drag reports through
 * sliderReleased instead.
 */
#include "PanelSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace
{
// The keys QAbstractSlider moves by.
bool IsMovingKey(int key)
{
    switch (key)
    {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}
}

CPanelSlider::CPanelSlider(QWidget* pParent) : QSlider(Qt::Horizontal, pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    // A drag of the thumb ends with its release.
    connect(this, &QSlider::sliderReleased, this, &CPanelSlider::ScrollEnded);
}

void CPanelSlider::mousePressEvent(QMouseEvent* pEvent)
{
    QSlider::mousePressEvent(pEvent);
    // A press on the groove pages (and repeats) without taking the thumb,
    // so sliderReleased will not follow it.
    m_bGroovePressed = pEvent->button() == Qt::LeftButton && !isSliderDown();
}

void CPanelSlider::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QSlider::mouseReleaseEvent(pEvent);
    if (m_bGroovePressed && pEvent->button() == Qt::LeftButton)
    {
        m_bGroovePressed = false;
        emit ScrollEnded();
    }
}

void CPanelSlider::keyReleaseEvent(QKeyEvent* pEvent)
{
    QSlider::keyReleaseEvent(pEvent);
    // A held key can send releases between its repeats; only the real one ends the scroll.
    if (!pEvent->isAutoRepeat() && IsMovingKey(pEvent->key()))
        emit ScrollEnded();
}

void CPanelSlider::wheelEvent(QWheelEvent* pEvent)
{
    if (!hasFocus())
    {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    const int notches = m_notches.Take(*pEvent);
    const int before = sliderPosition();
    // One action per notch, so each step also emits actionTriggered.
    for (int i = 0; i < std::abs(notches); ++i)
        triggerAction(notches > 0 ? SliderSingleStepAdd : SliderSingleStepSub);
    // At the end of the range nothing moves, so nothing is reported.
    if (sliderPosition() != before)
        emit ScrollEnded();
}
