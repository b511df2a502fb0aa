// The batch program in a hostile environment: a settings file whose port is
// garbage, and a working directory where the serial log cannot be created.

#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using namespace faults;

const std::string kVersionLine = "-> VXB2710 firmware version 1.0 (virtual)";

struct SRun
{
    int nStatus = -1;
    std::string strOut;
};

// Runs the batch program in `directory` (empty: a working directory that has
// been deleted) with the given extra environment; gives up after a minute.
SRun RunBatch(const std::string& script, const std::string& directory,
              const std::vector<std::pair<std::string, std::string>>& environment)
{
    SRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (directory.empty())
        {
            char pattern[] = "/tmp/vxb-gone-XXXXXX";
            if (!mkdtemp(pattern) || chdir(pattern) != 0 || rmdir(pattern) != 0)
                _exit(126);
        }
        else if (chdir(directory.c_str()) != 0)
            _exit(126);
        execl(VXB_PROGRAM, VXB_PROGRAM, "--batch", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd pfd {out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
        {
            kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.strOut.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

class BatchFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_board.SlavePath().empty());
        m_settings = m_dir.Path() / "config" / "Local AppWizard-Generated Applications" / "VXB2710.conf";
        std::filesystem::create_directories(m_settings.parent_path());
        WriteFile(m_dir.Path() / "s.txt", "open\nver\n");
    }

    std::vector<std::pair<std::string, std::string>> Environment() const
    {
        return {{"XDG_CONFIG_HOME", (m_dir.Path() / "config").string()},
                {"HOME", m_dir.Path().string()},
                {"VXB2710_COM1", m_board.SlavePath()}};
    }

    CTempDir m_dir;
    CBoardProcess m_board {{}};
    std::filesystem::path m_settings;
};

TEST_F(BatchFaultTest, GarbagePortSettingFallsBackToCom1)
{
    for (const std::string value : {"garbage", "", "1x", "99999999999999999999", "-"})
    {
        SCOPED_TRACE("Port=" + value);
        WriteFile(m_settings, "[Comm]\nPort=" + value + "\n");
        const SRun run = RunBatch((m_dir.Path() / "s.txt").string(), m_dir.Path().string(), Environment());
        EXPECT_EQ(run.nStatus, 0) << run.strOut;
        EXPECT_NE(run.strOut.find("Sent command: ver"), std::string::npos) << run.strOut;
        EXPECT_NE(run.strOut.find(kVersionLine), std::string::npos) << run.strOut;
        EXPECT_EQ(ReadFile(m_dir.Path() / "s.txt.log"), "> open\n1\n> ver\n\n");
        // The port that worked is what is stored for the next start.
        EXPECT_NE(ReadFile(m_settings).find("Port=1"), std::string::npos) << ReadFile(m_settings);
    }
}

TEST_F(BatchFaultTest, SerialLogThatCannotBeCreatedIsNoObstacle)
{
    const SRun run = RunBatch((m_dir.Path() / "s.txt").string(), "", Environment());
    EXPECT_EQ(run.nStatus, 0) << run.strOut;
    EXPECT_NE(run.strOut.find(kVersionLine), std::string::npos) << run.strOut;
    EXPECT_EQ(ReadFile(m_dir.Path() / "s.txt.log"), "> open\n1\n> ver\n\n");
}
}
