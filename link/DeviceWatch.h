#pragma once

#include <string>

// The device node a path leads to through its links (/dev/ttyUSB0 for a
// /dev/serial/by-id name); empty when it leads nowhere.
std::string DeviceNode(const std::string& path);

// Waits, without a thread and without using the CPU, for a device path to
// be there again (a USB adapter plugged back, its /dev/serial/by-id name
// made anew). It watches with inotify the deepest folder of the path that
// exists (so /dev when /dev/serial is gone too) and, once the path is
// there, the device node it leads to, for the permissions udev sets a
// moment later. The owner polls GetFd() for reading and calls Check().
class CDeviceWatch
{
public:
    explicit CDeviceWatch(std::string path);
    ~CDeviceWatch();
    CDeviceWatch(const CDeviceWatch&) = delete;
    CDeviceWatch& operator=(const CDeviceWatch&) = delete;

    // Readable when something on the way to the device changed; -1 when
    // the system gave no watch (then Check() only looks).
    int GetFd() const;
    // Takes what is pending, moves the watches, and tells whether the path
    // leads to something now.
    bool Check();

    const std::string& GetPath() const { return m_strPath; }

private:
    void Rewatch();
    void Unwatch(int& watch);

    std::string m_strPath;
    int m_hNotify = -1;
    int m_nFolderWatch = -1;
    int m_nNodeWatch = -1;
    std::string m_strFolder;
    std::string m_strNode;
};
