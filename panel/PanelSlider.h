#pragma once

#include <QSlider>

// A horizontal slider that also says when a scroll ends: the thumb or the
// groove released, a moving key released, a wheel step done. The view writes
// the board once per scroll, at its end; the steps before only follow in the
// model.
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
};
