#pragma once

// Fakes shared by the fuzz targets: a platform whose dialogs answer "" and
// whose clock only moves when "delay" sleeps, a notify window that counts
// what it is given, and a private working folder.

#include "engine/PlatformServices.h"
#include "registers/NotifyWindow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz
{
class CPlatform : public IPlatformServices
{
public:
    // 0 is not a valid port, so the processor's start-up "open" opens nothing.
    int GetProfileInt(const std::string&, const std::string&, int) override { return 0; }
    void WriteProfileInt(const std::string&, const std::string&, int) override {}
    std::uint32_t GetTickCount() override { return m_nTick; }
    // "delay" with any number finishes at once: sleeping advances the clock.
    void Sleep(std::uint32_t milliseconds) override { m_nTick += milliseconds == 0 ? 1 : milliseconds; }
    void MessageBeep() override {}
    void PauseBox(const std::string&) override {}
    std::string OpenFileDialog() override { return {}; }
    void PostQuit() override {}
    std::string SaveFileDialog() override { return {}; }
    void MessageBox(const std::string&) override {}

private:
    std::uint32_t m_nTick = 1000;
};

class CNotifyWindow : public INotifyWindow
{
public:
    void PostRefresh(int) override { ++m_nRefreshes; }
    void SendPrint(const std::string& text, int) override
    {
        ++m_nLines;
        m_nBytes += text.size();
    }
    void ServicePendingPrints() override {}

    std::size_t m_nLines = 0;
    std::size_t m_nBytes = 0;
    std::size_t m_nRefreshes = 0;
};

inline std::filesystem::path& ScratchFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// Moves the process into a fresh temporary folder, removed again at exit,
// and points every COM port at a device that does not exist, so nothing the
// input names can reach a real file or port outside the folder.
inline std::filesystem::path EnterScratchFolder(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
    {
        std::perror("mkdtemp");
        std::abort();
    }
    ScratchFolder() = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(ScratchFolder(), ec);
    });
    std::filesystem::current_path(pattern);
    for (int port = 0; port <= 9; ++port)
        setenv(("VXB2710_COM" + std::to_string(port)).c_str(), "/nonexistent/vxb-fuzz-tty", 1);
    return pattern;
}

// "script" may name any path; the fuzzer must not create or read files
// outside its folder, so a slash in a script line becomes an underscore.
inline std::string Confine(std::string line)
{
    const std::size_t first = line.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string::npos && line.compare(first, 6, "script") == 0)
    {
        for (char& c : line)
        {
            if (c == '/')
                c = '_';
        }
    }
    return line;
}

// Removes everything a run left in the folder.
inline void EmptyFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}
}
