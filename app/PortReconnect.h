#pragma once

#include <QObject>

#include <memory>

class CDeviceWatch;
class CVX2710SFView;
class QSocketNotifier;

// Reopens the port by itself when its lost device comes back under the same
// path, and says so once on the console. While the device is away it only
// waits on a file-system watch: no timer, no CPU. A port closed or opened
// elsewhere meanwhile ends the wait.
class CPortReconnect : public QObject
{
    Q_OBJECT
public:
    CPortReconnect(CVX2710SFView* pView, QObject* pParent);
    ~CPortReconnect() override;

private:
    void OnPortStatus();
    void OnWatchEvent();
    void TryReconnect();
    void StopWaiting();

    CVX2710SFView* m_pView;
    std::unique_ptr<CDeviceWatch> m_pWatch;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
