#include "PortReconnect.h"

#include "link/BoardLink.h"
#include "link/DeviceWatch.h"
#include "panel/SFView.h"

#include <QSocketNotifier>

CPortReconnect::CPortReconnect(CVX2710SFView* pView, QObject* pParent) : QObject(pParent), m_pView(pView)
{
    setObjectName(QStringLiteral("portReconnect"));
    // Queued: the reconnect itself changes the status, and the watch must
    // not be torn down inside its own notification.
    connect(pView, &CVX2710SFView::PortStatusChanged, this, &CPortReconnect::OnPortStatus, Qt::QueuedConnection);
    OnPortStatus();
}

CPortReconnect::~CPortReconnect() = default;

void CPortReconnect::OnPortStatus()
{
    const SPortStatus status = m_pView->GetProcessor().GetBoardLink()->GetStatus();
    if (!status.bOpen || !status.bDeviceLost)
    {
        StopWaiting();
        return;
    }
    if (m_pWatch && m_pWatch->GetPath() == status.strDevice)
        return;
    StopWaiting();
    m_pWatch = std::make_unique<CDeviceWatch>(status.strDevice);
    if (m_pWatch->GetFd() >= 0)
    {
        m_pNotifier = std::make_unique<QSocketNotifier>(m_pWatch->GetFd(), QSocketNotifier::Read);
        connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CPortReconnect::OnWatchEvent);
    }
    // The device may be back already (or its name never went).
    if (m_pWatch->Check())
        TryReconnect();
}

void CPortReconnect::OnWatchEvent()
{
    if (m_pWatch && m_pWatch->Check())
        TryReconnect();
}

void CPortReconnect::TryReconnect()
{
    CCommandProcessor& processor = m_pView->GetProcessor();
    CBoardLink* link = processor.GetBoardLink();
    // Not openable yet (udev still setting it up, the old device's name
    // not gone): the next change on the way tries again.
    if (!link->Reconnect())
        return;
    const SPortStatus status = link->GetStatus();
    processor.Print("COM" + std::to_string(status.nPort) + " reopened: " + status.strDevice + " is back.", 1);
    processor.NotifyRefresh(0);
}

void CPortReconnect::StopWaiting()
{
    m_pNotifier.reset();
    m_pWatch.reset();
}
