/*
 * Shows one row per COM port and lets the user change which device stands behind it. A pick or a
 * typed path goes to StoreDeviceSetting, and Rescan then reads the mappings and devices again and
 * rebuilds the rows, so the window shows what was stored rather than what was entered. The state
 * column is filled separately by UpdateStates, from the board link's status, whenever the view
 * reports a change. The rows' widgets must exist before the first Rescan, which ends the
 * constructor.
 */
#include "SerialPortsDlg.h"

#include "link/BoardLink.h"
#include "panel/MenuCommands.h"
#include "panel/SFView.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QString SourceText(const SPortMapping& mapping)
{
    switch (mapping.eSource)
    {
    case EMappingSource::Environment:
        return QStringLiteral("environment %1 (change it there)").arg(mapping.strSourceName);
    case EMappingSource::Setting:
        return QStringLiteral("setting %1").arg(mapping.strSourceName);
    case EMappingSource::Default:
        break;
    }
    return QStringLiteral("default");
}
}

CSerialPortsDlg::CSerialPortsDlg(CVX2710SFView* pView, IPlatformServices* pPlatform, QWidget* pParent,
                                 std::function<void()> onDestroyed, QString byIdDir)
    : CToolWindow(pParent, Qt::Window, std::move(onDestroyed))
    , m_pView(pView)
    , m_pPlatform(pPlatform)
    , m_strByIdDir(std::move(byIdDir))
{
    setObjectName(QStringLiteral("serialPorts"));
    setWindowTitle(QStringLiteral("Serial Ports"));

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("The device behind each COM port. A /dev/serial/by-id name stays the same in any USB socket."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* grid = new QGridLayout;
    const char* const headings[] = {"Port", "Device", "From", "State"};
    for (int column = 0; column < 4; ++column)
    {
        auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(headings[column])));
        grid->addWidget(heading, 0, column);
    }
    // The port number doubles as the grid row, which leaves row 0 to the headings, while the array
    // index starts at 0 for kFirstPort.
    for (int port = kFirstPort; port <= kLastPort; ++port)
    {
        SRow& row = m_aRows[port - kFirstPort];
        const QString name = QStringLiteral("COM%1").arg(port);
        row.pDevice = new QComboBox;
        row.pDevice->setEditable(true);
        // Typed text must not become a list entry by itself. The entries come from FillRow alone,
        // and OnDeviceTyped compares the text with them.
        row.pDevice->setInsertPolicy(QComboBox::NoInsert);
        row.pDevice->setMinimumContentsLength(40);
        row.pDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        row.pDevice->setAccessibleName(QStringLiteral("Device behind %1").arg(name));
        row.pSource = new QLabel;
        row.pState = new QLabel;
        row.pOpen = new QPushButton(QStringLiteral("Open"));
        row.pOpen->setAccessibleName(QStringLiteral("Open %1").arg(name));
        grid->addWidget(new QLabel(name), port, 0);
        grid->addWidget(row.pDevice, port, 1);
        grid->addWidget(row.pSource, port, 2);
        grid->addWidget(row.pState, port, 3);
        grid->addWidget(row.pOpen, port, 4);

        // QComboBox emits activated only for a choice by the user, so FillRow can set the current
        // index without storing a setting again.
        connect(row.pDevice, &QComboBox::activated, this, [this, port](int index) { OnDeviceChosen(port, index); });
        // editingFinished comes on Return and also when the field loses focus, so it fires without
        // any new text as well; OnDeviceTyped filters that out.
        connect(row.pDevice->lineEdit(), &QLineEdit::editingFinished, this, [this, port] { OnDeviceTyped(port); });
        connect(row.pOpen, &QPushButton::clicked, this,
                [this, port] { RunPortCommand(m_pView->GetProcessor(), *m_pPlatform, port); });
    }
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* rescan = buttons->addButton(QStringLiteral("&Rescan"), QDialogButtonBox::ActionRole);
    connect(rescan, &QPushButton::clicked, this, &CSerialPortsDlg::Rescan);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);

    // The Open buttons do not touch the state labels themselves; a changed status reaches them
    // through this signal.
    connect(pView, &CVX2710SFView::PortStatusChanged, this, &CSerialPortsDlg::UpdateStates);
    Rescan();
}

// Reads the mappings once and uses that same copy both to find the devices and to fill the rows.
// m_devices has to be renewed before FillRow, which lists its entries in each box.
void CSerialPortsDlg::Rescan()
{
    const auto mappings = PortMappings();
    m_devices = DiscoverDevices(mappings, m_strByIdDir);
    for (const SPortMapping& mapping : mappings)
        FillRow(mapping.nPort, mapping);
    UpdateStates();
}

// Rebuilds the list of one box from nothing: the default first, then the devices found, then, if
// needed, the configured device that is not among them. Each entry's data holds the path to store,
// while its text is only for display.
void CSerialPortsDlg::FillRow(int port, const SPortMapping& mapping)
{
    const SRow& row = Row(port);
    QComboBox* box = row.pDevice;
    box->clear();
    // Serial devices count from 0, so COM1 shows /dev/ttyS0 and COM4 /dev/ttyS3. The empty data
    // makes a pick of this entry store an empty device.
    box->addItem(QStringLiteral("default: /dev/ttyS%1").arg(port - 1), QString());
    for (const SSerialDevice& device : m_devices)
    {
        box->addItem(device.Summary(), device.StablePath());
        box->setItemData(box->count() - 1, device.StablePath(), Qt::ToolTipRole);
    }
    int current = 0;
    if (mapping.eSource != EMappingSource::Default)
    {
        // The search goes by the stored path, not the visible summary. It returns -1 when no entry
        // carries that path.
        current = box->findData(mapping.strDevice);
        if (current < 0)
        {
            // The device chosen before, not present now.
            box->addItem(mapping.strDevice, mapping.strDevice);
            current = box->count() - 1;
        }
    }
    box->setCurrentIndex(current);
    // A device set by the environment takes precedence over the setting, so editing it here would
    // have no effect.
    box->setEnabled(mapping.eSource != EMappingSource::Environment);
    box->setToolTip(mapping.strDevice);
    row.pSource->setText(SourceText(mapping));
}

void CSerialPortsDlg::OnDeviceChosen(int port, int index)
{
    StoreDeviceSetting(port, Row(port).pDevice->itemData(index).toString());
    Rescan();
}

void CSerialPortsDlg::OnDeviceTyped(int port)
{
    QComboBox* box = Row(port).pDevice;
    // Leaving the box after a pick from the list is no new choice.
    const QString text = box->currentText().trimmed();
    // Unchanged text is the summary of the current entry, not a path, and must not be stored as a
    // device.
    if (text == box->itemText(box->currentIndex()))
        return;
    StoreDeviceSetting(port, text);
    Rescan();
}

// The link reports one port at a time, so at most one row gets a text and the others are cleared.
// An open error is shown only while nothing is open, at the port it belongs to.
void CSerialPortsDlg::UpdateStates()
{
    const SPortStatus status = m_pView->GetProcessor().GetBoardLink()->GetStatus();
    for (int port = kFirstPort; port <= kLastPort; ++port)
    {
        QString state;
        if (status.bOpen && status.nPort == port)
            state = status.bDeviceLost ? QStringLiteral("device lost") : QStringLiteral("open");
        else if (!status.bOpen && status.nPort == port && !status.strOpenError.empty())
            state = QString::fromStdString(status.strOpenError);
        Row(port).pState->setText(state);
    }
}

// The port must lie between kFirstPort and kLastPort; the index is not checked.
const CSerialPortsDlg::SRow& CSerialPortsDlg::Row(int port) const
{
    return m_aRows[port - kFirstPort];
}

QComboBox* CSerialPortsDlg::DeviceBox(int port) const
{
    return Row(port).pDevice;
}

QLabel* CSerialPortsDlg::SourceLabel(int port) const
{
    return Row(port).pSource;
}

QLabel* CSerialPortsDlg::StateLabel(int port) const
{
    return Row(port).pState;
}

QPushButton* CSerialPortsDlg::OpenButton(int port) const
{
    return Row(port).pOpen;
}
