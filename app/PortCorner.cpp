/*
 * Fills the serial-port part of the corner once, in the constructor, and from then on only opens
 * the port window on request.
 */
#include "PortCorner.h"

#include "ConnectionIndicator.h"
#include "MenuBarCorner.h"
#include "PortReconnect.h"
#include "SerialPortsDlg.h"

#include <QMenu>

CPortCorner::CPortCorner(CMenuBarCorner& corner, CVX2710SFView* pView, IPlatformServices* pPlatform)
    : QObject(&corner), m_pView(pView), m_pPlatform(pPlatform), m_pWindowParent(corner.window())
{
    setObjectName(QStringLiteral("portCorner"));
    corner.AddWidget(new CConnectionIndicator(pView, corner.Menu()));
    corner.Menu()->addAction(QStringLiteral("&Serial Ports..."), this, &CPortCorner::OpenSerialPorts);
    new CPortReconnect(pView, this);
}

void CPortCorner::OpenSerialPorts()
{
    m_serialPorts.CreateOrFocus([this] { return new CSerialPortsDlg(m_pView, m_pPlatform, m_pWindowParent, {}); });
}

CSerialPortsDlg* CPortCorner::SerialPortsDlg() const
{
    // Only OpenSerialPorts fills this slot, with a CSerialPortsDlg, so the cast holds; null stays
    // null.
    return static_cast<CSerialPortsDlg*>(m_serialPorts.Window());
}
