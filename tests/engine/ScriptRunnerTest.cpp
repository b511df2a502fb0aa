/*
 * Runs small script files through the processor's "script" command and checks what is left behind:
 * the log file, the lines in the window and the number of beeps. The fixture's Run hands a command
 * line to a CCommandProcessor built on a fake window and a fake platform, and the tests then read
 * those fakes and the files on disk. In the log a line that ran follows "> " and then comes its
 * reply, which is an empty line for a failed command; comments and blank lines get no reply line.
 * The fakes keep counting across runs, so tests clear them or expect running totals.
 */
#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"

#include "engine/CommandProcessor.h"
#include "engine/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <sys/file.h>

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace
{
using Lines = std::vector<std::string>;

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// A processor with no port open (COM1 leads nowhere) in a fresh folder.
class ScriptRunnerTest : public ::testing::Test
{
protected:
    ScriptRunnerTest() : m_com1("VXB2710_COM1", (m_dir.Path() / "absent").string())
    {
        m_pProcessor = std::make_unique<CCommandProcessor>(&m_window, &m_platform);
        // Lines printed while the processor is built must not count in a test that compares the
        // whole window.
        m_window.Clear();
    }

    // The result is 1 for a script that ran to its end, even with failing lines in it, and 0 when
    // the script or its log could not be opened. Execute must also leave the reply string alone,
    // which the "keep" marker shows.
    int Run(const std::string& line)
    {
        std::string copy = line;
        std::string reply = "keep";
        const int result = m_pProcessor->Execute(copy, reply);
        EXPECT_EQ(reply, "keep");
        return result;
    }

    // The order matters: m_com1 is built from m_dir's path, and the processor, declared last, is
    // destroyed before the window and platform it was given pointers to.
    CTempDir m_dir;
    CScopedEnv m_com1;
    CFakePlatform m_platform;
    CFakeNotifyWindow m_window;
    std::unique_ptr<CCommandProcessor> m_pProcessor;
};

struct LogCase
{
    const char* pszName;
    std::string strScript;
    // Expected bytes of the whole log, compared exactly, so a stray or missing line end fails the
    // case.
    std::string strLog;
    int nBeeps;
};

// A comment line counts one beep, as the cases with nothing but a comment show; in the first case
// that one beep is the comment's, and the failing "ver" adds none. Strings with a zero byte need
// their length spelled out, or they would end at it: 9 bytes of script become 11 in the log with
// the "> " in front.
const LogCase kLogCases[] = {
    {"comment, board command, empty line", "// first\nver\n\n", "> // first\n> ver\n\n", 1},
    {"get", "get RVol\n", "> get RVol\n4\n", 0},
    {"usage error", "set RVol\n", "> set RVol\nUsage: set string(Bitfield name) decint(Data)\n", 1},
    {"last line without line end", "set RVol 3\nget RVol", "> set RVol 3\n3\n> get RVol\n3\n", 0},
    {"Windows line ends", "get RVol\r\n// x\r\n\r\n", "> get RVol\n4\n> // x\n", 1},
    {"blanks and indentation kept", "   \n  get RVol  \n", ">    \n>   get RVol  \n4\n", 1},
    {"failures logged empty", "nope\nopen 9\n? zz\nget Nope\n", "> nope\n\n> open 9\n\n> ? zz\n\n> get Nope\n\n", 4},
    {"replies of hardware and open", "hardware 0\nhardware -q\nopen\n",
     "> hardware 0\n0\n> hardware -q\n0\n> open\n0\n", 0},
    {"binary bytes", std::string("// a\0b\x01\xff\n", 9), std::string("> // a\0b\x01\xff\n", 11), 1},
    {"long line", "// " + std::string(200000, 'x') + "\n", "> // " + std::string(200000, 'x') + "\n", 1},
    // Only a carriage return before a line feed ends the line with it.
    {"carriage return ending the last line", "get Mic\r", "> get Mic\r\n1\n", 0},
    {"lone carriage return as the last line", "get Mic\n\r", "> get Mic\n1\n> \r\n", 1},
    {"carriage return inside a line", "// a\rb\n", "> // a\rb\n", 1},
};

TEST_F(ScriptRunnerTest, LogHoldsEachLineAndItsReply)
{
    for (const LogCase& c : kLogCases)
    {
        SCOPED_TRACE(c.pszName);
        // A new processor brings the fields back to their starting values. Without it the case
        // that sets RVol to 3 would make the later cases read 3 where they expect 4.
        m_pProcessor = std::make_unique<CCommandProcessor>(&m_window, &m_platform);
        m_platform.m_nBeeps = 0;
        m_window.Clear();
        WriteFile("t.txt", c.strScript);
        EXPECT_EQ(Run("script t.txt"), 1);
        EXPECT_EQ(ReadFile("t.txt.log"), c.strLog);
        EXPECT_EQ(m_platform.m_nBeeps, c.nBeeps);
        const Lines lines = m_window.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Script \"t.txt\" complete.  Logged to \"t.txt.log\".");
    }
}

TEST_F(ScriptRunnerTest, ConsoleEchoesEachLineWithTheScriptName)
{
    WriteFile("test.txt", "// c\n\nver\n  get RVol\n");
    EXPECT_EQ(Run("script test.txt run.log"), 1);
    // The empty second line leaves no trace in the window or the log, while the indentation of the
    // last line is kept in both. The failed "ver" does not stop the script.
    EXPECT_EQ(m_window.Lines(),
              (Lines{"test.txt> // c", "test.txt> ver", "Error sending command: ver\r", "test.txt>   get RVol",
                     "Get( RVol: 4 ) succeeded.", "Script \"test.txt\" complete.  Logged to \"run.log\"."}));
    EXPECT_EQ(ReadFile("run.log"), "> // c\n> ver\n\n>   get RVol\n4\n");
    EXPECT_FALSE(Exists("test.txt.log"));
}

TEST_F(ScriptRunnerTest, ScriptThatNamesItselfRunsOnce)
{
    WriteFile("s.txt", "script s.txt\nget RVol\n");
    EXPECT_EQ(Run("script s.txt"), 1);
    // The outer run still holds s.txt, so the inner command cannot open it. That costs one beep
    // and an empty reply in the log, and the outer run goes on with its next line.
    EXPECT_EQ(m_window.Lines(),
              (Lines{"s.txt> script s.txt", "Error - Unable to open \"s.txt\" as script file.  Aborting script.",
                     "s.txt> get RVol", "Get( RVol: 4 ) succeeded.",
                     "Script \"s.txt\" complete.  Logged to \"s.txt.log\"."}));
    EXPECT_EQ(ReadFile("s.txt.log"), "> script s.txt\n\n> get RVol\n4\n");
    EXPECT_EQ(m_platform.m_nBeeps, 1);
}

TEST_F(ScriptRunnerTest, NestedScriptsAndTheirLogs)
{
    // Three levels meet here: a.txt runs b.txt, then c.txt, then tries itself. The run of b.txt
    // from c.txt fails on its log name, so b.txt.log still holds the result of the first run.
    WriteFile("a.txt", "script b.txt\nscript c.txt\nscript a.txt\n");
    WriteFile("b.txt", "set RVol 9\n");
    WriteFile("c.txt", "script b.txt a.txt.log\n");
    EXPECT_EQ(Run("script a.txt"), 1);
    EXPECT_EQ(ReadFile("b.txt.log"), "> set RVol 9\n9\n");
    // The inner run of c.txt names the log the outer run still holds.
    EXPECT_EQ(ReadFile("c.txt.log"), "> script b.txt a.txt.log\n\n");
    EXPECT_EQ(ReadFile("a.txt.log"), "> script b.txt\n\n> script c.txt\n\n> script a.txt\n\n");
    const Lines lines = m_window.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Script \"b.txt\" complete.  Logged to \"b.txt.log\"."),
              lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Error - Unable to open \"a.txt.log\" as log file.  Aborting script."),
        lines.end());
    EXPECT_EQ(lines.back(), "Script \"a.txt\" complete.  Logged to \"a.txt.log\".");
    // One beep for the log that is in use and one for a.txt trying to run itself; the nested
    // scripts that worked add none.
    EXPECT_EQ(m_platform.m_nBeeps, 2);
}

TEST_F(ScriptRunnerTest, FilesThatCannotBeOpened)
{
    // The script is opened before the log, so a script that cannot be opened leaves no log file
    // behind.
    EXPECT_EQ(Run("script missing.txt"), 0);
    EXPECT_FALSE(Exists("missing.txt.log"));

    std::filesystem::create_directory("folder");
    EXPECT_EQ(Run("script folder"), 0);
    EXPECT_FALSE(Exists("folder.log"));

    // A log that is the script itself leaves the script as it was.
    WriteFile("self.txt", "get RVol\n");
    EXPECT_EQ(Run("script self.txt self.txt"), 0);
    EXPECT_EQ(ReadFile("self.txt"), "get RVol\n");

    // The script itself opens in both of these runs; the log fails, once because its name is a
    // folder and once because its folder does not exist.
    EXPECT_EQ(Run("script self.txt folder"), 0);
    EXPECT_EQ(Run("script self.txt no/such/dir.log"), 0);
    EXPECT_EQ(m_window.Lines(), (Lines{"Error - Unable to open \"missing.txt\" as script file.  Aborting script.",
                                       "Error - Unable to open \"folder\" as script file.  Aborting script.",
                                       "Error - Unable to open \"self.txt\" as log file.  Aborting script.",
                                       "Error - Unable to open \"folder\" as log file.  Aborting script.",
                                       "Error - Unable to open \"no/such/dir.log\" as log file.  Aborting script."}));
}

TEST_F(ScriptRunnerTest, FilesAreHeldForExclusiveUseDuringTheRun)
{
    WriteFile("p.txt", "pause\n");
    bool scriptHeld = false;
    bool logHeld = false;
    // The callback runs while the script is at its "pause" line, the one moment at which the test
    // can look at both files during a run. A flock lock belongs to the open file description, so a
    // second open in the same process meets the lock just as another program would. A file that
    // cannot be opened counts as not held.
    m_platform.m_fnOnPause = [&] {
        auto held = [](const char* path) {
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            const bool busy = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0)
                ::close(fd);
            return busy;
        };
        scriptHeld = held("p.txt");
        logHeld = held("p.txt.log");
    };
    EXPECT_EQ(Run("script p.txt"), 1);
    EXPECT_TRUE(scriptHeld);
    EXPECT_TRUE(logHeld);
    EXPECT_EQ(ReadFile("p.txt.log"), "> pause\n\n");

    // Another program holding the script keeps the run from starting.
    const int fd = ::open("p.txt", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock lasts until fd is closed, so it has to stay open across the run.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Run("script p.txt"), 0);
    ::close(fd);
}

TEST_F(ScriptRunnerTest, RunningAgainOverwritesTheLog)
{
    // The first log is longer than the second, so a log written over but not cut to length would
    // show a tail of old replies.
    WriteFile("t.txt", "get RVol\nget TVol\nget RVol\n");
    EXPECT_EQ(Run("script t.txt"), 1);
    WriteFile("t.txt", "// short\n");
    EXPECT_EQ(Run("script t.txt"), 1);
    EXPECT_EQ(ReadFile("t.txt.log"), "> // short\n");
}

TEST_F(ScriptRunnerTest, FileDialogWhenNoNameIsGiven)
{
    // Cancel: nothing printed, nothing touched.
    EXPECT_EQ(Run("script"), 1);
    EXPECT_EQ(m_platform.m_nOpenDialogs, 1);
    EXPECT_TRUE(m_window.Lines().empty());

    WriteFile("chosen.txt", "get RVol\n");
    // One path for each of the two dialogs still to come; with the cancelled one that makes the
    // count of 3 below.
    m_platform.m_astrDialogPaths = {"chosen.txt", "chosen.txt"};
    EXPECT_EQ(Run("script"), 1);
    EXPECT_EQ(ReadFile("chosen.txt.log"), "> get RVol\n4\n");

    // Two spaces: word 1 is empty, so the dialog opens and the typed name is the log.
    EXPECT_EQ(Run("script  typed.log"), 1);
    EXPECT_EQ(m_platform.m_nOpenDialogs, 3);
    EXPECT_EQ(ReadFile("typed.log"), "> get RVol\n4\n");
}

TEST_F(ScriptRunnerTest, OverlongLineIsSkippedWithAMessage)
{
    // 2 << 20 is 2097152 digits, twice the bound of 1048576, so the line exceeds it whatever
    // stands in front.
    WriteFile("big.txt", "set RVol " + std::string(2 << 20, '1') + "\nget RVol\n");
    EXPECT_EQ(Run("script big.txt"), 1);
    EXPECT_EQ(ReadFile("big.txt.log"), "> get RVol\n4\n");
    EXPECT_EQ(m_platform.m_nBeeps, 1);
    const Lines lines = m_window.Lines();
    // The message, the echo of "get RVol", its result and the closing line. The overlong line
    // itself is neither echoed nor logged.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error - Line 1 of \"big.txt\" is longer than 1048576 characters.  Skipped.");
}

// The line feed, and a carriage return just before it, are not part of the
// line: a line of exactly the bound runs with either line end.
TEST_F(ScriptRunnerTest, LineOfTheBoundRunsWithEitherLineEnd)
{
    const std::size_t bound = CExclusiveFile::kMaxLine;
    const std::string command = "// ";
    struct SBoundCase
    {
        std::size_t nLength;
        const char* pszEnd;
        bool bRuns;
    };
    const SBoundCase cases[] = {
        {bound, "\n", true},      {bound, "\r\n", true},      {bound, "", true},
        {bound + 1, "\n", false}, {bound + 1, "\r\n", false}, {bound + 1, "", false},
    };
    for (const SBoundCase& c : cases)
    {
        // The three characters of the command count towards the length: at the bound of 1048576
        // the padding is 1048573 characters.
        const std::string line = command + std::string(c.nLength - command.size(), 'x');
        WriteFile("edge.txt", "get RVol\n" + line + c.pszEnd);
        m_window.Clear();
        m_platform.m_nBeeps = 0;
        EXPECT_EQ(Run("script edge.txt"), 1);
        const std::string log = ReadFile("edge.txt.log");
        const std::string where = std::to_string(c.nLength) + " characters, end " + (*c.pszEnd ? "LF/CRLF" : "none");
        // Beeps are checked only for a skipped line, since a comment that runs beeps once as well
        // and would not tell the two apart.
        if (c.bRuns)
        {
            EXPECT_EQ(log, "> get RVol\n4\n> " + line + "\n") << where;
        }
        else
        {
            EXPECT_EQ(log, "> get RVol\n4\n") << where;
            const Lines lines = m_window.Lines();
            ASSERT_EQ(lines.size(), 4u) << where;
            EXPECT_EQ(lines[2], "Error - Line 2 of \"edge.txt\" is longer than 1048576 characters.  Skipped.") << where;
            EXPECT_EQ(m_platform.m_nBeeps, 1) << where;
        }
    }
}

TEST_F(ScriptRunnerTest, QuitAndDelayInsideAScript)
{
    // "quit" reaches the platform but does not end the script: the "get" after it still runs and
    // is logged.
    WriteFile("q.txt", "delay 40\nquit\nget RVol\n");
    const std::uint32_t start = m_platform.m_nTick;
    EXPECT_EQ(Run("script q.txt"), 1);
    EXPECT_EQ(m_platform.m_nQuits, 1);
    // The delay is measured on the fake platform's tick counter, so the difference is exactly 40.
    EXPECT_EQ(m_platform.m_nTick, start + 40);
    EXPECT_EQ(ReadFile("q.txt.log"), "> delay 40\n\n> quit\n\n> get RVol\n4\n");
}
}
