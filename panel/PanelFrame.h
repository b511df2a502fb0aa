#pragma once

#include <QFrame>

// The panel's plain frame round the register words. It draws nothing for a
// paint inside its border: the words on it repaint as they change, and
// Qt's frame would work out its border for each of them.
class CPanelFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CPanelFrame(QWidget* pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
