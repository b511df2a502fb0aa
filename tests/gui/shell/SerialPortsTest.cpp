// Finding the serial devices and mapping COM1 to COM4 to them: stable names
// from a by-id folder (a fake one here, with links to real pseudo-terminals),
// pseudo-terminals that a port names, where each mapping comes from, the
// "--list-ports" report, and the Serial Ports window on the real main window.

#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"
#include "support/Pump.h"

#include "app/ConnectionIndicator.h"
#include "app/MainFrame.h"
#include "app/MenuBarCorner.h"
#include "app/PortCorner.h"
#include "app/PortDiscovery.h"
#include "app/QtPlatformServices.h"
#include "app/SerialPortsDlg.h"
#include "link/BoardLink.h"
#include "panel/SFView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
// A fresh object on each call still sees what other QSettings objects in this process wrote under
// the same names. QSettings can be neither copied nor moved, so it has to be returned straight
// from the expression; a named local would not compile.
QSettings Store()
{
    return QSettings(QString::fromLatin1(CQtPlatformServices::kOrganization),
                     QString::fromLatin1(CQtPlatformServices::kApplication));
}

// COM1 is named by the environment, COM2 by its setting; a by-id folder
// holds a stable name for COM2's pseudo-terminal.
class SerialPortsTest : public ::testing::Test
{
protected:
    // The initialisers rest on the order of the members below: m_byId is built from m_dir, and
    // m_com1 needs the path of m_pty1, so both sources are declared first.
    SerialPortsTest()
        : m_byId(m_dir.Path() / "by-id")
        , m_com1("VXB2710_COM1", m_pty1.SlavePath())
        , m_com2("VXB2710_COM2", "")
        , m_com3("VXB2710_COM3", "")
        , m_com4("VXB2710_COM4", "")
    {
        // The folder has to exist before a link can be made in it.
        std::filesystem::create_directories(m_byId);
        m_stableName = (m_byId / "usb-Test_Board_A123-if00-port0").string();
        // The target comes first, then the link: the by-id name leads to COM2's pseudo-terminal,
        // while COM1's gets no stable name.
        std::filesystem::create_symlink(m_pty2.SlavePath(), m_stableName);
        // Clearing comes before storing, or it would wipe COM2's setting again.
        Store().clear();
        StoreDeviceSetting(2, QString::fromStdString(m_pty2.SlavePath()));
    }
    // This body runs before the members are destroyed and after TearDown, so settings written by a
    // window test are dropped as well.
    ~SerialPortsTest() override { Store().clear(); }

    // The result points into the caller's vector, so the vector must outlive it. The match is on
    // the device node; a by-id path finds nothing here.
    const SSerialDevice* Find(const std::vector<SSerialDevice>& devices, const std::string& node)
    {
        const auto it = std::find_if(devices.begin(), devices.end(), [&](const SSerialDevice& device) {
            return device.strNode == QString::fromStdString(node);
        });
        return it == devices.end() ? nullptr : &*it;
    }

    // Destruction runs in reverse order, so the environment variables go before the
    // pseudo-terminals they name, and the folder goes last.
    CTempDir m_dir;
    std::filesystem::path m_byId;
    std::string m_stableName;
    CPseudoTerminal m_pty1;
    CPseudoTerminal m_pty2;
    CScopedEnv m_com1, m_com2, m_com3, m_com4;
    // Installs the "Device<n>" lookup of the serial layer.
    CQtPlatformServices m_services;
};

TEST_F(SerialPortsTest, MappingsSayWhereEachDeviceComesFrom)
{
    const auto mappings = PortMappings();
    // One row for each port in order: the environment, then a stored setting, then two built-in
    // defaults. The default counts from zero, so COM3 is /dev/ttyS2.
    const struct
    {
        QString strDevice;
        EMappingSource eSource;
        QString strName;
    } expected[] = {
        {QString::fromStdString(m_pty1.SlavePath()), EMappingSource::Environment, QStringLiteral("VXB2710_COM1")},
        {QString::fromStdString(m_pty2.SlavePath()), EMappingSource::Setting, QStringLiteral("Device2")},
        {QStringLiteral("/dev/ttyS2"), EMappingSource::Default, QString()},
        {QStringLiteral("/dev/ttyS3"), EMappingSource::Default, QString()},
    };
    for (int i = 0; i < 4; ++i)
    {
        // A failure then names the port and not the index: i = 2 is reported as 3, for COM3.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(mappings[i].nPort, i + 1);
        EXPECT_EQ(mappings[i].strDevice, expected[i].strDevice);
        EXPECT_EQ(mappings[i].eSource, expected[i].eSource);
        EXPECT_EQ(mappings[i].strSourceName, expected[i].strName);
    }
}

TEST_F(SerialPortsTest, NamedPseudoTerminalsAreListedWithTheirStableNames)
{
    // The second argument puts the fake folder in place of the machine's own by-id folder.
    const auto devices = DiscoverDevices(PortMappings(), QString::fromStdString(m_byId.string()));
    const SSerialDevice* first = Find(devices, m_pty1.SlavePath());
    const SSerialDevice* second = Find(devices, m_pty2.SlavePath());
    // Both pointers are dereferenced below, so a missing device has to end the test here.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->strNamedBy, QStringLiteral("VXB2710_COM1"));
    // Without a by-id link the stable path falls back to the node; the second device, which has a
    // link, gives the link instead.
    EXPECT_EQ(first->StablePath(), QString::fromStdString(m_pty1.SlavePath()));
    EXPECT_EQ(second->strNamedBy, QStringLiteral("Device2"));
    EXPECT_EQ(second->strById, QString::fromStdString(m_stableName));
    EXPECT_EQ(second->StablePath(), QString::fromStdString(m_stableName));
    // The node and the link to it must not turn into two entries for COM2's device.
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(),
                            [&](const SSerialDevice& device) { return device.strNamedBy == "Device2"; }),
              1);

    // Named through its stable link, it is still the one device.
    StoreDeviceSetting(2, QString::fromStdString(m_stableName));
    const auto again = DiscoverDevices(PortMappings(), QString::fromStdString(m_byId.string()));
    // The sizes are compared with each other and not with a fixed number, because the machine may
    // have serial devices of its own.
    EXPECT_EQ(again.size(), devices.size());
}

TEST_F(SerialPortsTest, ListPortsReport)
{
    // The devices are filled in by hand, so the expected text does not depend on what is plugged
    // in.
    SSerialDevice usb;
    usb.strNode = QStringLiteral("/dev/ttyUSB0");
    usb.strById = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    usb.strVendor = QStringLiteral("FTDI");
    usb.strProduct = QStringLiteral("FT232R USB UART");
    usb.strSerialNumber = QStringLiteral("A50285BI");
    usb.strUsbId = QStringLiteral("0403:6001");
    SSerialDevice pty;
    pty.strNode = QString::fromStdString(m_pty1.SlavePath());
    pty.strNamedBy = QStringLiteral("VXB2710_COM1");
    auto mappings = PortMappings();
    StoreDeviceSetting(2, QString::fromStdString(m_stableName));
    // The mapping is read again after the setting is stored, since the array taken before still
    // holds the old path. Index 1 is COM2.
    mappings[1] = PortMappings()[1];
    StoreDeviceSetting(3, QStringLiteral("/dev/serial/by-id/unplugged"));
    mappings[2] = PortMappings()[2];

    const QString pty1 = QString::fromStdString(m_pty1.SlavePath());
    // %1 stands in two places and both are filled. COM2's link resolves, so its line adds the node
    // it leads to now; COM3's link leads nowhere and is reported as not present.
    const QString expected =
        QStringLiteral(
            "Serial devices:\n"
            "  /dev/ttyUSB0\n"
            "      by-id: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
            "      vendor: FTDI\n"
            "      product: FT232R USB UART\n"
            "      serial number: A50285BI\n"
            "      USB VID:PID: 0403:6001\n"
            "  %1\n"
            "      named by: VXB2710_COM1\n"
            "Ports:\n"
            "  COM1  %1  (environment VXB2710_COM1)\n"
            "  COM2  %2  (setting Device2; now %3)\n"
            "  COM3  /dev/serial/by-id/unplugged  (setting Device3; not present)\n")
            .arg(pty1, QString::fromStdString(m_stableName), QString::fromStdString(m_pty2.SlavePath()));
    const QString text = ListPortsText({usb, pty}, mappings);
    // Just the beginning is compared, which leaves COM4's line to the looser check below.
    EXPECT_EQ(text.left(expected.size()), expected);
    // COM4's default device may exist on this machine or not.
    EXPECT_TRUE(text.mid(expected.size()).startsWith(QStringLiteral("  COM4  /dev/ttyS3  (default")));
    EXPECT_TRUE(ListPortsText({}, mappings).startsWith(QStringLiteral("Serial devices:\n  none found\nPorts:\n")));
}

// The window through the corner's menu, as a user reaches it.
class SerialPortsWindowTest : public SerialPortsTest
{
protected:
    // A fatal failure in here skips the test body, but TearDown still runs and deletes the frame.
    void SetUp() override
    {
        // This is set before the frame is built. The rows test expects four empty state labels, so
        // no port may be open when the window appears.
        m_platform.m_mapSettings["Comm/Port"] = 0;
        m_pFrame = new CMainFrame(&m_platform, QStringLiteral("Control Panel"));
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        CMenuBarCorner* corner = m_pFrame->GetCorner();
        const QList<QAction*> entries = corner->Menu()->actions();
        // The entry is found by its exact text, mnemonic sign included, so renaming it in the menu
        // means changing it here too.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [](QAction* pAction) { return pAction->text() == "&Serial Ports..."; });
        ASSERT_NE(it, entries.end());
        (*it)->trigger();
        m_pCorner = corner->findChild<CPortCorner*>();
        ASSERT_NE(m_pCorner, nullptr);
        m_pDlg = m_pCorner->SerialPortsDlg();
        ASSERT_NE(m_pDlg, nullptr);
        ASSERT_TRUE(m_pDlg->isVisible());
    }
    // The frame was given a pointer to m_platform and QPointer owns nothing, so the frame is
    // deleted here, before the members go. Deleting a null pointer does no harm.
    void TearDown() override { delete m_pFrame.data(); }

    // A key that is absent gives an invalid QVariant, which tells a removed setting from one
    // stored as empty text.
    QVariant Setting(int port) { return Store().value(CQtPlatformServices::DeviceKey(port)); }
    // Looks the entry up by its data, not by the text shown. Setting the index from code does not
    // emit activated, which Qt keeps for the user's choice, so the signal is emitted by hand.
    void Choose(int port, const QString& path)
    {
        QComboBox* box = m_pDlg->DeviceBox(port);
        const int index = box->findData(path);
        ASSERT_GE(index, 0) << path.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    CFakePlatform m_platform;
    QPointer<CMainFrame> m_pFrame;
    CPortCorner* m_pCorner = nullptr;
    CSerialPortsDlg* m_pDlg = nullptr;
};

TEST_F(SerialPortsWindowTest, RowsShowEachMappingAndTheEnvironmentIsNotEditable)
{
    EXPECT_FALSE(m_pDlg->DeviceBox(1)->isEnabled());
    EXPECT_EQ(m_pDlg->DeviceBox(1)->currentData().toString(), QString::fromStdString(m_pty1.SlavePath()));
    EXPECT_EQ(m_pDlg->SourceLabel(1)->text(), QStringLiteral("environment VXB2710_COM1 (change it there)"));
    EXPECT_TRUE(m_pDlg->DeviceBox(2)->isEnabled());
    EXPECT_EQ(m_pDlg->SourceLabel(2)->text(), QStringLiteral("setting Device2"));
    EXPECT_EQ(m_pDlg->SourceLabel(3)->text(), QStringLiteral("default"));
    // The first entry of the box stands for the default.
    EXPECT_EQ(m_pDlg->DeviceBox(3)->currentIndex(), 0);
    for (int port = 1; port <= 4; ++port)
        EXPECT_EQ(m_pDlg->StateLabel(port)->text(), QString()) << port;
}

TEST_F(SerialPortsWindowTest, ChoicesAreKeptAsSettingsAndOpenOpensTheRow)
{
    // This window looks for stable names in the test's by-id folder.
    m_pDlg->close();
    // m_pDlg now points to this window, so Choose and the checks below work on it and no longer on
    // the one from the menu.
    m_pDlg =
        new CSerialPortsDlg(m_pFrame->GetView(), &m_platform, m_pFrame, {}, QString::fromStdString(m_byId.string()));
    m_pDlg->show();

    // A device picked from the list is kept by its stable name.
    Choose(3, QString::fromStdString(m_stableName));
    EXPECT_EQ(Setting(3).toString(), QString::fromStdString(m_stableName));
    EXPECT_EQ(m_pDlg->SourceLabel(3)->text(), QStringLiteral("setting Device3"));

    // Open on the row opens COM3 through that device.
    QTest::mouseClick(m_pDlg->OpenButton(3), Qt::LeftButton);
    EXPECT_EQ(m_pDlg->StateLabel(3)->text(), QStringLiteral("open"));
    const SPortStatus status = m_pFrame->GetView()->GetProcessor().GetBoardLink()->GetStatus();
    EXPECT_TRUE(status.bOpen);
    EXPECT_EQ(status.nPort, 3);
    // The setting holds the link, but the status reports the node behind it.
    EXPECT_EQ(status.strNode, m_pty2.SlavePath());
    EXPECT_TRUE(m_platform.m_astrMessages.empty());

    // A typed path is kept as it is; the default removes the setting.
    QLineEdit* edit = m_pDlg->DeviceBox(4)->lineEdit();
    // setText does not emit editingFinished, so the next line does it, as Enter or leaving the
    // field would.
    edit->setText(QStringLiteral("/dev/ttyACM0"));
    emit edit->editingFinished();
    EXPECT_EQ(Setting(4).toString(), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(m_pDlg->DeviceBox(4)->currentText(), QStringLiteral("/dev/ttyACM0"));
    // The null path is the data of the default entry.
    Choose(4, QString());
    EXPECT_FALSE(Setting(4).isValid());

    // Open on a row whose device is missing says why, and the row shows it.
    const std::string missing = (m_dir.Path() / "ttyUSB9").string();
    StoreDeviceSetting(4, QString::fromStdString(missing));
    // The setting was changed without the window's knowledge, so it has to read the mappings again
    // before the click.
    m_pDlg->Rescan();
    QTest::mouseClick(m_pDlg->OpenButton(4), Qt::LeftButton);
    ASSERT_EQ(m_platform.m_astrMessages.size(), 1u);
    EXPECT_EQ(m_platform.m_astrMessages[0], "Unable to open COM4\n\n" + missing + ": No such device");
    EXPECT_EQ(m_pDlg->StateLabel(4)->text(), QStringLiteral("No such device"));
    // The attempt on COM4 gave up COM3 although it failed, so row 3 no longer reads "open".
    EXPECT_EQ(m_pDlg->StateLabel(3)->text(), QString());
    m_pDlg->close();
}
}
