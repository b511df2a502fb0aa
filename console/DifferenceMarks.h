#pragma once

#include <QRect>
#include <QWidget>

#include <vector>

class QPainter;

// Marks beside the controls whose value differs from a reference: a small
// dot in the free space just left of each anchor (a control's rectangle, or
// a caption's). The marks are painted over the window's controls by a
// widget that covers the window and takes no input, so no control moves or
// changes. It starts hidden: the owner shows it while marks are on.
class CDifferenceMarks : public QWidget
{
    Q_OBJECT
public:
    // Covers pWindow, above the controls it has now.
    explicit CDifferenceMarks(QWidget* pWindow);

    // Group i's anchors, in the window's coordinates, are marked while
    // group i is. Clears every mark.
    void SetAnchors(std::vector<std::vector<QRect>> groups);
    // One flag per group (missing ones false); repaints only the marks
    // that change.
    void SetMarked(const std::vector<bool>& marked);
    bool IsMarked(std::size_t group) const;
    const std::vector<std::vector<QRect>>& Anchors() const { return m_aaAnchors; }

    // Where the mark of an anchor is painted.
    QRect MarkRect(const QRect& anchor) const;
    // The mark itself: a dot in the palette's highlight colour, which keeps
    // its contrast with the window colour in light and dark palettes.
    static void PaintMark(QPainter& painter, const QRect& rect, const QPalette& palette);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::vector<std::vector<QRect>> m_aaAnchors;
    // MarkRect of each anchor, worked out once: the refresh only looks.
    std::vector<std::vector<QRect>> m_aaMarks;
    std::vector<bool> m_abMarked;
};
