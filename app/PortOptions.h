#pragma once

#include "QtPlatformServices.h"

#include <string>

class CCommandProcessor;

// "vxb2710 --list-ports": the serial devices present and the device behind
// each of COM1 to COM4 with where that comes from, on standard output.
// Exit status 0.
int RunListPorts(int argc, char** argv);

// The number of "--port N": 1 to 4.
bool ParsePortOption(const char* text, int& port);

// Batch mode's platform services with "--port N": the start-up opens COMn
// instead of the remembered port, and the remembered port in the settings
// stays as it was. Without a port (0) they are the plain ones.
class CBatchPlatformServices : public CQtPlatformServices
{
public:
    explicit CBatchPlatformServices(int startPort);

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;

private:
    bool IsPortEntry(const std::string& section, const std::string& entry) const;

    int m_nStartPort;
};

// Batch mode: when the port of the start-up did not open, says which,
// which device and why on standard error.
void WarnIfStartPortClosed(CCommandProcessor& processor);
