/*
 * Checks the signal-flow diagram in two ways: the geometry that ArrowHead and LayoutDiagram
 * compute, and the pixels that end up in an image. The Diagram fixture paints the view without its
 * controls and lays the diagram out again from the same control rectangles and register fields, so
 * a test can look up a pixel where the layout puts a line or a junction. Line colours are compared
 * as a list against the set of line numbers expected to be gray.
 */
#include "support/ViewFixture.h"

#include "app/ColourScheme.h"
#include "panel/DiagramPainter.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <set>

using testsupport::Pump;

namespace
{
const QColor kBlack(0, 0, 0);
const QColor kGray(128, 128, 128);
}

TEST(ArrowHead, BackCornersSixPixelsBehindTheTipTruncated)
{
    struct SCase
    {
        const char* pszName;
        QPoint from, tip, p0, p2;
    };
    // The offset is truncated before it is taken from the tip: 20 - 5 gives 15, where truncating
    // 20 - 5.20 would give 14. At 45 degrees the sides lie at 15 and 75 degrees, 6 cos 15 = 5.80
    // and 6 sin 15 = 1.55 truncate to 5 and 1, and the corners are (5, 9) and (9, 5). p0 is the
    // corner on the right hand of the direction of travel.
    const SCase cases[] = {
        // 6 cos 30 truncates to 5, 6 sin 30 to 3 (not 2: alpha is a hair over 30 degrees).
        {"left to right", {0, 10}, {20, 10}, {15, 13}, {15, 7}},
        {"right to left", {20, 10}, {0, 10}, {5, 7}, {5, 13}},
        {"upward", {10, 20}, {10, 0}, {13, 5}, {7, 5}},
        {"downward", {10, 0}, {10, 20}, {7, 15}, {13, 15}},
        {"45 degrees down-right", {0, 0}, {10, 10}, {5, 9}, {9, 5}},
    };
    for (const SCase& c : cases)
    {
        const SArrowHead head = ArrowHead(c.from, c.tip);
        EXPECT_EQ(head.tip, c.tip) << c.pszName;
        EXPECT_EQ(head.p0, c.p0) << c.pszName;
        EXPECT_EQ(head.p2, c.p2) << c.pszName;
    }
}

TEST(DrawArrow, LineThenFilledHeadInThePensColour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setPen(QPen(kGray, 1));
        painter.setBrush(kGray);
        // The last segment runs upward, so the head has its tip at (20, 5) and its back corners at
        // (23, 10) and (17, 10).
        const QPoint points[] = {{2, 30}, {20, 30}, {20, 5}};
        DrawArrow(painter, points, 3);
    }
    EXPECT_EQ(image.pixelColor(10, 30), kGray); // first segment
    EXPECT_EQ(image.pixelColor(20, 20), kGray); // second segment
    EXPECT_EQ(image.pixelColor(20, 5), kGray);  // tip
    // The head's base row, 5 below the tip; Qt's fill leaves out the right
    // end column of a shape, so that corner's pixel stays as it was.
    for (int x = 17; x <= 22; ++x)
        EXPECT_EQ(image.pixelColor(x, 10), kGray) << x;
    EXPECT_EQ(image.pixelColor(20, 8), kGray); // filled inside
    EXPECT_EQ(image.pixelColor(24, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 28), QColor(Qt::white));
}

namespace
{
class Diagram : public CMenuViewFixture
{
protected:
    QImage Render()
    {
        // The view's own paint only, without the controls on top.
        QImage image(m_pView->size(), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before the view paints on it.
        image.fill(Qt::white);
        m_pView->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
    QRect R(int id) const { return m_pView->Control(id)->geometry(); }
    // Computed anew on each call, because the control rectangles and fields it reads may have
    // changed since the last one.
    SDiagram Layout()
    {
        return LayoutDiagram([this](int id) { return R(id); }, m_pView->rect(),
                             [this](const char* field) { return Get(field); });
    }
    // The colour in the middle of each line's first segment, lines 1 to 18.
    std::vector<QColor> LineColours()
    {
        const QImage image = Render();
        std::vector<QColor> colours;
        for (const SDiagramLine& line : Layout().lines)
        {
            // One pixel stands for the whole line, so no other line or disc may cover the middle
            // of its first segment.
            const QPoint middle = (line.points[0] + line.points[1]) / 2;
            colours.push_back(image.pixelColor(middle));
        }
        return colours;
    }
    // Line numbers count from 1 and the list from 0: {8, 17} makes entries 7 and 16 gray.
    static std::vector<QColor> Expected(const std::set<int>& grayLines, const QColor& black = kBlack,
                                        const QColor& gray = kGray)
    {
        std::vector<QColor> colours;
        for (int line = 1; line <= 18; ++line)
            colours.push_back(grayLines.contains(line) ? gray : black);
        return colours;
    }
};
}

TEST_F(Diagram, SidetoneOutputsGrayWithTheStartUpWords)
{
    ASSERT_EQ(Layout().lines.size(), 18u);
    EXPECT_EQ(LineColours(), Expected({8, 17}));
}

TEST_F(Diagram, OnADarkPaletteLinesTakeItsTextColours)
{
    const QPalette dark = DarkPalette();
    m_pView->setPalette(dark);
    const QColor text = dark.color(QPalette::Active, QPalette::WindowText);
    const QColor disabled = dark.color(QPalette::Disabled, QPalette::WindowText);
    // With equal colours the comparison below could not tell a gray line from a black one.
    ASSERT_NE(text, disabled);
    EXPECT_EQ(LineColours(), Expected({8, 17}, text, disabled));
    const QColor background = Render().pixelColor(1, 1);
    EXPECT_EQ(background, dark.color(QPalette::Window));
    // A light palette of other shades keeps the fixed colours exactly.
    QPalette light = dark;
    // setColor without a group sets the active, inactive and disabled colours together. The other
    // roles keep their dark values, so the window and its text alone must be enough for the
    // palette to count as light.
    light.setColor(QPalette::Window, QColor(250, 240, 230));
    light.setColor(QPalette::WindowText, QColor(20, 20, 90));
    m_pView->setPalette(light);
    EXPECT_EQ(LineColours(), Expected({8, 17}));
}

TEST_F(Diagram, ColoursFollowTheFourSwitches)
{
    struct SCase
    {
        std::vector<std::string> commands;
        std::set<int> grayLines;
    };
    const SCase cases[] = {
        {{"set NECD 1"}, {6, 8, 17}},
        {{"set NSdt 2"}, {6, 17}},
        {{"set NECD 0", "set ASdt 3"}, {}},
        {{"set AECD 1", "set NSdt 0"}, {8, 15}},
        {{"set AECD 0", "set NSdt 1", "set ASdt 0", "set NECD 1"}, {6, 17}},
    };
    for (const SCase& c : cases)
    {
        for (const std::string& command : c.commands)
            Processor().RunCommand(command);
        Pump();
        EXPECT_EQ(LineColours(), Expected(c.grayLines)) << c.commands.front();
    }
}

TEST_F(Diagram, PathsFollowTheControls)
{
    // Half of top plus top plus height, which is not QRect::center for even heights: top 100 and
    // height 40 give 120, center() gives 119.
    const int yRx = (R(103).top() + R(103).top() + R(103).height()) / 2;
    const int yTx = (R(104).top() + R(104).top() + R(104).height()) / 2;
    // xA lies midway between two left edges, xB midway between two right edges. The 16 taken off
    // leads from the centre of a junction to the corner of its square.
    const int xA = (R(1115).left() + R(1120).left()) / 2 - 16;
    const int xB = (R(1114).left() + R(1114).width() + R(1121).left() + R(1121).width()) / 2 - 16;
    const SDiagram diagram = Layout();
    EXPECT_EQ(diagram.receiveJunction, QPoint(xA, yRx - 16));
    EXPECT_EQ(diagram.transmitJunction, QPoint(xB, yTx - 16));
    // The network input starts at the left edge; the acoustic output ends
    // two pixels short of the right one, one past the last column.
    EXPECT_EQ(diagram.lines[1].points.front(), QPoint(0, yRx));
    EXPECT_EQ(diagram.lines[4].points.back(), QPoint(m_pView->width() - 2, yRx));
    // width() is one past the last column, so this line comes in from just outside the view.
    EXPECT_EQ(diagram.lines[10].points.front(), QPoint(m_pView->width(), yTx));
}

TEST_F(Diagram, JunctionsAreWhiteDiscsWithABlackOutline)
{
    const QImage image = Render();
    const QColor background = image.pixelColor(1, 1);
    const SDiagram diagram = Layout();
    for (const QPoint& corner : {diagram.receiveJunction, diagram.transmitJunction})
    {
        // Offsets count from the corner of the square, with the centre at (16, 16). The white
        // points are 11 and 10 pixels from it, inside the outline at about 15 and clear of the
        // sigma.
        EXPECT_EQ(image.pixelColor(corner + QPoint(16, 5)), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(corner + QPoint(6, 16)), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(corner + QPoint(16, 1)), kBlack);
        EXPECT_EQ(image.pixelColor(corner + QPoint(1, 15)), kBlack);
        // Outside the circle the view shows through.
        EXPECT_EQ(image.pixelColor(corner + QPoint(1, 1)), background);
        // About 19.8 pixels from the centre, so beyond the outline though still inside the square.
        EXPECT_EQ(image.pixelColor(corner + QPoint(30, 30)), background);
        // The sigma: its top bar and its point.
        EXPECT_EQ(image.pixelColor(corner + QPoint(16, 10)), kBlack);
        EXPECT_EQ(image.pixelColor(corner + QPoint(16, 16)), kBlack);
    }
}
