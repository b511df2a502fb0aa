#include "PanelGroupBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

CPanelGroupBox::CPanelGroupBox(const QString& title, QWidget* pParent) : QGroupBox(title, pParent)
{
}

QRect CPanelGroupBox::CaptionRect() const
{
    const QFontMetrics metrics(font());
    // One character in from the left, as dialog group boxes place it.
    const int margin = metrics.averageCharWidth();
    QString text = title();
    text.remove(QLatin1Char('&'));
    const int width = std::min(metrics.horizontalAdvance(text) + 2, std::max(0, this->width() - 2 * margin));
    return QRect(margin, 0, width, metrics.height());
}

void CPanelGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect caption = CaptionRect();
    // An etched frame in the palette's shades. The styles' own group-box
    // frame keeps a caption's height clear above it whatever rectangle it
    // is given.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption.adjusted(-2, 0, 2, 0))));
    qDrawShadeRect(&painter, rect().adjusted(0, caption.height() / 2, 0, 0), palette(), true, 1, 0);
    painter.restore();
    if (!title().isEmpty())
        style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
}
