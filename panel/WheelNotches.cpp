#include "WheelNotches.h"

#include <QWheelEvent>

#include <cstdlib>

namespace
{
constexpr int kNotch = 120;
}

int CWheelNotches::Take(const QWheelEvent& event)
{
    const QPoint delta = event.angleDelta();
    const int angle = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // A turn back the other way starts a new notch.
    if ((angle > 0 && m_nAngle < 0) || (angle < 0 && m_nAngle > 0))
        m_nAngle = 0;
    m_nAngle += angle;
    const int notches = m_nAngle / kNotch;
    m_nAngle -= notches * kNotch;
    return notches;
}
