// The program's batch mode run as a process, with its settings in a private
// folder and COM1 on a pseudo-terminal.

#include "support/BoardProcess.h"
#include "support/Files.h"
#include "support/ProgramRun.h"
#include "support/PseudoTerminal.h"

#include "Version.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace
{
using Lines = std::vector<std::string>;

// The fixture gives each test its own settings folder and port devices, passed on through
// environment variables that the started program inherits. COM1 leads to a pseudo-terminal the
// test can read and answer; COM2 to COM4 lead to paths in the temporary folder that nobody
// creates, so opening them fails with "No such device".
class BatchModeTest : public ::testing::Test
{
protected:
    BatchModeTest()
        : m_config("XDG_CONFIG_HOME", (m_dir.Path() / "config").string())
        , m_com1("VXB2710_COM1", m_pty.SlavePath())
        , m_com2("VXB2710_COM2", (m_dir.Path() / "absent2").string())
        , m_com3("VXB2710_COM3", (m_dir.Path() / "absent3").string())
        , m_com4("VXB2710_COM4", (m_dir.Path() / "absent4").string())
    {
    }

    // The program must arrive at the same path from XDG_CONFIG_HOME. StorePort writes this file
    // before a run and tests read the port back from it afterwards.
    std::filesystem::path SettingsFile() const
    {
        return m_dir.Path() / "config" / "Local AppWizard-Generated Applications" / "VXB2710.conf";
    }

    // Replaces the whole settings file, so a test can call it again between two runs to undo what
    // the first run stored.
    void StorePort(int port)
    {
        std::filesystem::create_directories(SettingsFile().parent_path());
        WriteFile(SettingsFile(), "[Comm]\nPort=" + std::to_string(port) + "\n");
    }

    // Runs the program in the test folder; onBoard sees everything the program
    // has written to COM1 so far and may answer on it.
    SProgramRun Run(const Lines& args, std::function<void(CPseudoTerminal&, const std::string&)> onBoard = nullptr)
    {
        CChildProcess::SOptions options;
        options.args = {VXB_PROGRAM};
        options.args.insert(options.args.end(), args.begin(), args.end());
        options.bStdinNull = true;
        // Lives outside the callback because it must keep its value from one call to the next:
        // onBoard runs only when the received text has changed.
        std::string seen;
        return RunProgram(options, std::chrono::seconds(60), m_pty.MasterFd(), [&] {
            // A wait of 0 collects what is already there without holding up the run. The text is
            // cumulative, so onBoard gets the earlier bytes again each time and needs its own flag
            // to answer just once.
            const std::string before = m_pty.ReadFor(0);
            if (before != seen && onBoard)
                onBoard(m_pty, before);
            seen = before;
        });
    }

    // Order matters: the environment members take their values from m_dir and m_pty, so those two
    // must be built first. On destruction the variables are restored before the terminal closes
    // and the folder goes.
    CTempDir m_dir;
    CPseudoTerminal m_pty;
    CScopedEnv m_config, m_com1, m_com2, m_com3, m_com4;
};

TEST_F(BatchModeTest, BadCommandLinesExitWithTwo)
{
    // Besides unknown options, this covers options without their value, --settle without --batch,
    // a settle value that is no number or too large, a blank or empty script name, and a line
    // break inside --type, which would otherwise carry a second command.
    const Lines bad[] = {{"--bogus"},
                         {"--batch"},
                         {"a.txt", "b.txt"},
                         {"--batch", "a", "b", "c"},
                         {"--version", "--help"},
                         {"--help", "--version"},
                         {"--batch", "a", "--version"},
                         {"--version", "a.txt"},
                         {"-x"},
                         {"--batch", "a b.txt"},
                         {"--batch", ""},
                         {"--settle", "x", "--batch", "a"},
                         {"--settle", "70000", "--batch", "a"},
                         {"--batch", "a", "--settle"},
                         {"--settle", "10"},
                         {"--type"},
                         {"--type", "ver\nquit"},
                         {"--type", "ver", "--batch", "a"}};
    for (const Lines& args : bad)
    {
        SCOPED_TRACE(args.front());
        const SProgramRun run = Run(args);
        // Status 2 is for a command line that is refused; a script that cannot be opened gives 1
        // instead.
        EXPECT_EQ(run.nStatus, 2);
        EXPECT_NE(run.strErr.find("vxb2710: "), std::string::npos);
        EXPECT_EQ(run.strOut, "");
    }
    // The log's default name is the script's name plus ".log", so script "a" would leave a.log.
    // Neither file may appear, because the command line has to be refused before the batch starts.
    EXPECT_FALSE(std::filesystem::exists("a.log"));
    EXPECT_FALSE(std::filesystem::exists("rs232err.txt"));
}

TEST_F(BatchModeTest, VersionIsTheProjectVersion)
{
    const SProgramRun run = Run({"--version"});
    EXPECT_EQ(run.nStatus, 0);
    // Compared with the constant from Version.h, so a new version number needs no change here.
    EXPECT_EQ(run.strOut, std::string("vxb2710 ") + kProgramVersion + "\n");
    EXPECT_EQ(run.strErr, "");
    EXPECT_FALSE(std::filesystem::exists("rs232err.txt"));
}

TEST_F(BatchModeTest, HelpExplainsOptionsAndPorts)
{
    const SProgramRun run = Run({"--help"});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_NE(run.strOut.find("--batch SCRIPT [LOG]"), std::string::npos);
    EXPECT_NE(run.strOut.find("--type LINE"), std::string::npos);
    EXPECT_NE(run.strOut.find("VXB2710_COM<n>"), std::string::npos);
}

// The script is opened before its log, so a missing script leaves no log behind. The message goes
// to standard output like other console text, not to standard error.
TEST_F(BatchModeTest, MissingScriptExitsWithOne)
{
    const SProgramRun run = Run({"--batch", "missing.txt"});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(run.strOut, "Error - Unable to open \"missing.txt\" as script file.  Aborting script.\n");
    EXPECT_FALSE(std::filesystem::exists("missing.txt.log"));
}

TEST_F(BatchModeTest, RunsScriptShowsBoardAnswersAndShutsDown)
{
    StorePort(1);
    WriteFile("s.txt", "// talk to the board\nver\nset RVol 5\nget RVol\nopen 7\n");
    // "ver\r" stays in the cumulative text when "wr a500\r" arrives after it. Without this flag
    // the board could answer twice and the check of the remaining output would fail.
    bool answered = false;
    const SProgramRun run =
        Run({"--settle", "1500", "--batch", "s.txt", "out.log"}, [&](CPseudoTerminal& pty, const std::string& wire) {
            if (!answered && wire.find("ver\r") != std::string::npos)
            {
                answered = true;
                EXPECT_TRUE(pty.Write("VXB2710 v1.0\r\n"));
            }
        });
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_TRUE(answered);
    // Just two of the five script lines reach the wire: the comment, the get and the refused open
    // send nothing. RVol sits in bits 8 to 11 of the register word, so the value 5 turns into
    // a500.
    EXPECT_EQ(m_pty.ReadFor(0), "ver\rwr a500\r");
    // Start-up ("Opened COM1") and shutdown ("COM1 now closed.") print nothing.
    const std::string head =
        "s.txt> // talk to the board\n"
        "s.txt> ver\n"
        "Sent command: ver\n"
        "s.txt> set RVol 5\n"
        "Sent command: wr a500\n"
        "Set( RVol: 5 ) succeeded.\n"
        "s.txt> get RVol\n"
        "Get( RVol: 5 ) succeeded.\n"
        "s.txt> open 7\n"
        "COM7 is not a valid port.\n"
        "Script \"s.txt\" complete.  Logged to \"out.log\".\n";
    EXPECT_EQ(run.strOut.substr(0, head.size()), head);
    // The board's answer is expected after the completion line, as the script does not wait for
    // answers between its commands.
    EXPECT_EQ(run.strOut.substr(head.size()), "-> VXB2710 v1.0\n");
    // The log holds each line after "> ", then its reply. A comment has no reply line, while ver
    // and the refused "open 7" have an empty one; set and get both reply 5.
    EXPECT_EQ(ReadFile("out.log"), "> // talk to the board\n> ver\n\n> set RVol 5\n5\n> get RVol\n5\n> open 7\n\n");
    EXPECT_TRUE(std::filesystem::exists("rs232err.txt"));
    EXPECT_NE(ReadFile(SettingsFile()).find("Port=1"), std::string::npos);
}

// Both scripts open COM1 while port 3 is stored. Running to the normal end stores 1; ending
// through quit leaves the 3 in place.
TEST_F(BatchModeTest, NormalEndStoresThePortQuitDoesNot)
{
    StorePort(3);
    WriteFile("open.txt", "open 1\n");
    SProgramRun run = Run({"--settle", "0", "--batch", "open.txt"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("Opened COM1\n"), std::string::npos);
    EXPECT_NE(ReadFile(SettingsFile()).find("Port=1"), std::string::npos);

    // The first run has changed the stored port to 1, so it is put back to 3 for the second half
    // to show anything.
    StorePort(3);
    WriteFile("quit.txt", "open 1\nquit\nget RVol\n");
    run = Run({"--batch", "quit.txt"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("Script \"quit.txt\" complete."), std::string::npos);
    // The line after quit still runs and replies 4, RVol's value at start: quit asks the program
    // to end but does not cut the script short.
    EXPECT_EQ(ReadFile("quit.txt.log"), "> open 1\n1\n> quit\n\n> get RVol\n4\n");
    EXPECT_NE(ReadFile(SettingsFile()).find("Port=3"), std::string::npos);
}

// A stored port that is not a number counts as 1, the same as when none is stored.
TEST_F(BatchModeTest, GarbageStoredPortReadsAsOne)
{
    std::filesystem::create_directories(SettingsFile().parent_path());
    WriteFile(SettingsFile(), "[Comm]\nPort=banana\n");
    WriteFile("q.txt", "open\n");
    const SProgramRun run = Run({"--settle", "0", "--batch", "q.txt"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    // COM1 was opened at start-up from the default.
    EXPECT_EQ(ReadFile("q.txt.log"), "> open\n1\n");
}

TEST_F(BatchModeTest, TalksToTheVirtualBoard)
{
    CBoardProcess board;
    ASSERT_FALSE(board.GetSlavePath().empty());
    // Overrides the fixture's COM1 for this test only; leaving the scope puts the
    // pseudo-terminal's path back.
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    WriteFile("e.txt", "ver\nset RVol 7\nrd 0\n");
    const SProgramRun run = Run({"--settle", "1000", "--batch", "e.txt"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    const std::string tail = "Script \"e.txt\" complete.  Logged to \"e.txt.log\".\n";
    const std::size_t end = run.strOut.find(tail);
    // Must stop the test here: with npos, end + tail.size() would wrap round to a small offset and
    // the checks below would look at the wrong text.
    ASSERT_NE(end, std::string::npos) << run.strOut;
    EXPECT_EQ(run.strOut.substr(0, end),
              "e.txt> ver\nSent command: ver\n"
              "e.txt> set RVol 7\nSent command: wr a700\nSet( RVol: 7 ) succeeded.\n"
              "e.txt> rd 0\nSent command: rd 0\n");
    // The board's answers follow the script, read-back word included.
    const std::string answers = run.strOut.substr(end + tail.size());
    // Searched for rather than compared whole, so other lines from the board do no harm. The a700
    // is the word that "set RVol 7" wrote, read back by "rd 0".
    EXPECT_NE(answers.find("-> ver\n"), std::string::npos) << answers;
    EXPECT_NE(answers.find("-> a700\n"), std::string::npos) << answers;
}
}

namespace
{
// Listing ports must work without starting the batch part, hence no rs232err.txt at the end. An
// absent device is still listed, marked "not present".
TEST_F(BatchModeTest, ListPortsSaysWhereEachPortLeads)
{
    const SProgramRun run = Run({"--list-ports"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    const std::string pty = m_pty.SlavePath();
    EXPECT_NE(run.strOut.find("  " + pty + "\n      named by: VXB2710_COM1\n"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Ports:\n  COM1  " + pty + "  (environment VXB2710_COM1)\n"), std::string::npos);
    const std::string absent = (m_dir.Path() / "absent2").string();
    EXPECT_NE(run.strOut.find("  COM2  " + absent + "  (environment VXB2710_COM2; not present)\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("rs232err.txt"));
}

// --port counts for one run: the stored 3 survives both when the given port opens and when it
// fails.
TEST_F(BatchModeTest, PortOptionOpensThatPortAndKeepsTheStoredOne)
{
    StorePort(3);
    WriteFile("q.txt", "open\n");
    SProgramRun run = Run({"--settle", "0", "--port", "1", "--batch", "q.txt"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(ReadFile("q.txt.log"), "> open\n1\n");
    EXPECT_EQ(run.strErr, "");
    EXPECT_NE(ReadFile(SettingsFile()).find("Port=3"), std::string::npos);

    // A port that does not open is a warning with the device and the reason.
    run = Run({"--settle", "0", "--port", "2", "--batch", "q.txt"});
    // A port that does not open is no reason to stop: the script still runs and the status stays
    // 0.
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.strErr,
              "vxb2710: warning: unable to open COM2 (" + (m_dir.Path() / "absent2").string() + "): No such device\n");
    EXPECT_NE(ReadFile(SettingsFile()).find("Port=3"), std::string::npos);

    // The stored port failing at start says so too.
    run = Run({"--settle", "0", "--batch", "q.txt"});
    EXPECT_EQ(run.strErr,
              "vxb2710: warning: unable to open COM3 (" + (m_dir.Path() / "absent3").string() + "): No such device\n");

    // Refused are a number past COM4, a word, a missing value, and --port without --batch. The
    // second argument differs in each case, so bad[1] names the one that failed.
    for (const Lines& bad : {Lines{"--port", "5", "--batch", "q.txt"}, Lines{"--port", "x", "--batch", "q.txt"},
                             Lines{"--batch", "q.txt", "--port"}, Lines{"--port", "1"}})
    {
        run = Run(bad);
        EXPECT_EQ(run.nStatus, 2) << bad[1];
    }
}
}

namespace
{
// What a terminal shows after these bytes: a carriage return goes back to
// the start of the row and what follows writes over it; a line feed starts
// a new row. Rows without their trailing blanks.
Lines Screen(const std::string& bytes)
{
    // Starting with one row keeps rows.back() valid from the first byte. Text ending in a line
    // feed therefore gives an empty last row, which is the "" that closes kOutput.
    Lines rows(1);
    std::size_t column = 0;
    for (const char c : bytes)
    {
        if (c == '\r')
            column = 0;
        else if (c == '\n')
        {
            rows.emplace_back();
            column = 0;
        }
        else
        {
            std::string& row = rows.back();
            // After a carriage return the row keeps its old length, so "abc\rX" becomes "Xbc"; the
            // row grows only when writing passes its end.
            if (row.size() <= column)
                row.resize(column + 1, ' ');
            row[column++] = c;
        }
    }
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
    // erased. That is how a progress line overwritten with blanks leaves no trace.
    for (std::string& row : rows)
        row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

class BatchProgressTest : public BatchModeTest
{
protected:
    // Runs script p.txt with standard error on a pseudo-terminal (and
    // standard output too, with bStdoutThere); what the terminal received.
    std::string RunOnTerminal(bool bStdoutThere, int columns = 0)
    {
        CPseudoTerminal terminal;
        // Without a width the terminal keeps its default size. The size has to be set before the
        // program starts, since the program cuts its progress line to it.
        if (columns > 0)
        {
            winsize size{};
            size.ws_col = static_cast<unsigned short>(columns);
            size.ws_row = 24;
            EXPECT_EQ(::ioctl(terminal.MasterFd(), TIOCSWINSZ, &size), 0);
        }
        CChildProcess::SOptions options;
        options.args = {VXB_PROGRAM, "--settle", "0", "--batch", "p.txt"};
        options.bStdinNull = true;
        options.stderrTo = CChildProcess::EStderr::File;
        options.strStderrFile = terminal.SlavePath();
        if (bStdoutThere)
            options.strStdoutFile = terminal.SlavePath();
        // Not RunProgram: that would put standard error on a pipe.
        CChildProcess program(options);
        EXPECT_TRUE(program.IsStarted());
        // Output is read before the wait for the end, so that a full pipe cannot block the
        // program.
        m_run.strOut = program.ReadOutput(std::chrono::seconds(60));
        m_run.nStatus = program.WaitStatus(std::chrono::seconds(60));
        return terminal.ReadFor(200);
    }

    // Status and standard output of the latest RunOnTerminal; strErr stays empty, as standard
    // error goes to the terminal.
    SProgramRun m_run;
};

// Four lines, of which the empty one is neither echoed nor counted: progress runs to "3 of 3",
// with the comment as number 2.
const char kScript[] = "hardware 0\n\n// two more\ndelay 10\n";
const Lines kOutput = {"p.txt> hardware 0",
                       "Assuming hardware absent.",
                       "p.txt> // two more",
                       "p.txt> delay 10",
                       "10 ms later...",
                       "Script \"p.txt\" complete.  Logged to \"p.txt.log\".",
                       ""};
}

TEST_F(BatchProgressTest, NothingExtraOnAPipe)
{
    WriteFile("p.txt", kScript);
    const SProgramRun run = Run({"--settle", "0", "--batch", "p.txt"});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(Screen(run.strOut), kOutput);
    EXPECT_EQ(run.strErr, "");
}

TEST_F(BatchProgressTest, ATerminalShowsEachLineOnOneLineClearedAtTheEnd)
{
    WriteFile("p.txt", kScript);
    // "p.txt: 3 of 3" has 13 characters, so 13 blanks wipe it and the last carriage return leaves
    // the cursor at the row's start. On a terminal of 10 columns the text is cut to 9, one less
    // than the width, and 9 blanks do.
    EXPECT_EQ(RunOnTerminal(false), "\rp.txt: 1 of 3\rp.txt: 2 of 3\rp.txt: 3 of 3\r" + std::string(13, ' ') + "\r");
    EXPECT_EQ(m_run.nStatus, 0);
    EXPECT_EQ(Screen(m_run.strOut), kOutput);

    // Cut to the terminal's width, so that it never wraps.
    EXPECT_EQ(RunOnTerminal(false, 10), "\rp.txt: 1 \rp.txt: 2 \rp.txt: 3 \r" + std::string(9, ' ') + "\r");
}

TEST_F(BatchProgressTest, OutputOnTheSameTerminalNeverLandsOnTheProgress)
{
    WriteFile("p.txt", kScript);
    const std::string bytes = RunOnTerminal(true);
    EXPECT_EQ(m_run.nStatus, 0);
    // Shows that progress really was written; otherwise the next check would pass on plain output.
    // Any remnant not wiped before an output line would then show up in the rows of Screen.
    EXPECT_NE(bytes.find("\rp.txt: 3 of 3"), std::string::npos);
    EXPECT_EQ(Screen(bytes), kOutput);
}
