/*
 * Drives the command processor inside the test process, with a fake platform and a fake window in
 * place of the real ones. Make builds a processor whose COM1 to COM4 lead to absent devices, so a
 * line meant for the board ends up in the window as "Error sending command: ...", which shows what
 * would have been sent. Results come back as return value and reply, console text through the
 * window, and settings, sleeps and quit requests through the platform. Window and platform outlive
 * the processor within a test, so tests clear them between steps and destroy the processor to see
 * which port it stores.
 */
#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"

#include "engine/CommandProcessor.h"
#include "engine/CommandTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A processor whose COM ports lead to devices that do not exist, in a fresh
// working folder; the start-up prints are dropped like the view's.
class ProcessorTest : public ::testing::Test
{
protected:
    ProcessorTest()
        : m_com1("VXB2710_COM1", (m_dir.Path() / "absent1").string())
        , m_com2("VXB2710_COM2", (m_dir.Path() / "absent2").string())
        , m_com3("VXB2710_COM3", (m_dir.Path() / "absent3").string())
        , m_com4("VXB2710_COM4", (m_dir.Path() / "absent4").string())
    {
    }

    // The new processor is built before the old one is destroyed, so the old one would store its
    // port only after the new one had read the settings. Tests that make a second processor reset
    // m_pProcessor first.
    CCommandProcessor& Make()
    {
        // Drops the message about COM1 failing to open, so tests begin with an empty window.
        m_window.m_bExists = false;
        m_pProcessor = std::make_unique<CCommandProcessor>(&m_window, &m_platform);
        m_window.m_bExists = true;
        return *m_pProcessor;
    }

    CTempDir m_dir;
    CScopedEnv m_com1, m_com2, m_com3, m_com4;
    CFakePlatform m_platform;
    CFakeNotifyWindow m_window;
    // Declared last and so destroyed first: its destructor still writes the port through
    // m_platform and prints to m_window.
    std::unique_ptr<CCommandProcessor> m_pProcessor;
};

using Lines = std::vector<std::string>;

struct ExecuteCase
{
    const char* pszLine;
    // 1 when the command was carried out or handed on to the board, even if sending failed; 0 for
    // ignored lines, unknown commands, wrong usage and failures such as a port that does not open.
    int nResult;
    const char* pszReply; // the caller's reply was "keep" before
    Lines astrConsole;
};

// Cases easily broken: "//" marks a comment only as a word of its own, so "//set" is an unknown
// command. Outer blanks are trimmed, but a doubled blank between words gives the usage text. RVol
// has four bits, so 99 is limited to 15 and goes out as af00; "5x" counts as 5, while "five" is
// refused. "hardware" with anything but 0 or 1 replies with the current state and prints nothing.
// "D" and "E" are sent to the board although the table has no such rows.
const ExecuteCase kExecuteCases[] = {
    {"", 0, "Ignore", {}},
    {" \t\r\n\v\f ", 0, "Ignore", {}},
    {"//", 0, "Ignore", {}},
    {"// set RVol 5", 0, "Ignore", {}},
    {"  // indented comment", 0, "Ignore", {}},
    {"//set", 0, "keep", {"Syntax error: \"//set\" is not recognized command."}},
    {"Open 1", 0, "keep", {"Syntax error: \"Open\" is not recognized command."}},
    {"\tfoo bar", 0, "keep", {"Syntax error: \"foo\" is not recognized command."}},
    {" set  RVol 5",
     0,
     "Usage: set string(Bitfield name) decint(Data)",
     {"Usage: set string(Bitfield name) decint(Data)"}},
    {"D", 1, "keep", {"Error sending command: D\r"}},
    {"E 1 2", 1, "keep", {"Error sending command: E 1 2\r"}},
    {"  ver 1 2 3 \r\n", 1, "keep", {"Error sending command: ver 1 2 3\r"}},
    {"d 5551234", 1, "keep", {"Error sending command: d 5551234\r"}},
    {"hardware", 1, "1", {"Assuming hardware present."}},
    {"hardware 0", 1, "0", {"Assuming hardware absent."}},
    {"hardware 1", 1, "1", {"Assuming hardware present."}},
    {"hardware 2", 1, "1", {}},
    {"hardware -q", 1, "1", {}},
    {"hardware abc", 1, "1", {}},
    {"hardware 1 2",
     0,
     "Usage: hardware [int({ 1 = Present, 0 = Absent })]",
     {"Usage: hardware [int({ 1 = Present, 0 = Absent })]"}},
    {"? close", 1, "keep", {"close - Close active COM port", " Usage: close"}},
    {"? kd", 1, "keep", {"kd - Keypad button down event", " Usage: kd [0-e]>"}},
    {"? D", 0, "keep", {"Command \"D\" is not recognized."}},
    {"? a b", 0, "Usage: ? [string(Command)]", {"Usage: ? [string(Command)]"}},
    {"open 0", 0, "keep", {"COM0 is not a valid port."}},
    {"open 5", 0, "keep", {"COM5 is not a valid port."}},
    {"open -1", 0, "keep", {"COM-1 is not a valid port."}},
    {"open COM1", 0, "Usage: open [int(COM#)]", {"Usage: open [int(COM#)]"}},
    {"open 2", 0, "keep", {"Unable to open COM2"}},
    {"open 1 2", 0, "Usage: open [int(COM#)]", {"Usage: open [int(COM#)]"}},
    {"open", 1, "0", {}},
    {"close", 1, "keep", {"COM1 now closed."}},
    {"close 1", 0, "Usage: close", {"Usage: close"}},
    {"delay", 0, "Usage: delay <value milliseconds>", {"Usage: delay <value milliseconds>"}},
    {"delay 0", 1, "keep", {"0 ms later..."}},
    {"delay -5", 1, "keep", {"-5 ms later..."}},
    {"delay soon", 0, "Usage: delay <value milliseconds>", {"Usage: delay <value milliseconds>"}},
    {"pause now", 0, "Usage: pause", {"Usage: pause"}},
    {"quit now", 0, "Usage: quit", {"Usage: quit"}},
    {"get RVol", 1, "4", {"Get( RVol: 4 ) succeeded."}},
    {"get rvol", 0, "keep", {"Get failed: Bitfield not found."}},
    {"get", 0, "Usage: get string(Bitfield Name)", {"Usage: get string(Bitfield Name)"}},
    {"set RVol 5", 1, "5", {"Error sending command: wr a500\r", "Set( RVol: 5 ) succeeded."}},
    {"set RVol 99", 1, "15", {"Error sending command: wr af00\r", "Set( RVol: 15 ) succeeded."}},
    {"set RVol 5x", 1, "5", {"Error sending command: wr a500\r", "Set( RVol: 5 ) succeeded."}},
    {"set RVol five",
     0,
     "Usage: set string(Bitfield name) decint(Data)",
     {"Usage: set string(Bitfield name) decint(Data)"}},
    {"set Nope 1", 0, "keep", {"Set failed: Bitfield not found."}},
    {"script a b c",
     0,
     "Usage: script [string(Scriptfile Name) [string(Logfile Name)]]",
     {"Usage: script [string(Scriptfile Name) [string(Logfile Name)]]"}},
    {"script missing.txt", 0, "keep", {"Error - Unable to open \"missing.txt\" as script file.  Aborting script."}},
    {"script", 1, "keep", {}},
};

TEST_F(ProcessorTest, ExecuteGivesResultReplyAndConsoleText)
{
    for (const ExecuteCase& c : kExecuteCases)
    {
        SCOPED_TRACE(std::string("line \"") + c.pszLine + "\"");
        // Destroying the processor stores its port, so this must come before the settings are
        // cleared. The other way round, the next case would start with a port left over from this
        // one.
        m_pProcessor.reset();
        m_platform.m_mapSettings.clear();
        CCommandProcessor& processor = Make();
        // The window is shared by all cases and still holds the previous one's lines, including
        // what its processor printed on closing.
        m_window.Clear();
        std::string line = c.pszLine;
        // A known text tells a reply that was left untouched from one that was set, even to an
        // empty string.
        std::string reply = "keep";
        EXPECT_EQ(processor.Execute(line, reply), c.nResult);
        EXPECT_EQ(reply, c.pszReply);
        EXPECT_EQ(m_window.Lines(), c.astrConsole);
    }
}

TEST_F(ProcessorTest, LineIsTrimmedInPlaceAndBoardCommandKeepsCarriageReturn)
{
    CCommandProcessor& processor = Make();
    std::string reply;
    std::string line = " \tver  \r\n";
    processor.Execute(line, reply);
    // Execute changes the caller's string: blanks and line ends go, then a board command gets the
    // carriage return that ends it on the wire. Commands handled here, such as get, are left
    // without one.
    EXPECT_EQ(line, "ver\r");
    line = "  get RVol ";
    processor.Execute(line, reply);
    EXPECT_EQ(line, "get RVol");
    line = " \t ";
    processor.Execute(line, reply);
    EXPECT_EQ(line, "");
}

TEST_F(ProcessorTest, RunCommandReturnsFreshReplyAndLeavesLineAlone)
{
    CCommandProcessor& processor = Make();
    EXPECT_EQ(processor.RunCommand("open 9"), "");
    EXPECT_EQ(processor.RunCommand("  set RVol 3  "), "3");
    // The reply starts empty on each call, so ver, which sets none, does not return the "3" of the
    // call before.
    EXPECT_EQ(processor.RunCommand("ver"), "");
    EXPECT_EQ(processor.RunCommand(""), "Ignore");
}

TEST_F(ProcessorTest, ListingShowsEveryRowInTableOrder)
{
    CCommandProcessor& processor = Make();
    m_window.Clear();
    std::string line = "?";
    std::string reply = "keep";
    EXPECT_EQ(processor.Execute(line, reply), 1);
    EXPECT_EQ(reply, "keep");
    const Lines lines = m_window.Lines();
    // 42 rows with two lines each, name and usage. It has to stop the test on a mismatch because
    // the checks below index up to 83.
    ASSERT_EQ(lines.size(), 84u);
    EXPECT_EQ(lines[0], "? - List command syntaxes and descriptions");
    EXPECT_EQ(lines[1], " Usage: ? [string(Command)]");
    EXPECT_EQ(lines[12], "close - Close active COM port");
    EXPECT_EQ(lines[28], "wrb - Write bits in a VX2710 register");
    EXPECT_EQ(lines[29],
              " Usage: wrb [ab cd] (write c bits vith value d to bits beginning at bit b in VX2710 register a)");
    EXPECT_EQ(lines[73], " Usage: mwr [abcd ef g] (write ef to abcd in SRAM(g='r') or EEPROM(g='e')");
    EXPECT_EQ(lines[82], "echo_on - Echo each RS-232 character");
    EXPECT_EQ(lines[83], " Usage: echo_on");
    for (int i = 0; i < 42; ++i)
    {
        EXPECT_EQ(lines[2 * i], processor.GetCommandName(i) + " - " + processor.GetCommandDescription(i));
        EXPECT_EQ(lines[2 * i + 1], " Usage: " + processor.GetCommandUsage(i));
    }
}

TEST_F(ProcessorTest, TableLookupIsExactAndCaseSensitive)
{
    CCommandProcessor& processor = Make();
    EXPECT_EQ(processor.GetCommandCount(), 42);
    EXPECT_EQ(processor.FindCommand("?"), 0);
    EXPECT_EQ(processor.FindCommand("script"), 9);
    EXPECT_EQ(processor.FindCommand("d"), 39);
    // Not being in the table does not keep "D" and "E" from the board: Execute passes them on all
    // the same.
    EXPECT_EQ(processor.FindCommand("D"), -1);
    EXPECT_EQ(processor.FindCommand("E"), -1);
    EXPECT_EQ(processor.FindCommand("echo_on"), 41);
    EXPECT_EQ(processor.FindCommand("ver "), -1);
    processor.AddCommand("zz", "Test row", "zz [x]");
    // Rows are added at the end, so the first free index equals the old count, 42, and existing
    // indices stay valid.
    EXPECT_EQ(processor.FindCommand("zz"), 42);
    EXPECT_EQ(processor.GetCommandUsage(42), "zz [x]");
    // An index outside the table, on either side, gives an empty text instead of failing.
    EXPECT_EQ(processor.GetCommandName(43), "");
    EXPECT_EQ(processor.GetCommandName(-1), "");
}

TEST_F(ProcessorTest, ErrorTexts)
{
    CCommandProcessor& processor = Make();
    EXPECT_EQ(processor.ErrorText(1), "Register not found");
    EXPECT_EQ(processor.ErrorText(2), "Bitfield not found");
    EXPECT_EQ(processor.ErrorText(3), "Register write failed");
    EXPECT_EQ(processor.ErrorText(4), "Register read failed");
    // Codes without a text, 0 and negative ones included, fall back to a message that carries the
    // number.
    EXPECT_EQ(processor.ErrorText(0), "Unspecified error 0");
    EXPECT_EQ(processor.ErrorText(-7), "Unspecified error -7");
}

TEST_F(ProcessorTest, HardwareFlagGatesOnlyRegisterAccess)
{
    CCommandProcessor& processor = Make();
    unsigned char bytes[2] = {0xa5, 0x02};
    // The two bytes go out high byte first, as a502. The result is 0 although no port is open: a
    // failed send shows only in the console.
    EXPECT_EQ(processor.WriteRegister(0, 3, bytes, 2, 0), 0);
    // The 0x100 in the address does not reach the command, which reads "rd 3".
    EXPECT_EQ(processor.ReadRegister(0, 0x103, bytes, 2, 0), 0);
    // A length other than 2 sends nothing yet still returns 0, hence two console lines for three
    // calls.
    EXPECT_EQ(processor.WriteRegister(0, 3, bytes, 3, 0), 0);
    EXPECT_EQ(m_window.Lines(), (Lines{"Error sending command: wr a502\r", "Error sending command: rd 3\r"}));

    m_window.Clear();
    processor.RunCommand("hardware 0");
    EXPECT_EQ(processor.IsHardwareAbsent(), 1);
    EXPECT_EQ(processor.WriteRegister(0, 3, bytes, 2, 0), 0);
    EXPECT_EQ(processor.ReadRegister(0, 3, bytes, 2, 0), 0);
    // With the hardware absent the value is kept in memory alone, and get finds it there without
    // any traffic.
    EXPECT_EQ(processor.RunCommand("set RVol 7"), "7");
    EXPECT_EQ(processor.RunCommand("get RVol"), "7");
    // A board command ignores the flag and still tries the port, so its error line is expected
    // even now.
    processor.RunCommand("ver");
    EXPECT_EQ(m_window.Lines(), (Lines{"Assuming hardware absent.", "Set( RVol: 7 ) succeeded.",
                                       "Get( RVol: 7 ) succeeded.", "Error sending command: ver\r"}));
}

TEST_F(ProcessorTest, ForwardersReachTheBank)
{
    CCommandProcessor& processor = Make();
    // Keeps register writes off the port, so the checks below concern only the values held in
    // memory.
    processor.RunCommand("hardware 0");
    // 40 does not fit RVol's four bits and is limited to 15, with success reported.
    EXPECT_EQ(processor.SetBitfield("RVol", 40, 0), 0);
    EXPECT_EQ(processor.GetBitfield("RVol", 1), 15);
    // 2 is the code that ErrorText turns into "Bitfield not found". Reading an unknown name gives
    // just 0, which cannot be told from a real 0.
    EXPECT_EQ(processor.SetBitfield("Nope", 1, 0), 2);
    EXPECT_EQ(processor.GetBitfield("Nope", 1), 0);
    // Bit number 33 acts as bit 1, so 15 (binary 1111) becomes 13 (1101).
    processor.ToggleBitfield("RVol", 33); // bit 1
    EXPECT_EQ(processor.GetBitfield("RVol", 1), 13);
    int word = 0;
    EXPECT_EQ(processor.GetRegister(0, word, 1), 0);
    EXPECT_EQ((word >> 8) & 0xF, 13);

    int value = -1;
    processor.ClearChanged();
    // The return value says whether the field has changed; the value itself is delivered either
    // way, replacing the -1.
    EXPECT_EQ(processor.GetChangedBitfield("RVol", value, 1), 0);
    EXPECT_EQ(value, 13);
    // Also sets the refresh count to zero, so that the single refresh below is the one from
    // RefreshAll, which marks the fields as changed again.
    m_window.Clear();
    processor.RefreshAll();
    EXPECT_EQ(processor.GetChangedBitfield("RVol", value, 1), 1);
    EXPECT_EQ(m_window.Refreshes(), 1);
}

TEST_F(ProcessorTest, DelaySleepsUntilTheTickCounterReachesTheEnd)
{
    CCommandProcessor& processor = Make();
    // The fake counter moves only when Sleep is called, so a delay that polled without sleeping
    // would never finish. Ending at exactly 5250 shows that the sleeps add up to 250 with no
    // overshoot.
    m_platform.m_nTick = 5000;
    processor.RunCommand("delay 250");
    EXPECT_EQ(m_platform.m_nTick, 5250u);
    ASSERT_FALSE(m_platform.m_anSleeps.empty());

    // No sleep at all is expected here. Negative delays end at once even where tick plus delay
    // falls below zero, as with 0 and -1. For 0xFFFFFFF0 plus 100 the 32-bit sum wraps to 84,
    // which the counter has already passed.
    struct
    {
        std::uint32_t nTick;
        const char* pszLine;
    } const noWait[] = {{0, "delay -1"}, {10, "delay -20"}, {0xFFFFFFF0u, "delay 100"}, {77, "delay 0"}};
    for (const auto& c : noWait)
    {
        SCOPED_TRACE(c.pszLine);
        m_platform.m_anSleeps.clear();
        m_platform.m_nTick = c.nTick;
        processor.RunCommand(c.pszLine);
        EXPECT_TRUE(m_platform.m_anSleeps.empty());
    }
}

TEST_F(ProcessorTest, PauseAndQuitUseThePlatform)
{
    CCommandProcessor& processor = Make();
    m_window.Clear();
    processor.RunCommand("pause");
    processor.RunCommand("quit");
    // The box blocks until it is confirmed, and only then is "Continuing..." printed. quit merely
    // asks the platform to end and prints nothing.
    EXPECT_EQ(m_platform.m_astrPauseTexts, (Lines{"Script paused. Click OK to continue."}));
    EXPECT_EQ(m_platform.m_nQuits, 1);
    EXPECT_EQ(m_window.Lines(), (Lines{"Continuing..."}));
}

// The port is read in the constructor and written in the destructor. Each round therefore resets
// the processor before changing the setting, or the old processor's write would replace the new
// value.
TEST_F(ProcessorTest, RememberedPortReadAtStartAndStoredAtEnd)
{
    // First start: no stored port, COM1 is tried and kept as remembered.
    Make();
    EXPECT_EQ(m_pProcessor->GetRememberedPort(), 1);
    m_pProcessor.reset();
    EXPECT_EQ(m_platform.m_mapSettings["Comm/Port"], 1);

    // The stored port failed to open: the query after it still answers 0,
    // and the port stays remembered for the next start.
    m_platform.m_mapSettings["Comm/Port"] = 3;
    Make();
    EXPECT_EQ(m_pProcessor->GetRememberedPort(), 3);
    // The query reports the link's own port number, the remembered port is kept apart from it, and
    // asking does not change it.
    EXPECT_EQ(m_pProcessor->RunCommand("open"), "0");
    EXPECT_EQ(m_pProcessor->GetRememberedPort(), 3);
    m_pProcessor.reset();
    EXPECT_EQ(m_platform.m_mapSettings["Comm/Port"], 3);

    // A stored 0 opens nothing and stays 0, though the link's first number
    // reads 1.
    m_platform.m_mapSettings["Comm/Port"] = 0;
    Make();
    EXPECT_EQ(m_pProcessor->GetRememberedPort(), 0);
    EXPECT_EQ(m_pProcessor->RunCommand("open"), "1");
    EXPECT_EQ(m_pProcessor->GetRememberedPort(), 0);
    m_pProcessor.reset();
    EXPECT_EQ(m_platform.m_mapSettings["Comm/Port"], 0);
}

TEST_F(ProcessorTest, StartupAndShutdownPrintNothingWithoutWindow)
{
    m_window.m_bExists = false;
    m_pProcessor = std::make_unique<CCommandProcessor>(&m_window, &m_platform);
    // Shutdown prints as well, so the window stays marked as absent until the processor is gone.
    m_pProcessor.reset();
    EXPECT_TRUE(m_window.Lines().empty());

    // No notify window at all: everything still runs.
    CCommandProcessor processor(nullptr, &m_platform);
    // The send fails for want of an open port and the message has no window to go to, yet the
    // value is set and returned.
    EXPECT_EQ(processor.RunCommand("set RVol 2"), "2");
    processor.RefreshAll();
}
}
