#pragma once

#include <QFont>
#include <QRect>

// Converts the dialog units of a form to pixels with the base units of the
// form's font: a quarter of the average character width across, an eighth
// of the font height down. Forms then scale with the font and the screen.
class CDialogUnits
{
public:
    explicit CDialogUnits(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    // A coordinate or a length from the form's origin, rounded like the
    // dialog manager's MulDiv.
    int X(int dlu) const;
    int Y(int dlu) const;
    // Each edge is rounded on its own, so neighbouring controls keep meeting
    // exactly.
    QRect Rect(int x, int y, int width, int height) const;

    // The font that stands in for "MS Sans Serif" 8, the font most of the
    // forms were laid out in.
    static QFont SansSerif8();

private:
    int m_nBaseX;
    int m_nBaseY;
};
