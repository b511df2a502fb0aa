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

    int X(int dlu) const;
    int Y(int dlu) const;
    QRect Rect(int x, int y, int width, int height) const;

    // The font that stands in for "MS Sans Serif" 8, the font most of the
    // forms were laid out in.
    static QFont SansSerif8();

private:
    int m_nBaseX;
    int m_nBaseY;
};
