#include "HistoryEdit.h"

#include <QKeyEvent>

CHistoryEdit::CHistoryEdit(QWidget* pParent) : QLineEdit(pParent)
{
}

void CHistoryEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // Like the arrow keys' virtual-key codes, whatever the modifiers.
    const int key = pEvent->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
    {
        emit HistoryKey(key);
        pEvent->accept();
        return;
    }
    QLineEdit::keyPressEvent(pEvent);
}
