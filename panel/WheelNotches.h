#pragma once

class QWheelEvent;

// Counts whole notches of a mouse wheel. Qt reports the turn in eighths of
// a degree, 120 to a notch; high-resolution wheels and touchpads send a
// notch in parts, which add up here.
class CWheelNotches
{
public:
    // Notches completed by this event: positive away from the user (up or
    // left), negative towards.
    int Take(const QWheelEvent& event);

private:
    int m_nAngle = 0;
};
