#include "AppIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace
{
QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const QPalette palette = QApplication::palette();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

    const QColor ink = palette.color(QPalette::HighlightedText);
    painter.setBrush(ink);
    QPainterPath speaker;
    speaker.moveTo(6, 12);
    speaker.lineTo(11, 12);
    speaker.lineTo(17, 6);
    speaker.lineTo(17, 26);
    speaker.lineTo(11, 20);
    speaker.lineTo(6, 20);
    speaker.closeSubpath();
    painter.drawPath(speaker);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(14, 10, 8, 12), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(13, 6, 13, 20), -50 * 16, 100 * 16);
    return pixmap;
}
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
