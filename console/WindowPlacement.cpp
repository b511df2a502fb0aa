/*
 * Saves a window's client area in the settings under the window's name and puts it back later.
 * Remember writes the position, and the size only for a sizable window. Restore reads the same
 * keys and moves the window only when both coordinates are there and the caption would be on a
 * screen.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace
{
const char kSection[] = "Windows";

// The caption's left end must be on a screen, so that the window can be
// grabbed and moved.
bool OnAScreen(const QRect& frame)
{
    // On a screen whose free area starts at (0, 0), a window at (-10, 0) is tested at (6, 8) and
    // passes, while one at (-20, 0) is tested at (-4, 8) and fails.
    const QPoint caption = frame.topLeft() + QPoint(16, 8);
    for (const QScreen* screen : QGuiApplication::screens())
    {
        if (screen->availableGeometry().contains(caption))
            return true;
    }
    return false;
}
}

CWindowPlacement::CWindowPlacement(QString name, bool bSizable) : m_strName(std::move(name)), m_bSizable(bSizable)
{
}

void CWindowPlacement::Remember(const QWidget& window) const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSection));
    // The client area, given back as it was taken: window managers differ
    // in how they read a position that includes the frame.
    const QRect area = window.geometry();
    settings.setValue(m_strName + QLatin1String("X"), area.x());
    settings.setValue(m_strName + QLatin1String("Y"), area.y());
    if (m_bSizable)
    {
        settings.setValue(m_strName + QLatin1String("Width"), window.width());
        settings.setValue(m_strName + QLatin1String("Height"), window.height());
    }
}

bool CWindowPlacement::Restore(QWidget& window) const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSection));
    bool okX = false;
    bool okY = false;
    const int x = settings.value(m_strName + QLatin1String("X")).toInt(&okX);
    const int y = settings.value(m_strName + QLatin1String("Y")).toInt(&okY);
    // A missing entry fails toInt, so without a stored place the window is left untouched.
    if (!okX || !okY)
        return false;
    QSize size = window.size();
    if (m_bSizable)
    {
        bool okW = false;
        bool okH = false;
        const int width = settings.value(m_strName + QLatin1String("Width")).toInt(&okW);
        const int height = settings.value(m_strName + QLatin1String("Height")).toInt(&okH);
        // A stored size is fitted between the window's minimum and maximum; without a usable one
        // the present size stays.
        if (okW && okH && width > 0 && height > 0)
            size = QSize(width, height).expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
    }
    if (!OnAScreen(QRect(QPoint(x, y), size)))
        return false;
    window.setGeometry(QRect(QPoint(x, y), size));
    return true;
}
