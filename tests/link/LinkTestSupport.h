#pragma once

#include "link/SerialLog.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace linktest
{
inline constexpr auto kDeadline = std::chrono::seconds(10);

// Polls `done` until it holds or the deadline passes.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline)
{
    return testsupport::WaitFor(done, limit);
}

// A pseudo-terminal: the test plays the board on the master side, the port
// under test opens the slave through VXB2710_COM<n>.
class CPseudoTerminal
{
public:
    CPseudoTerminal()
    {
        m_fdMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fdMaster >= 0 && grantpt(m_fdMaster) == 0 && unlockpt(m_fdMaster) == 0)
        {
            char name[128];
            if (ptsname_r(m_fdMaster, name, sizeof name) == 0)
                m_strSlave = name;
        }
    }
    ~CPseudoTerminal() { CloseMaster(); }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool Ok() const { return m_fdMaster >= 0 && !m_strSlave.empty(); }
    const std::string& SlavePath() const { return m_strSlave; }
    int Master() const { return m_fdMaster; }

    void ExportAs(int port) const { setenv(("VXB2710_COM" + std::to_string(port)).c_str(), m_strSlave.c_str(), 1); }

    void CloseMaster()
    {
        if (m_fdMaster >= 0)
            ::close(m_fdMaster);
        m_fdMaster = -1;
    }

    bool Write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size())
        {
            ssize_t n = ::write(m_fdMaster, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until `count` bytes came or the deadline passed.
    std::string Read(std::size_t count, std::chrono::milliseconds limit = kDeadline)
    {
        std::string data;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (data.size() < count)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd pfd {m_fdMaster, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[4096];
            ssize_t n = ::read(m_fdMaster, buffer, std::min(sizeof buffer, count - data.size()));
            if (n <= 0)
                break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }

private:
    int m_fdMaster = -1;
    std::string m_strSlave;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test runs in a fresh temporary folder with a fresh serial log.
class CLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldDir = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vxb-link-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_tempDir = pattern;
        std::filesystem::current_path(m_tempDir);
        CSerialLog::Start();
    }

    void TearDown() override
    {
        CSerialLog::Stop();
        for (int port = 1; port <= 4; ++port)
            unsetenv(("VXB2710_COM" + std::to_string(port)).c_str());
        std::filesystem::current_path(m_oldDir);
        std::error_code ignored;
        std::filesystem::remove_all(m_tempDir, ignored);
    }

    static std::string Log() { return ReadFile("rs232err.txt"); }

    std::filesystem::path m_oldDir;
    std::filesystem::path m_tempDir;
};
}
