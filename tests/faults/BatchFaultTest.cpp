// The batch program in a hostile environment: a settings file whose port is
// garbage, and a working directory where the serial log cannot be created.

#include "FaultSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdlib.h>

namespace
{
using namespace faults;

const std::string kVersionLine = "-> VXB2710 firmware version 1.0 (virtual)";

// Runs the batch program in `directory` (empty: a working directory that has
// been deleted) with the given extra environment; gives up after a minute.
SProgramRun RunBatch(const std::string& script, const std::string& directory,
                     const std::vector<std::pair<std::string, std::string>>& environment)
{
    CChildProcess::SOptions options;
    options.args = {VXB_PROGRAM, "--batch", script};
    for (const auto& [name, value] : environment)
        options.env.push_back(name + "=" + value);
    options.strDir = directory;
    if (directory.empty())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxb-gone-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return {};
        options.strDir = pattern;
        options.bRemoveDir = true;
    }
    options.stderrTo = CChildProcess::EStderr::Stdout;
    return RunProgram(options);
}

class BatchFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_board.GetSlavePath().empty());
        m_settings = m_dir.Path() / "config" / "Local AppWizard-Generated Applications" / "VXB2710.conf";
        std::filesystem::create_directories(m_settings.parent_path());
        WriteFile(m_dir.Path() / "s.txt", "open\nver\n");
    }

    std::vector<std::pair<std::string, std::string>> Environment() const
    {
        return {{"XDG_CONFIG_HOME", (m_dir.Path() / "config").string()},
                {"HOME", m_dir.Path().string()},
                {"VXB2710_COM1", m_board.GetSlavePath()}};
    }

    CTempDir m_dir;
    CBoardProcess m_board;
    std::filesystem::path m_settings;
};

TEST_F(BatchFaultTest, GarbagePortSettingFallsBackToCom1)
{
    for (const std::string value : {"garbage", "", "1x", "99999999999999999999", "-"})
    {
        SCOPED_TRACE("Port=" + value);
        WriteFile(m_settings, "[Comm]\nPort=" + value + "\n");
        const SProgramRun run = RunBatch((m_dir.Path() / "s.txt").string(), m_dir.Path().string(), Environment());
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
    const SProgramRun run = RunBatch((m_dir.Path() / "s.txt").string(), "", Environment());
    EXPECT_EQ(run.nStatus, 0) << run.strOut;
    EXPECT_NE(run.strOut.find(kVersionLine), std::string::npos) << run.strOut;
    EXPECT_EQ(ReadFile(m_dir.Path() / "s.txt.log"), "> open\n1\n> ver\n\n");
}
}
