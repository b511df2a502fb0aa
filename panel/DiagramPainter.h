#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;
class QPalette;
class QRegion;

// The block diagram drawn behind the panel's controls: the receive path
// along the top, the transmit path along the bottom, a summing junction on
// each, the echo cancellers and the sidetones. The layout is computed from
// the controls' rectangles and the switches' values; the view keeps the one
// its last refresh made and draws it.

// The arrowhead at tip of a segment coming from `from`: a triangle whose
// back corners lie 6 pixels behind the tip, 30 degrees to either side.
struct SArrowHead
{
    QPoint p0;
    QPoint tip;
    QPoint p2;
};
SArrowHead ArrowHead(const QPoint& from, const QPoint& tip);

// The connected line through the n points with the current pen, then the
// filled arrowhead at the last point with the current pen and brush.
void DrawArrow(QPainter& painter, const QPoint* pts, int n);

// The summing junction: a 32 x 32 symbol, a white disc with a black outline
// and a black sigma, its top-left corner at topLeft.
inline constexpr int kJunctionSize = 32;
void DrawJunction(QPainter& painter, const QPoint& topLeft);

struct SDiagramLine
{
    std::vector<QPoint> points; // the head is at the last
    bool bGray = false;         // the block feeding a junction is switched off

    bool operator==(const SDiagramLine&) const = default;
};

struct SDiagram
{
    QPoint receiveJunction; // top-left corners of the two symbols
    QPoint transmitJunction;
    std::vector<SDiagramLine> lines; // lines 1 to 18 in drawing order

    bool operator==(const SDiagram&) const = default;
};

// Rectangle of the control with this id in the view's client coordinates.
using ControlRectFn = std::function<QRect(int id)>;
// Cached value of a bitfield.
using BitfieldFn = std::function<int(const char* field)>;

SDiagram LayoutDiagram(const ControlRectFn& controlRect, const QRect& view, const BitfieldFn& bitfield);

// The colours of the lines: black, and gray for a block switched off. On a
// dark palette, where black would vanish, the palette's text colour and
// its disabled-text colour instead.
struct SDiagramColours
{
    QColor line;
    QColor off;
};
SDiagramColours DiagramColours(const QPalette& palette);

// Every pixel a line draws, its head included, lies in this rectangle.
QRect LineBounds(const SDiagramLine& line);

// Draws the receive junction, lines 1 to 9, the transmit junction, then
// lines 10 to 18 in the colours of the palette, with pens and brushes made
// for this paint. Parts that draw nothing inside area are passed over.
void DrawDiagram(QPainter& painter, const SDiagram& diagram, const QPalette& palette, const QRegion& area);
