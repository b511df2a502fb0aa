#pragma once

#include "console/ToolWindow.h"

#include <QObject>

class CMenuBarCorner;
class CSerialPortsDlg;
class CVX2710SFView;
class IPlatformServices;

// The serial-port part of the menu bar's corner: the connection indicator,
// the "Serial Ports..." entry of the corner's menu and its window, and the
// reconnect of a lost device.
class CPortCorner : public QObject
{
    Q_OBJECT
public:
    CPortCorner(CMenuBarCorner& corner, CVX2710SFView* pView, IPlatformServices* pPlatform);

    void OpenSerialPorts();
    // The window while it is open, else null.
    CSerialPortsDlg* SerialPortsDlg() const;

private:
    CVX2710SFView* m_pView;
    IPlatformServices* m_pPlatform;
    QWidget* m_pWindowParent;
    CToolWindowSlot m_serialPorts;
};
