#pragma once

#include <QString>

#include <array>
#include <vector>

// A serial device present on this machine, with what a user recognises it by.
struct SSerialDevice
{
    // The kernel's name, /dev/ttyUSB0.
    QString strNode;
    // Its stable name under /dev/serial/by-id, which stays the same in any
    // USB socket; empty when it has none.
    QString strById;
    QString strProduct;
    QString strVendor;
    QString strSerialNumber;
    // "0403:6001", empty when the system does not know it.
    QString strUsbId;
    // For a device found only because a port names it (a pseudo-terminal):
    // the environment variable or setting that does.
    QString strNamedBy;

    // The name to keep in the settings: the stable one when there is one.
    QString StablePath() const;
    // One line for lists: the kernel name and what the system knows.
    QString Summary() const;
};

enum class EMappingSource
{
    Environment,
    Setting,
    Default,
};

// The device behind COMn and where that choice comes from.
struct SPortMapping
{
    int nPort = 0;
    QString strDevice;
    EMappingSource eSource = EMappingSource::Default;
    // "VXB2710_COM1" or "Device1"; empty for the default.
    QString strSourceName;
};

inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 4;
inline constexpr const char* kSerialById = "/dev/serial/by-id";

// COM1 to COM4 as the serial layer will open them now.
std::array<SPortMapping, kLastPort> PortMappings();

// The serial devices present (Qt's enumeration), their stable names from
// byIdDir, and the devices the ports name that the enumeration leaves out
// (pseudo-terminals), each once.
std::vector<SSerialDevice> DiscoverDevices(const std::array<SPortMapping, kLastPort>& mappings,
                                           const QString& byIdDir = QString::fromLatin1(kSerialById));

// The report of "vxb2710 --list-ports".
QString ListPortsText(const std::vector<SSerialDevice>& devices, const std::array<SPortMapping, kLastPort>& mappings);

// Keeps a device for COMn as its "Device<n>" setting; an empty path goes
// back to the default.
void StoreDeviceSetting(int port, const QString& path);
