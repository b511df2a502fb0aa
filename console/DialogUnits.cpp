/*
 * Measures the font once at construction, then scales dialog units by the two stored base sizes,
 * rounding to whole pixels.
 */
#include "DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average width is taken over the 52 letters, rounded to the
    // nearest pixel.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 leaves twice the average, so adding one and halving rounds it: 350 gives 13,
    // then 7.
    m_nBaseX = qMax(1, (letters / 26 + 1) / 2);
    m_nBaseY = qMax(1, metrics.height());
}

int CDialogUnits::X(int dlu) const
{
    return (dlu * m_nBaseX + 2) / 4;
}

int CDialogUnits::Y(int dlu) const
{
    return (dlu * m_nBaseY + 4) / 8;
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const
{
    const QPoint topLeft(X(x), Y(y));
    // With a base of 7, one unit at x 2 runs from pixel 4 to 5, 1 wide although X(1) is 2.
    return QRect(topLeft, QSize(X(x + width) - topLeft.x(), Y(y + height) - topLeft.y()));
}

QFont CDialogUnits::SansSerif8()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}
