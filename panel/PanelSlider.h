#pragma once

#include "WheelNotches.h"

#include <QSlider>

// A horizontal slider that also says when a scroll ends: the thumb or the
// groove released, a moving key released, a wheel notch done. The view
// writes the board once per scroll, at its end; the steps before only follow
// in the model. The wheel moves it only while it has the keyboard focus, one
// step per notch: a wheel passing over the panel must not change the chip.
class CPanelSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CPanelSlider(QWidget* pParent = nullptr);

signals:
    void ScrollEnded();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    bool m_bGroovePressed = false;
    CWheelNotches m_notches;
};
