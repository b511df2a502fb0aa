#include "DifferenceMarks.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

CDifferenceMarks::CDifferenceMarks(QWidget* pWindow) : QWidget(pWindow)
{
    setObjectName(QStringLiteral("differenceMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(pWindow->rect());
    pWindow->installEventFilter(this);
    raise();
    // Shown by its owner while a reference is chosen; hidden, it costs the
    // window's repaints nothing.
    hide();
}

void CDifferenceMarks::SetAnchors(std::vector<std::vector<QRect>> groups)
{
    m_aaAnchors = std::move(groups);
    m_aaMarks.clear();
    for (const std::vector<QRect>& anchors : m_aaAnchors)
    {
        std::vector<QRect> marks;
        for (const QRect& anchor : anchors)
            marks.push_back(MarkRect(anchor));
        m_aaMarks.push_back(std::move(marks));
    }
    m_abMarked.assign(m_aaAnchors.size(), false);
    update();
}

void CDifferenceMarks::SetMarked(const std::vector<bool>& marked)
{
    // One rectangle around every mark that changes: a region of many small
    // rectangles (or an update() each) costs the refresh more than
    // repainting the space between them.
    QRect changed;
    for (std::size_t i = 0; i < m_abMarked.size(); ++i)
    {
        const bool isMarked = i < marked.size() && marked[i];
        if (m_abMarked[i] == isMarked)
            continue;
        m_abMarked[i] = isMarked;
        for (const QRect& mark : m_aaMarks[i])
            changed |= mark;
    }
    if (!changed.isEmpty())
        update(changed);
}

bool CDifferenceMarks::IsMarked(std::size_t group) const
{
    return group < m_abMarked.size() && m_abMarked[group];
}

QRect CDifferenceMarks::MarkRect(const QRect& anchor) const
{
    // About a third of a line, so it fits the few pixels a form leaves
    // between a frame and the controls inside it.
    const int size = std::max(5, fontMetrics().height() * 2 / 5);
    return QRect(anchor.left() - 1 - size, anchor.center().y() - size / 2, size, size);
}

void CDifferenceMarks::PaintMark(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Active, QPalette::Highlight));
    painter.drawEllipse(rect);
    painter.restore();
}

bool CDifferenceMarks::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == parent() && pEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(pWatched, pEvent);
}

void CDifferenceMarks::paintEvent(QPaintEvent* pEvent)
{
    // Called for every repaint of the controls below: most find no mark.
    std::optional<QPainter> painter;
    for (std::size_t i = 0; i < m_aaAnchors.size(); ++i)
    {
        if (!m_abMarked[i])
            continue;
        for (const QRect& mark : m_aaMarks[i])
        {
            if (!pEvent->rect().intersects(mark))
                continue;
            if (!painter)
                painter.emplace(this);
            PaintMark(*painter, mark, palette());
        }
    }
}
