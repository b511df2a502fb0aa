// Bad script and log files: scripts that name each other, files that are
// folders, unreadable, binary, with a huge line, with Windows line ends or
// without a last line end, and log files that cannot be created. Each run
// must end with its message, run what can be run and lose nothing else.

#include "FaultSupport.h"

#include "engine/CommandProcessor.h"
#include "engine/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace faults;
using Lines = std::vector<std::string>;

std::string ScriptError(const std::string& name)
{
    return "Error - Unable to open \"" + name + "\" as script file.  Aborting script.";
}

std::string LogError(const std::string& name)
{
    return "Error - Unable to open \"" + name + "\" as log file.  Aborting script.";
}

std::string Complete(const std::string& script, const std::string& log)
{
    return "Script \"" + script + "\" complete.  Logged to \"" + log + "\".";
}

class ScriptFaultTest : public ::testing::Test
{
protected:
    ScriptFaultTest()
    {
        m_platform.m_mapSettings["Comm/Port"] = 0;
        m_pProcessor = std::make_unique<CCommandProcessor>(&m_window, &m_platform);
        m_pProcessor->RunCommand("hardware 0");
        m_window.Clear();
    }

    // Runs "script" with the given words; returns Execute's result.
    int Run(const std::string& words)
    {
        std::string line = "script " + words;
        std::string reply;
        return m_pProcessor->Execute(line, reply);
    }

    int RVol() { return m_pProcessor->GetBitfield("RVol", 1); }

    bool Printed(const std::string& text) const
    {
        for (const std::string& line : m_window.Lines())
        {
            if (line == text)
                return true;
        }
        return false;
    }

    CTempDir m_dir;
    CFakePlatform m_platform;
    CFakeNotifyWindow m_window;
    std::unique_ptr<CCommandProcessor> m_pProcessor;
};

TEST_F(ScriptFaultTest, ScriptsNamingEachOtherRunOnceEach)
{
    WriteFile("a.txt", "script b.txt b.log\nset RVol 6\n");
    WriteFile("b.txt", "script a.txt\nset TVol 3\n");
    EXPECT_EQ(Run("a.txt a.log"), 1);
    EXPECT_EQ(m_window.Lines(), (Lines{"a.txt> script b.txt b.log", "b.txt> script a.txt", ScriptError("a.txt"),
                                       "b.txt> set TVol 3", "Set( TVol: 3 ) succeeded.", Complete("b.txt", "b.log"),
                                       "a.txt> set RVol 6", "Set( RVol: 6 ) succeeded.", Complete("a.txt", "a.log")}));
    EXPECT_EQ(ReadFile("a.log"), "> script b.txt b.log\n\n> set RVol 6\n6\n");
    EXPECT_EQ(ReadFile("b.log"), "> script a.txt\n\n> set TVol 3\n3\n");
    // One beep, for the inner run that could not open a.txt.
    EXPECT_EQ(m_platform.m_nBeeps, 1);
    // The inner run did not create a log next to the busy script.
    EXPECT_FALSE(std::filesystem::exists("a.txt.log"));
}

// The same file under another name is still the same file: the inner run
// is refused, whatever path it uses.
TEST_F(ScriptFaultTest, SelfReferenceThroughOtherNamesIsRefused)
{
    WriteFile("a.txt", "script ./a.txt\nscript link.txt\nscript " + (m_dir.Path() / "a.txt").string() + "\n");
    WriteFile("b.txt", "script hard.txt\n");
    std::filesystem::create_symlink("a.txt", "link.txt");
    std::filesystem::create_hard_link("b.txt", "hard.txt");
    EXPECT_EQ(Run("a.txt"), 1);
    EXPECT_EQ(m_platform.m_nBeeps, 3);
    EXPECT_TRUE(Printed(ScriptError("./a.txt")));
    EXPECT_TRUE(Printed(ScriptError("link.txt")));
    EXPECT_EQ(Run("b.txt"), 1);
    EXPECT_TRUE(Printed(ScriptError("hard.txt")));
}

// A log name that is the script itself, or the log of an outer run, must not
// empty that file.
TEST_F(ScriptFaultTest, LogNamingABusyFileLeavesItIntact)
{
    const std::string script = "set RVol 9\n";
    WriteFile("a.txt", script);
    EXPECT_EQ(Run("a.txt a.txt"), 0);
    EXPECT_EQ(m_window.Lines(), Lines{LogError("a.txt")});
    EXPECT_EQ(ReadFile("a.txt"), script);
    EXPECT_EQ(RVol(), 4);

    WriteFile("outer.txt", "get RVol\nscript inner.txt outer.log\nget TVol\n");
    WriteFile("inner.txt", "set RVol 1\n");
    m_window.Clear();
    EXPECT_EQ(Run("outer.txt outer.log"), 1);
    EXPECT_TRUE(Printed(LogError("outer.log")));
    EXPECT_EQ(RVol(), 4);
    EXPECT_EQ(ReadFile("outer.log"), "> get RVol\n4\n> script inner.txt outer.log\n\n> get TVol\n10\n");
}

TEST_F(ScriptFaultTest, ScriptsThatCannotBeReadAreRefused)
{
    std::filesystem::create_directory("folder");
    for (const std::string name : {"folder", "missing.txt", ".", "/dev/null/none"})
    {
        SCOPED_TRACE(name);
        m_window.Clear();
        EXPECT_EQ(Run(name), 0);
        EXPECT_EQ(m_window.Lines(), Lines{ScriptError(name)});
        EXPECT_FALSE(std::filesystem::exists(name + ".log"));
    }
}

TEST_F(ScriptFaultTest, UnreadableScriptIsRefused)
{
    if (IsRoot())
        GTEST_SKIP() << "running as root: permission bits do not stop root from reading";
    WriteFile("secret.txt", "set RVol 9\n");
    ASSERT_EQ(chmod("secret.txt", 0), 0);
    EXPECT_EQ(Run("secret.txt"), 0);
    EXPECT_EQ(m_window.Lines(), Lines{ScriptError("secret.txt")});
    EXPECT_EQ(RVol(), 4);
}

TEST_F(ScriptFaultTest, LogThatCannotBeCreatedRunsNoLine)
{
    WriteFile("s.txt", "set RVol 9\n");
    WriteFile("plain-file", "x");
    std::filesystem::create_directory("logdir");
    for (const std::string log : {"no-such-folder/s.log", "plain-file/s.log", "logdir"})
    {
        SCOPED_TRACE(log);
        m_window.Clear();
        EXPECT_EQ(Run("s.txt " + log), 0);
        EXPECT_EQ(m_window.Lines(), Lines{LogError(log)});
        EXPECT_EQ(RVol(), 4) << "a line ran without its log";
    }
    EXPECT_EQ(ReadFile("plain-file"), "x");
}

TEST_F(ScriptFaultTest, LogInReadOnlyFolderIsRefused)
{
    if (IsRoot())
        GTEST_SKIP() << "running as root: a read-only folder does not stop root from writing";
    WriteFile("s.txt", "set RVol 9\n");
    std::filesystem::create_directory("ro");
    ASSERT_EQ(chmod("ro", 0555), 0);
    EXPECT_EQ(Run("s.txt ro/s.log"), 0);
    EXPECT_EQ(m_window.Lines(), Lines{LogError("ro/s.log")});
    EXPECT_EQ(RVol(), 4);
    chmod("ro", 0755);
}

TEST_F(ScriptFaultTest, BinaryScriptRunsToItsEnd)
{
    std::string bytes;
    for (int round = 0; round < 64; ++round)
    {
        for (int c = 0; c < 256; ++c)
            bytes += static_cast<char>((c * 37 + round) & 0xFF);
    }
    bytes += "\nset RVol 2\n";
    WriteFile("binary.bin", bytes);
    EXPECT_EQ(Run("binary.bin binary.log"), 1);
    EXPECT_TRUE(Printed(Complete("binary.bin", "binary.log")));
    EXPECT_EQ(RVol(), 2);
    // Every non-empty line is logged as it was read.
    const std::string log = ReadFile("binary.log");
    EXPECT_NE(log.find("> set RVol 2\n2\n"), std::string::npos);
    EXPECT_GT(log.size(), bytes.size() - 4096);
}

// A 10 MB line is refused with a message rather than cut and run; the lines
// around it run.
TEST_F(ScriptFaultTest, HugeLineIsSkippedAndTheRestRuns)
{
    const std::string huge(10u << 20, 'x');
    WriteFile("big.txt", "set RVol 1\nset " + huge + " 3\nset TVol 2\n");
    EXPECT_EQ(Run("big.txt big.log"), 1);
    EXPECT_EQ(RVol(), 1);
    EXPECT_EQ(m_pProcessor->GetBitfield("TVol", 1), 2);
    const Lines lines = m_window.Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "Error - Line 2 of \"big.txt\" is longer than " + std::to_string(CExclusiveFile::kMaxLine) +
                            " characters.  Skipped.");
    EXPECT_EQ(lines[5], Complete("big.txt", "big.log"));
    EXPECT_EQ(ReadFile("big.log"), "> set RVol 1\n1\n> set TVol 2\n2\n");
    EXPECT_EQ(m_platform.m_nBeeps, 1);
}

TEST_F(ScriptFaultTest, WindowsLineEndsAndMissingLastLineEnd)
{
    const struct
    {
        const char* pszName;
        std::string text;
    } cases[] = {
        {"crlf.txt", "set RVol 7\r\nget RVol\r\n\r\nset TVol 1\r\n"},
        {"noend.txt", "set RVol 7\nget RVol\n\nset TVol 1"},
        {"crlf-noend.txt", "set RVol 7\r\nget RVol\r\n\r\nset TVol 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pProcessor->RunCommand("set RVol 4");
        m_pProcessor->RunCommand("set TVol 10");
        WriteFile(c.pszName, c.text);
        EXPECT_EQ(Run(std::string(c.pszName) + " out.log"), 1);
        EXPECT_EQ(ReadFile("out.log"), "> set RVol 7\n7\n> get RVol\n7\n> set TVol 1\n1\n");
        EXPECT_EQ(RVol(), 7);
        EXPECT_EQ(m_pProcessor->GetBitfield("TVol", 1), 1);
    }
}
}
