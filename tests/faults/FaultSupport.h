#pragma once

// Helpers of the fault tests: the virtual board as a child process, a notify
// window that keeps only what a flood cannot blow up, and figures of this
// process (resident memory, CPU time, open descriptors).

#include "engine/EngineFakes.h"
#include "registers/NotifyWindow.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults
{
inline constexpr auto kDeadline = std::chrono::seconds(30);

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline)
{
    return testsupport::WaitFor(done, limit);
}

// The virtual board in a child process. Its standard input is a pipe we
// hold, so it also stops when this process dies.
class CBoardProcess
{
public:
    explicit CBoardProcess(const std::vector<std::string>& options)
    {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(in[0], 0);
            dup2(out[1], 1);
            std::vector<char*> argv;
            std::string program = VXB_BOARD_PROGRAM;
            argv.push_back(program.data());
            std::vector<std::string> copies = options;
            for (std::string& option : copies)
                argv.push_back(option.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_fdStdin = in[1];
        m_fdStdout = out[0];
        m_strSlave = ReadFirstLine();
    }

    ~CBoardProcess() { Stop(); }
    CBoardProcess(const CBoardProcess&) = delete;
    CBoardProcess& operator=(const CBoardProcess&) = delete;

    // The pseudo-terminal's slave path, empty when the board did not start.
    const std::string& SlavePath() const { return m_strSlave; }

    // True once the board has ended by itself (a hang-up ends it).
    bool HasExited()
    {
        if (m_pid <= 0)
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return true;
        }
        return false;
    }

    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_fdStdin >= 0)
            close(m_fdStdin);
        if (m_fdStdout >= 0)
            close(m_fdStdout);
        m_fdStdin = m_fdStdout = -1;
    }

private:
    std::string ReadFirstLine()
    {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.empty() || line.back() != '\n')
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd pfd {m_fdStdout, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char c = 0;
            if (read(m_fdStdout, &c, 1) != 1)
                return {};
            line += c;
        }
        line.pop_back();
        return line;
    }

    pid_t m_pid = -1;
    int m_fdStdin = -1;
    int m_fdStdout = -1;
    std::string m_strSlave;
};

// Counts console lines, keeps the start of the first kKept of them (the
// first kKeptLength characters) and counts the lines
// it was told to watch for, so a flood costs no memory here. Callable from
// any thread.
class CCountingWindow : public INotifyWindow
{
public:
    static constexpr std::size_t kKept = 4096;
    static constexpr std::size_t kKeptLength = 512;

    void PostRefresh(int) override { ++m_nRefreshes; }
    void SendPrint(const std::string& text, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nLines;
        m_nBytes += text.size();
        if (m_astrKept.size() < kKept)
            m_astrKept.push_back(text.substr(0, kKeptLength));
        m_strLast = text;
        if (auto it = m_mapWatched.find(text); it != m_mapWatched.end())
            ++it->second;
    }

    void Watch(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mapWatched.emplace(text, 0);
    }
    int Seen(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_mapWatched.find(text);
        return it == m_mapWatched.end() ? 0 : it->second;
    }
    void ServicePendingPrints() override {}

    std::vector<std::string> Kept() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_astrKept;
    }
    std::string Last() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strLast;
    }
    std::size_t Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nLines;
    }
    std::size_t Bytes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nBytes;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_astrKept.clear();
        m_strLast.clear();
        m_nLines = 0;
        m_nBytes = 0;
        for (auto& watched : m_mapWatched)
            watched.second = 0;
    }

    std::atomic<std::size_t> m_nRefreshes{0};

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_astrKept;
    std::string m_strLast;
    std::map<std::string, int> m_mapWatched;
    std::size_t m_nLines = 0;
    std::size_t m_nBytes = 0;
};

inline long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

inline double CpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

inline std::uintmax_t FileSize(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool IsRoot()
{
    return geteuid() == 0;
}
}
