/*
 * Gathers which device each COM port leads to and which serial devices are present, and turns both
 * into text. PortMappings asks the serial layer for each port's path; DiscoverDevices takes that
 * result, adds what the enumeration and the by-id links know, and ListPortsText prints the two
 * together. Paths are compared only after NodeOf has resolved them, so a link and the node behind
 * it count as one device. StoreDeviceSetting writes the setting that a later PortMappings call can
 * see.
 */
#include "PortDiscovery.h"

#include "QtPlatformServices.h"

#include "link/DeviceWatch.h"
#include "link/RS232.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace
{
QString Hex4(quint16 value)
{
    // Pads with zeros to four lower-case digits: 1027 is 403 in hexadecimal and becomes "0403".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Where a link leads; the path itself when it leads nowhere.
QString NodeOf(const QString& path)
{
    const std::string node = DeviceNode(path.toStdString());
    return node.empty() ? path : QString::fromStdString(node);
}

// Leaves strById and strNamedBy empty; DiscoverDevices fills them in where they apply.
SSerialDevice FromInfo(const QSerialPortInfo& info)
{
    SSerialDevice device;
    device.strNode = info.systemLocation();
    device.strProduct = info.description();
    device.strVendor = info.manufacturer();
    device.strSerialNumber = info.serialNumber();
    // Half an id would be useless to a reader, so strUsbId stays empty unless both numbers are
    // known.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        device.strUsbId = Hex4(info.vendorIdentifier()) + QLatin1Char(':') + Hex4(info.productIdentifier());
    return device;
}

QString SourceText(const SPortMapping& mapping)
{
    switch (mapping.eSource)
    {
    case EMappingSource::Environment:
        return QStringLiteral("environment ") + mapping.strSourceName;
    case EMappingSource::Setting:
        return QStringLiteral("setting ") + mapping.strSourceName;
    case EMappingSource::Default:
        break;
    }
    return QStringLiteral("default");
}
}

QString SSerialDevice::StablePath() const
{
    return strById.isEmpty() ? strNode : strById;
}

// Empty fields drop out together with their label. A node "/dev/ttyUSB0" with only serial number
// "A1" and id "0403:6001" gives "ttyUSB0 (serial A1, USB 0403:6001)"; with nothing known it is
// just "ttyUSB0".
QString SSerialDevice::Summary() const
{
    QStringList parts;
    for (const QString& part : {strVendor, strProduct})
    {
        if (!part.isEmpty())
            parts << part;
    }
    if (!strSerialNumber.isEmpty())
        parts << QStringLiteral("serial ") + strSerialNumber;
    if (!strUsbId.isEmpty())
        parts << QStringLiteral("USB ") + strUsbId;
    if (!strNamedBy.isEmpty())
        parts << QStringLiteral("named by ") + strNamedBy;
    QString name = strNode;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    return parts.isEmpty() ? name : name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

std::array<SPortMapping, kLastPort> PortMappings()
{
    std::array<SPortMapping, kLastPort> mappings;
    for (int port = kFirstPort; port <= kLastPort; ++port)
    {
        // COM1 goes to slot 0 and COM4 to slot 3. The array has kLastPort slots, which fits only
        // because kFirstPort is 1.
        SPortMapping& mapping = mappings[port - kFirstPort];
        mapping.nPort = port;
        std::string path;
        // The call also fills path, which is used after the switch whatever the source was.
        switch (CRS232::DeviceSource(port, path))
        {
        case CRS232::EDeviceSource::Environment:
            mapping.eSource = EMappingSource::Environment;
            mapping.strSourceName = QString::fromStdString(CRS232::DeviceVariable(port));
            break;
        case CRS232::EDeviceSource::Lookup:
            mapping.eSource = EMappingSource::Setting;
            mapping.strSourceName = CQtPlatformServices::DeviceEntry(port);
            break;
        case CRS232::EDeviceSource::Default:
            mapping.eSource = EMappingSource::Default;
            break;
        }
        mapping.strDevice = QString::fromStdString(path);
    }
    return mappings;
}

// The order of the passes matters: enumerated devices first, then those only a port names, then
// the by-id links, so that a link can be attached to a device from either pass.
std::vector<SSerialDevice> DiscoverDevices(const std::array<SPortMapping, kLastPort>& mappings, const QString& byIdDir)
{
    std::vector<SSerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.push_back(FromInfo(info));

    // Expects a node already resolved by NodeOf. It sees devices added later, but push_back can
    // invalidate the iterator it returns, so use that before adding more.
    const auto find = [&devices](const QString& node) {
        return std::find_if(devices.begin(), devices.end(),
                            [&node](const SSerialDevice& device) { return NodeOf(device.strNode) == node; });
    };
    // Pseudo-terminals (the virtual board) are no serial ports to the
    // system; a port that names one still leads to it.
    for (const SPortMapping& mapping : mappings)
    {
        // A default path is nobody's choice, so it adds no device of its own; a chosen path that
        // does not exist is no device present.
        if (mapping.eSource == EMappingSource::Default || !QFileInfo::exists(mapping.strDevice))
            continue;
        const QString node = NodeOf(mapping.strDevice);
        // When two ports name the same pseudo-terminal, the first one adds it and the second finds
        // it here, so strNamedBy tells the lower port's source.
        if (find(node) != devices.end())
            continue;
        SSerialDevice device;
        device.strNode = node;
        device.strNamedBy = mapping.strSourceName;
        devices.push_back(device);
    }

    const QDir dir(byIdDir);
    // QDir::System is needed because the links lead to device files, which QDir::Files alone
    // leaves out. The list is sorted by name, so of several links to one device the first in that
    // order is kept. A missing directory gives an empty list.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
    {
        const auto it = find(NodeOf(entry.filePath()));
        if (it != devices.end() && it->strById.isEmpty())
            it->strById = entry.filePath();
    }
    // Plain text order, so ttyUSB10 comes before ttyUSB2.
    std::sort(devices.begin(), devices.end(),
              [](const SSerialDevice& a, const SSerialDevice& b) { return a.strNode < b.strNode; });
    return devices;
}

QString ListPortsText(const std::vector<SSerialDevice>& devices, const std::array<SPortMapping, kLastPort>& mappings)
{
    QString text = QStringLiteral("Serial devices:\n");
    if (devices.empty())
        text += QStringLiteral("  none found\n");
    for (const SSerialDevice& device : devices)
    {
        text += QStringLiteral("  ") + device.strNode + QLatin1Char('\n');
        const std::pair<const char*, QString> fields[] = {
            {"by-id", device.strById},        {"vendor", device.strVendor},
            {"product", device.strProduct},   {"serial number", device.strSerialNumber},
            {"USB VID:PID", device.strUsbId}, {"named by", device.strNamedBy},
        };
        for (const auto& [name, value] : fields)
        {
            if (!value.isEmpty())
                text += QStringLiteral("      %1: %2\n").arg(QString::fromLatin1(name), value);
        }
    }
    text += QStringLiteral("Ports:\n");
    for (const SPortMapping& mapping : mappings)
    {
        QString where = SourceText(mapping);
        // NodeOf gives a missing path back unchanged, so absence needs its own test, made first. A
        // by-id link that is present gets "; now /dev/ttyUSB0" or the like.
        const QString node = NodeOf(mapping.strDevice);
        if (!QFileInfo::exists(mapping.strDevice))
            where += QStringLiteral("; not present");
        else if (node != mapping.strDevice)
            where += QStringLiteral("; now ") + node;
        // The number goes in first, then both texts in one call, so a "%1" inside a path is not
        // taken for a placeholder.
        text += QStringLiteral("  COM%1  %2  (%3)\n").arg(mapping.nPort).arg(mapping.strDevice, where);
    }
    return text;
}

void StoreDeviceSetting(int port, const QString& path)
{
    QSettings settings(QString::fromLatin1(CQtPlatformServices::kOrganization),
                       QString::fromLatin1(CQtPlatformServices::kApplication));
    if (path.isEmpty())
        settings.remove(CQtPlatformServices::DeviceKey(port));
    else
        settings.setValue(CQtPlatformServices::DeviceKey(port), path);
    // Writes the change out now rather than when Qt gets round to it.
    settings.sync();
}
