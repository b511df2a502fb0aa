/*
 * Carries the port options of the command line: the port listing, the check of a port number, and
 * a start port that holds for one run. CBatchPlatformServices answers reads of the port setting
 * with its own number and drops writes to it, while other entries pass through to
 * CQtPlatformServices.
 */
#include "PortOptions.h"

#include "PortDiscovery.h"

#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int RunListPorts(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Installs the "Device<n>" lookup the mappings read.
    CQtPlatformServices platform;
    // Taken once, so both halves of the report describe the same mappings.
    const auto mappings = PortMappings();
    std::fputs(ListPortsText(DiscoverDevices(mappings), mappings).toLocal8Bit().constData(), stdout);
    return 0;
}

// Leaves port untouched on failure. No digits ("") and trailing text ("2x") are refused; a number
// too large for long comes back as the largest long and fails the range check.
bool ParsePortOption(const char* text, int& port)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < kFirstPort || number > kLastPort)
        return false;
    port = static_cast<int>(number);
    return true;
}

CBatchPlatformServices::CBatchPlatformServices(int startPort) : m_nStartPort(startPort)
{
}

bool CBatchPlatformServices::IsPortEntry(const std::string& section, const std::string& entry) const
{
    return m_nStartPort != 0 && section == CCommandProcessor::kSettingsSection &&
           entry == CCommandProcessor::kSettingsPort;
}

int CBatchPlatformServices::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    if (IsPortEntry(section, entry))
        return m_nStartPort;
    return CQtPlatformServices::GetProfileInt(section, entry, defaultValue);
}

void CBatchPlatformServices::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    if (!IsPortEntry(section, entry))
        CQtPlatformServices::WriteProfileInt(section, entry, value);
}

void WarnIfStartPortClosed(CCommandProcessor& processor)
{
    const SPortStatus status = processor.GetBoardLink()->GetStatus();
    // A stored 0 tries no port, and says nothing.
    if (status.bOpen || status.strOpenError.empty())
        return;
    std::fprintf(stderr, "vxb2710: warning: unable to open COM%d (%s): %s\n", status.nPort, status.strDevice.c_str(),
                 status.strOpenError.c_str());
}
