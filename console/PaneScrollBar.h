#pragma once

#include <QRect>
#include <QScrollBar>
#include <QSize>

// A scroll bar of the console pane that can take a run of range and value
// changes and repaint once at its end, and only when it then looks
// different. The pane refits the range and then scrolls to the end, and with
// a few hundred lines the thumb stays on the same pixels for several lines:
// repainting the bar for each line cost more than painting the line itself.
class CPaneScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit CPaneScrollBar(Qt::Orientation orientation, QWidget* pParent = nullptr);

    void HoldRepaint();
    void EndHoldRepaint();

protected:
    void sliderChange(SliderChange change) override;

private:
    // What the bar's look is worked out from, cheap to take and compare.
    struct SState
    {
        int nMinimum = 0;
        int nMaximum = 0;
        int nPageStep = 0;
        int nPosition = 0;
        QSize size;
        bool operator==(const SState&) const = default;
    };
    struct SLook
    {
        QRect thumb;
        bool bAtMinimum = false;
        bool bAtMaximum = false;
        bool operator==(const SLook&) const = default;
    };
    SState State() const;
    SLook LookOf(const SState& state) const;

    bool m_bHeld = false;
    SState m_stateHeld;
};
