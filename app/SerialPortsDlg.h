#pragma once

#include "PortDiscovery.h"

#include "console/ToolWindow.h"

#include <array>
#include <vector>

class CVX2710SFView;
class IPlatformServices;
class QComboBox;
class QLabel;
class QPushButton;

// The Serial Ports window: for each of COM1 to COM4 the device behind it,
// picked from the devices present (kept as the "Device<n>" setting, by the
// stable by-id name when there is one) or typed in, where that choice comes
// from, whether the port is open, and "Open" to open it. A device named by
// the environment overrides the setting and is shown, not edited.
class CSerialPortsDlg : public CToolWindow
{
    Q_OBJECT
public:
    CSerialPortsDlg(CVX2710SFView* pView, IPlatformServices* pPlatform, QWidget* pParent,
                    std::function<void()> onDestroyed, QString byIdDir = QString::fromLatin1(kSerialById));

    // Finds the devices again and shows the ports as they are now.
    void Rescan();

    QComboBox* DeviceBox(int port) const;
    QLabel* SourceLabel(int port) const;
    QLabel* StateLabel(int port) const;
    QPushButton* OpenButton(int port) const;

private:
    struct SRow
    {
        QComboBox* pDevice = nullptr;
        QLabel* pSource = nullptr;
        QLabel* pState = nullptr;
        QPushButton* pOpen = nullptr;
    };

    const SRow& Row(int port) const;
    void FillRow(int port, const SPortMapping& mapping);
    void OnDeviceChosen(int port, int index);
    void OnDeviceTyped(int port);
    void UpdateStates();

    CVX2710SFView* m_pView;
    IPlatformServices* m_pPlatform;
    QString m_strByIdDir;
    std::vector<SSerialDevice> m_devices;
    std::array<SRow, kLastPort> m_aRows;
};
