#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QPoint;
class QWidget;

// Tool tips built when they are about to show, for whatever lies at the
// point: each tool tip event of the watched widget, also those its children
// pass up for want of a tip of their own, asks the callback. So a tip shows
// the state of that moment and costs nothing until it shows.
class CToolTipFilter : public QObject
{
public:
    // A tip and the rectangle, in the watched widget's coordinates, it holds
    // for while the mouse stays inside; no text, no tip.
    struct STip
    {
        QString strText;
        QRect rect;
    };
    using TipAt = std::function<STip(const QPoint& pos)>;

    // Owned by the watched widget.
    CToolTipFilter(QWidget* pWatched, TipAt tipAt);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    QWidget* m_pWatched;
    TipAt m_tipAt;
};
