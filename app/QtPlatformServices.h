#pragma once

#include "engine/PlatformServices.h"

#include <QString>

#include <atomic>

// The platform services on Qt Core: the settings store, the tick counter and
// the quit request, with terminal forms of the user-interaction services for
// batch mode. The desktop program derives from this class and overrides the
// interactive ones with real dialogs.
class CQtPlatformServices : public IPlatformServices
{
public:
    static constexpr const char* kOrganization = "Local AppWizard-Generated Applications";
    static constexpr const char* kApplication = "VXB2710";

    // The setting that names the device behind COMn: "Device<n>" in
    // section "Comm".
    static QString DeviceEntry(int port);
    static QString DeviceKey(int port);

    // Also points the serial layer at the "Comm/Device<n>" settings.
    CQtPlatformServices();
    virtual ~CQtPlatformServices();
    CQtPlatformServices(const CQtPlatformServices&) = delete;
    CQtPlatformServices& operator=(const CQtPlatformServices&) = delete;

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue) override;
    void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    std::uint32_t GetTickCount() override;
    void Sleep(std::uint32_t milliseconds) override;
    // Ends the running event loop; QuitRequested tells the main function.
    void PostQuit() override;

    // Terminal forms: nothing to beep, the pause text on standard output
    // waiting for Enter when standard input is a terminal, no file dialogs
    // (a cancel), the message on standard error.
    void MessageBeep() override;
    void PauseBox(const std::string& text) override;
    std::string OpenFileDialog() override;
    std::string SaveFileDialog() override;
    void MessageBox(const std::string& text) override;

    bool QuitRequested() const;

private:
    std::atomic<bool> m_bQuit{false};
};
