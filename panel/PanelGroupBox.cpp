#include "PanelGroupBox.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

namespace
{
// The etched frame's two lines.
constexpr int kFrameWidth = 2;
}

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

void CPanelGroupBox::SetCaption(const QString& caption)
{
    if (caption == title())
        return;
    // QGroupBox::setTitle asks for the whole box. The box has no child
    // widgets, so its own flag is all there is to hold while it does.
    const bool hold = updatesEnabled();
    if (hold)
        setAttribute(Qt::WA_UpdatesDisabled);
    setTitle(caption);
    if (hold)
        setAttribute(Qt::WA_UpdatesDisabled, false);
    // The caption's whole row: measuring the old and new texts costs more
    // than painting the rest of the row.
    update(QRect(0, 0, width(), fontMetrics().height()));
}

void CPanelGroupBox::paintEvent(QPaintEvent* pEvent)
{
    // The box draws nothing inside its frame, where the controls it
    // surrounds are repainted as they change.
    const int captionHeight = fontMetrics().height();
    if (rect().adjusted(kFrameWidth, captionHeight, -kFrameWidth, -kFrameWidth).contains(pEvent->rect()))
        return;
    QPainter painter(this);
    const QRect caption = CaptionRect();
    // An etched frame in the palette's shades. The styles' own group-box
    // frame keeps a caption's height clear above it whatever rectangle it
    // is given.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption.adjusted(-kFrameWidth, 0, kFrameWidth, 0))));
    qDrawShadeRect(&painter, rect().adjusted(0, caption.height() / 2, 0, 0), palette(), true, 1, 0);
    painter.restore();
    if (!title().isEmpty())
        style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
}
