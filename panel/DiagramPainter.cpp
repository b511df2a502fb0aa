/*
 * Lays out the panel's signal diagram as plain data, then paints that data. LayoutDiagram turns
 * control rectangles and four switch values into two junction corners and an ordered list of
 * polylines, which DrawDiagram later walks without asking for either again. DrawArrow and
 * LineBounds both take the head from ArrowHead, so the test for what needs repainting matches what
 * is painted.
 */
#include "DiagramPainter.h"

#include "console/ControlIds.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <QRegion>

#include <cmath>

namespace
{
// 30 degrees with pi taken as 3.141593: slightly more than pi/6, so that
// 6 sin(alpha) truncates to 3, not 2.
constexpr double kAlpha = 0.5235988333333333;
constexpr double kHeadLength = 6.0;
constexpr int kReceiveLinesEnd = 9; // the transmit junction is drawn after line 9

// A control's rectangle with right and bottom one past its last pixel.
struct SEdges
{
    int left, top, right, bottom;
};

SEdges Edges(const QRect& rect)
{
    // QRect::right() is left + width - 1, so the edge is built from the width: left 10 and width
    // 20 give 30, not 29.
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QPen MakePen(const QColor& colour)
{
    QPen pen(colour, 1, Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}
}

SArrowHead ArrowHead(const QPoint& from, const QPoint& tip)
{
    // atan2 copes with vertical segments and keeps the direction of travel. Two equal points give
    // angle 0, a head pointing right.
    const double theta = std::atan2(static_cast<double>(tip.y() - from.y()), static_cast<double>(tip.x() - from.x()));
    // Truncation toward zero, as the integer conversion does.
    const auto back = [&](double angle) {
        // The offset is truncated before it is subtracted, which keeps the head symmetrical. From
        // (0, 50) to (100, 50) the angle is 0 and the offsets are 5 and 3 pixels, so the corners
        // are (95, 53) and (95, 47).
        return QPoint(tip.x() - static_cast<int>(kHeadLength * std::cos(angle)),
                      tip.y() - static_cast<int>(kHeadLength * std::sin(angle)));
    };
    return {back(theta - kAlpha), tip, back(theta + kAlpha)};
}

void DrawArrow(QPainter& painter, const QPoint* pts, int n)
{
    // A single point has no direction, and pts[n - 2] would lie before the array.
    if (n < 2)
        return;
    painter.drawPolyline(pts, n);
    const SArrowHead head = ArrowHead(pts[n - 2], pts[n - 1]);
    const QPoint triangle[] = {head.p0, head.tip, head.p2};
    painter.drawPolygon(triangle, 3, Qt::WindingFill);
}

void DrawJunction(QPainter& painter, const QPoint& topLeft)
{
    // Keeps the shift and the pens below from leaking into whatever the caller draws next.
    painter.save();
    painter.translate(topLeft);
    painter.setPen(MakePen(Qt::black));
    painter.setBrush(QBrush(Qt::white));
    // The outline adds a pixel to the size of 29, so the disc covers 1 to 30 and leaves a
    // one-pixel margin inside the symbol.
    painter.drawEllipse(QRect(1, 1, kJunctionSize - 3, kJunctionSize - 3));
    QPen sigmaPen = MakePen(Qt::black);
    sigmaPen.setWidth(2);
    painter.setPen(sigmaPen);
    const QPoint sigma[] = {{21, 10}, {11, 10}, {17, 16}, {11, 22}, {21, 22}};
    painter.drawPolyline(sigma, 5);
    painter.restore();
}

SDiagram LayoutDiagram(const ControlRectFn& controlRect, const QRect& view, const BitfieldFn& bitfield)
{
    const SEdges v = Edges(view);
    const SEdges rxList = Edges(controlRect(kIdRVolList));
    const SEdges txList = Edges(controlRect(kIdTVolList));
    const SEdges rGain = Edges(controlRect(kIdRGainGroup));
    const SEdges rVol = Edges(controlRect(kIdRVolGroup));
    const SEdges rxSup = Edges(controlRect(kIdRxSuppressionGroup));
    const SEdges tGain = Edges(controlRect(kIdTGainGroup));
    const SEdges tVol = Edges(controlRect(kIdTVolGroup));
    const SEdges txSup = Edges(controlRect(kIdTxSuppressionGroup));
    const SEdges nec = Edges(controlRect(kIdNecGroup));
    const SEdges aec = Edges(controlRect(kIdAecGroup));
    const SEdges nSdt = Edges(controlRect(kIdNSdtGroup));
    const SEdges aSdt = Edges(controlRect(kIdASdtGroup));

    const int yRx = (rxList.top + rxList.bottom) / 2;
    const int yTx = (txList.top + txList.bottom) / 2;
    // Taking off half the symbol puts its centre cA, not its corner, midway between the two left
    // edges: 200 and 240 give xA 204 and cA 220.
    const int xA = (txSup.left + nec.left) / 2 - 16;
    const int yA = yRx - 16;
    const int cA = xA + 16;
    const int xB = (rxSup.right + aec.right) / 2 - 16;
    const int yB = yTx - 16;
    const int cB = xB + 16;
    const int m1 = (nSdt.left + nSdt.right) / 2;
    const int m2 = (aSdt.left + aSdt.right) / 2;

    SDiagram diagram;
    diagram.receiveJunction = QPoint(xA, yA);
    diagram.transmitJunction = QPoint(xB, yB);
    diagram.lines = {
        {{{rGain.right, yRx}, {xA - 2, yRx}}},
        {{{0, yRx}, {rGain.left, yRx}}},
        {{{xA + 32, yRx}, {rVol.left - 2, yRx}}},
        {{{rVol.right, yRx}, {rxSup.left - 2, yRx}}},
        {{{rxSup.right, yRx}, {v.right - 2, yRx}}},
        {{{cA, nec.top}, {cA, yA + 34}}, bitfield("NECD") == 1},
        {{{cA, yTx}, {cA, nec.bottom + 2}}},
        {{{m1, nSdt.top}, {m1, yA + 30 + xA + 2 - m1}, {xA + 2, yA + 30}}, bitfield("NSdt") == 0},
        {{{cA, yTx}, {m1, yTx - cA + m1}, {m1, nSdt.bottom + 2}}},
        {{{tGain.left, yTx}, {xB + 32, yTx}}},
        {{{v.right, yTx}, {tGain.right, yTx}}},
        {{{xB, yTx}, {tVol.right + 2, yTx}}},
        {{{tVol.left, yTx}, {txSup.right + 2, yTx}}},
        {{{txSup.left, yTx}, {v.left + 2, yTx}}},
        {{{cB, aec.bottom}, {cB, yB - 2}}, bitfield("AECD") == 1},
        {{{cB, yRx}, {cB, aec.top - 2}}},
        {{{m2, aSdt.bottom}, {m2, yB + 2 + xB + 30 - m2}, {xB + 30, yB + 2}}, bitfield("ASdt") == 0},
        {{{cB, yRx}, {m2, yRx - cB + m2}, {m2, aSdt.top - 2}}},
    };
    return diagram;
}

SDiagramColours DiagramColours(const QPalette& palette)
{
    // Judged by contrast, not by a theme name: window 30 with text 220 is dark, and equal
    // lightness counts as light.
    const bool isDark = palette.color(QPalette::Active, QPalette::Window).lightness() <
                        palette.color(QPalette::Active, QPalette::WindowText).lightness();
    if (!isDark)
        return {QColor(0, 0, 0), QColor(128, 128, 128)};
    return {palette.color(QPalette::Active, QPalette::WindowText),
            palette.color(QPalette::Disabled, QPalette::WindowText)};
}

QRect LineBounds(const SDiagramLine& line)
{
    // A null rectangle united with another gives the other, so the first point does not drag the
    // origin into the bounds.
    QRect bounds;
    const auto take = [&bounds](const QPoint& point) { bounds |= QRect(point, QSize(1, 1)); };
    for (const QPoint& point : line.points)
        take(point);
    if (line.points.size() >= 2)
    {
        // The back corners can stick out beyond the points: a horizontal line at y 50 has them at
        // 47 and 53. The tip is already in as the last point.
        const SArrowHead head = ArrowHead(line.points[line.points.size() - 2], line.points.back());
        take(head.p0);
        take(head.p2);
    }
    // Room round the points for the pen and its joins.
    return bounds.adjusted(-2, -2, 2, 2);
}

void DrawDiagram(QPainter& painter, const SDiagram& diagram, const QPalette& palette, const QRegion& area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    const SDiagramColours colours = DiagramColours(palette);
    const QPen blackPen = MakePen(colours.line);
    const QPen grayPen = MakePen(colours.off);
    const QBrush blackBrush(colours.line);
    const QBrush grayBrush(colours.off);

    // Most paints are of a control's few pixels: a part outside them would
    // only be clipped away.
    const auto drawJunction = [&](const QPoint& topLeft) {
        if (area.intersects(QRect(topLeft, QSize(kJunctionSize, kJunctionSize))))
            DrawJunction(painter, topLeft);
    };
    drawJunction(diagram.receiveJunction);
    painter.setPen(blackPen);
    painter.setBrush(blackBrush);
    for (std::size_t i = 0; i < diagram.lines.size(); ++i)
    {
        if (i == kReceiveLinesEnd)
            drawJunction(diagram.transmitJunction);
        const SDiagramLine& line = diagram.lines[i];
        if (!area.intersects(LineBounds(line)))
            continue;
        painter.setPen(line.bGray ? grayPen : blackPen);
        painter.setBrush(line.bGray ? grayBrush : blackBrush);
        DrawArrow(painter, line.points.data(), static_cast<int>(line.points.size()));
    }
    painter.restore();
}
