#pragma once

// Fakes of the platform services and the notify window, and small helpers
// (temporary working folder, environment variable, pseudo-terminal) for tests
// of the command engine and of what builds on it.

#include "engine/PlatformServices.h"
#include "registers/NotifyWindow.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Settings in a map, a tick counter that only Sleep advances, and a record of
// every interaction.
class CFakePlatform : public IPlatformServices
{
public:
    std::map<std::string, int> m_mapSettings; // "section/entry"
    std::uint32_t m_nTick = 1000;
    std::vector<std::uint32_t> m_anSleeps;
    int m_nBeeps = 0;
    int m_nQuits = 0;
    int m_nOpenDialogs = 0;
    std::vector<std::string> m_astrPauseTexts;
    std::vector<std::string> m_astrMessages;
    std::deque<std::string> m_astrDialogPaths; // answers of the file dialogs; "" (cancel) when empty
    std::function<void()> m_fnOnPause;
    // Sleep for real as well, for tests in which the board must have time
    // to answer while the UI thread is held.
    bool m_bSleepForReal = false;

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) override
    {
        auto it = m_mapSettings.find(section + "/" + entry);
        return it == m_mapSettings.end() ? defaultValue : it->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override
    {
        m_mapSettings[section + "/" + entry] = value;
    }
    std::uint32_t GetTickCount() override { return m_nTick; }
    void Sleep(std::uint32_t milliseconds) override
    {
        m_anSleeps.push_back(milliseconds);
        m_nTick += milliseconds;
        if (m_bSleepForReal)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    void MessageBeep() override { ++m_nBeeps; }
    void PauseBox(const std::string& text) override
    {
        m_astrPauseTexts.push_back(text);
        if (m_fnOnPause)
            m_fnOnPause();
    }
    std::string OpenFileDialog() override
    {
        ++m_nOpenDialogs;
        return NextPath();
    }
    void PostQuit() override { ++m_nQuits; }
    std::string SaveFileDialog() override { return NextPath(); }
    void MessageBox(const std::string& text) override { m_astrMessages.push_back(text); }

private:
    std::string NextPath()
    {
        if (m_astrDialogPaths.empty())
            return std::string();
        std::string path = m_astrDialogPaths.front();
        m_astrDialogPaths.pop_front();
        return path;
    }
};

// Records console lines and refreshes; callable from any thread. Lines sent
// while m_bExists is false are dropped, like those of a view whose window
// does not exist.
class CFakeNotifyWindow : public INotifyWindow
{
public:
    bool m_bExists = true;

    void PostRefresh(int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nRefreshes;
    }
    void SendPrint(const std::string& text, int newline) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bExists)
            m_astrLines.push_back(newline ? text : text + "<no newline>");
    }
    void ServicePendingPrints() override {}

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_astrLines;
    }
    int Refreshes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nRefreshes;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_astrLines.clear();
        m_nRefreshes = 0;
    }
    // Waits up to the deadline for a line equal to text.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            for (const std::string& line : Lines())
            {
                if (line == text)
                    return true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ::usleep(2000);
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_astrLines;
    int m_nRefreshes = 0;
};

// A fresh folder that is the working directory while the object lives.
class CTempDir
{
public:
    CTempDir()
    {
        char pattern[] = "/tmp/vxb-test-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
    }
    ~CTempDir()
    {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

// Sets an environment variable and restores it afterwards.
class CScopedEnv
{
public:
    CScopedEnv(const std::string& name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name.c_str()))
        {
            m_bHad = true;
            m_old = old;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_bHad)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_bHad = false;
};

// A pseudo-terminal: the program opens the slave as a COM port, the test
// reads and writes the master as the board would.
class CPseudoTerminal
{
public:
    CPseudoTerminal()
    {
        m_fdMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fdMaster < 0 || ::grantpt(m_fdMaster) != 0 || ::unlockpt(m_fdMaster) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_strSlave = ::ptsname(m_fdMaster);
        // Keep the slave open here too, so the master never sees a hang-up
        // between the program's close and its next open.
        m_fdSlave = ::open(m_strSlave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (m_fdSlave >= 0 && ::tcgetattr(m_fdSlave, &tio) == 0)
        {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fdSlave, TCSANOW, &tio);
        }
    }
    ~CPseudoTerminal()
    {
        if (m_fdSlave >= 0)
            ::close(m_fdSlave);
        if (m_fdMaster >= 0)
            ::close(m_fdMaster);
    }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    const std::string& SlavePath() const { return m_strSlave; }
    int MasterFd() const { return m_fdMaster; }

    // Everything received so far plus what arrives until text is among it or
    // the time-out passes.
    std::string ReadUntil(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_strReceived.find(text) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            ReadFor(left.count() < 50 ? left.count() : 50);
        }
        return m_strReceived;
    }
    // What arrives within the given time.
    std::string ReadFor(long milliseconds)
    {
        pollfd pfd{m_fdMaster, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(milliseconds)) > 0 && (pfd.revents & POLLIN))
        {
            char buffer[4096];
            const ssize_t n = ::read(m_fdMaster, buffer, sizeof buffer);
            if (n > 0)
                m_strReceived.append(buffer, static_cast<std::size_t>(n));
        }
        return m_strReceived;
    }
    void ClearReceived() { m_strReceived.clear(); }
    void Write(const std::string& text)
    {
        if (::write(m_fdMaster, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("pseudo-terminal write failed");
    }

private:
    int m_fdMaster = -1;
    int m_fdSlave = -1;
    std::string m_strSlave;
    std::string m_strReceived;
};
