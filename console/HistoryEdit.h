#pragma once

#include <QLineEdit>

// The console's entry field: the Up and Down keys are handed to the console
// as a queued history request; every other key is the line edit's own.
class CHistoryEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CHistoryEdit(QWidget* pParent = nullptr);

signals:
    // Qt::Key_Up or Qt::Key_Down; connect it queued, like a posted message.
    void HistoryKey(int key);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};
