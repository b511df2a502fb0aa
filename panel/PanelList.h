#pragma once

#include "WheelNotches.h"

#include <QComboBox>

// A drop-down list of the panel. The wheel changes it only while it has the
// keyboard focus, one item per notch: a wheel passing over the panel must not
// change the chip.
class CPanelList : public QComboBox
{
    Q_OBJECT
public:
    explicit CPanelList(QWidget* pParent = nullptr);

protected:
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    CWheelNotches m_notches;
};
