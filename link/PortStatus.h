#pragma once

#include <string>

// The state of the serial connection as the displays show it.
struct SPortStatus
{
    // The open port, else the one last opened or tried, and its device.
    int nPort = 0;
    std::string strDevice;
    // The device node that path led to when it was opened or tried (the
    // kernel's /dev/ttyUSB0 behind a /dev/serial/by-id name).
    std::string strNode;
    bool bOpen = false;
    // The receive thread saw the device go while the port was open.
    bool bDeviceLost = false;
    // The last write failed (no port, device gone, write error); a write
    // that works and every open clear it.
    bool bWriteFailed = false;
    // Why the last open failed, in words; empty once a port opened.
    std::string strOpenError;
    // Every register word has been read back from the board since the port
    // opened, so the register bank holds what the chip holds.
    bool bBoardRead = false;

    bool operator==(const SPortStatus&) const = default;
};
