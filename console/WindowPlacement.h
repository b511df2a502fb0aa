#pragma once

#include <QString>

class QWidget;

// Where a window was, kept across runs in the settings section "Windows"
// under the window's name: X and Y of its client area, and Width and Height
// for a window the user can size. A place that is on no screen (a monitor unplugged since) is
// ignored and the window goes where it would go anyway.
class CWindowPlacement
{
public:
    CWindowPlacement(QString name, bool bSizable);

    void Remember(const QWidget& window) const;
    // True when a remembered place was taken.
    bool Restore(QWidget& window) const;

private:
    QString m_strName;
    bool m_bSizable;
};
