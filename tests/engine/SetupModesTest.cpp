// The setup modes of the program (--show, --compare, --export) run as a
// process: their output, exit status, bad input, and that they touch
// nothing but what they are asked to write.

#include "support/Files.h"
#include "support/ProgramRun.h"
#include "support/PseudoTerminal.h"

#include "engine/SetupReader.h"
#include "panel/FieldTexts.h"
#include "registers/RegisterTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <termios.h>
#include <thread>

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace
{
using Lines = std::vector<std::string>;

// getline adds no empty entry for the line feed that ends the text, so the number of entries is
// the number of rows printed.
Lines SplitLines(const std::string& text)
{
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::filesystem::path> FolderContents(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(entry.path());
    // A directory is listed in no fixed order, so the paths are sorted to let two listings be
    // compared with ==. Only names are recorded; a test that cares about a file's content reads it
    // separately.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A setup that differs from power-up in three fields of two registers.
const char kTuning[] = "// tuning\nset RVol 5\nset Taps 1\nwr 4008\ndelay 350\n";

class SetupModesTest : public ::testing::Test
{
protected:
    // powerup.txt holds the power-up words in the form of a setup file, so a test can set the file
    // against the built-in name "power-up".
    SetupModesTest()
    {
        WriteFile(m_dir.Path() / "tuning.txt", kTuning);
        WriteFile(m_dir.Path() / "powerup.txt", SetupFileText(PowerUpWords()));
    }

    // Names in args are relative to the temporary folder, which is the child's working directory.
    // The settings folder lies inside it too, so a run neither reads nor changes the user's own
    // settings.
    SProgramRun Run(const Lines& args)
    {
        return RunProgram(
            VXB_PROGRAM, args, m_dir.Path().string(),
            {{"XDG_CONFIG_HOME", (m_dir.Path() / "config").string()}, {"VXB2710_COM1", m_pty.SlavePath()}});
    }

    CTempDir m_dir;
    // Its slave end is what the program gets as COM1, so the master end shows whether a run
    // touched the port.
    CPseudoTerminal m_pty;
};

TEST_F(SetupModesTest, ShowListsEveryFieldWithThePanelsTextAndMarksChanges)
{
    const SProgramRun run = Run({"--show", "tuning.txt"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    const Lines lines = SplitLines(run.strOut);
    ASSERT_EQ(lines.size(), kBitfieldDefCount);

    // The expected values come from the reader called in this process, so the test checks that the
    // printed rows agree with it.
    const SetupWords words = ReadSetup("tuning.txt").anWords;
    const std::vector<int> values = SetupFieldValues(words);
    const std::vector<int> powerUp = SetupFieldValues(PowerUpWords());
    // The value text may hold blanks and digits, as in "+15 dB", so it is matched lazily; since
    // the whole row must match, the raw value is the last number before the optional power-up
    // part. Group 4 is that whole part and group 5 the text inside it.
    const std::regex row(R"((\S+) +(\S.*?) +(\d+)(   \(power-up (.+)\))?)");
    std::size_t rawColumn = 0;
    int marked = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i]);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, row));
        const std::string name = kBitfieldDefs[i].pszName;
        EXPECT_EQ(match[1], name);
        EXPECT_EQ(match[2], FieldValueText(name, values[i]));
        EXPECT_EQ(std::stoi(match[3]), values[i]);
        EXPECT_EQ(match[4].matched, values[i] != powerUp[i]);
        if (match[4].matched)
        {
            EXPECT_EQ(match[5], FieldValueText(name, powerUp[i]));
            ++marked;
        }
        // The raw values stand in one column.
        const std::size_t column = static_cast<std::size_t>(match.position(3) + match.length(3));
        // The column is where the number ends, so values of one and two digits agree when they are
        // aligned on the right. The first row sets the mark for the rest.
        if (i == 0)
            rawColumn = column;
        EXPECT_EQ(column, rawColumn);
    }
    // RVol, Taps and AErle, the last of them changed by the "wr 4008" line.
    EXPECT_EQ(marked, 3);
    // The leading line feed ties the match to the start of a row.
    EXPECT_NE(run.strOut.find("\nRVol     +15 dB "), std::string::npos);
    EXPECT_NE(run.strOut.find(" 5   (power-up +18 dB)\n"), std::string::npos);
}

TEST_F(SetupModesTest, ShowSaysWhatLiesOutsideTheFields)
{
    // Bits 1 to 3 of a word give its register: 12344 ends in 4, so register 2, and a401 ends in 1,
    // so register 0. Bit 16 of the first and bit 0 of the second belong to no field. The report
    // goes by register number, not by the order in the file.
    WriteFile("wide.txt", "wr 12344\nwr a401\n");
    const SProgramRun run = Run({"--show", "wide.txt"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const Lines lines = SplitLines(run.strOut);
    ASSERT_EQ(lines.size(), kBitfieldDefCount + 2);
    EXPECT_EQ(lines[kBitfieldDefCount], "Register 0 word a401 has bits outside its fields: 0001");
    EXPECT_EQ(lines[kBitfieldDefCount + 1], "Register 2 word 12344 has bits outside its fields: 10000");
}

TEST_F(SetupModesTest, CompareListsDifferencesLikeDiff)
{
    WriteFile("bit0.txt", "wr a401\n");
    // The same fields as tuning.txt with other line ends, no comment, no delay and no line end
    // after the last line; the comparison must see no difference.
    WriteFile("tuning-crlf.txt", "set RVol 5\r\nset Taps 1\r\nwr 4008");
    // Status 0 means equal and 1 different. A word can differ while its fields agree, as a400 and
    // a401 do in the last case: that counts 0 fields but 1 register and still gives status 1.
    const struct
    {
        Lines args;
        int nStatus;
        std::string strOut;
    } cases[] = {
        {{"power-up", "power-up"}, 0, "no fields differ\n"},
        {{"powerup.txt", "power-up"}, 0, "no fields differ\n"},
        {{"tuning.txt", "tuning-crlf.txt"}, 0, "no fields differ\n"},
        {{"power-up", "tuning.txt"},
         1,
         "RVol: +18 dB (4) -> +15 dB (5)\n"
         "Taps: " +
             FieldValueText("Taps", 2) + " (2) -> " + FieldValueText("Taps", 1) +
             " (1)\n"
             "AErle: 24 dB (0) -> 18 dB (1)\n"
             "3 fields differ in 3 registers\n"},
        {{"tuning.txt", "power-up"},
         1,
         "RVol: +15 dB (5) -> +18 dB (4)\n"
         "Taps: " +
             FieldValueText("Taps", 1) + " (1) -> " + FieldValueText("Taps", 2) +
             " (2)\n"
             "AErle: 18 dB (1) -> 24 dB (0)\n"
             "3 fields differ in 3 registers\n"},
        {{"power-up", "bit0.txt"},
         1,
         "Register 0 word: a400 -> a401 (bits outside the fields)\n"
         "0 fields differ in 1 register\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const SProgramRun run = Run({"--compare", c.args[0], c.args[1]});
        EXPECT_EQ(run.nStatus, c.nStatus) << run.strErr;
        EXPECT_EQ(run.strOut, c.strOut);
        EXPECT_EQ(run.strErr, "");
    }
    WriteFile("one.txt", "set RVol 5\n");
    // The counts of one take the singular, "field differs" and "register".
    EXPECT_EQ(Run({"--compare", "power-up", "one.txt"}).strOut,
              "RVol: +18 dB (4) -> +15 dB (5)\n1 field differs in 1 register\n");
}

TEST_F(SetupModesTest, BadInputIsReportedWithFileAndLine)
{
    std::filesystem::create_directory("folder");
    WriteFile("binary.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    WriteFile("long.txt", "set RVol 5\n" + std::string(10 * 1024 * 1024, 'w') + "\nset TVol 0");
    WriteFile("mixed.txt", "wr 1234 \r\nwr\nset rvol 5\nset RVol five\nwr 000e\nwr a500\nwr a600");
    const std::string tooLong = "line longer than " + std::to_string(1 << 20) + " characters; line skipped";
    const struct
    {
        std::string strFile;
        std::string strErr;
        int nShowStatus;
    } cases[] = {
        {"missing.txt", "vxb2710: missing.txt: No such file or directory\n", 1},
        {"folder", "vxb2710: folder: is a folder, not a setup file\n", 1},
        {"binary.bin", "vxb2710: binary.bin: binary data in line 3, not a setup file\n", 1},
        {"long.txt", "long.txt:2: " + tooLong + "\n", 0},
        {"mixed.txt",
         "mixed.txt:2: \"wr\" needs a register word in hexadecimal; line skipped\n"
         "mixed.txt:3: unknown field \"rvol\" (names are case-sensitive: RVol); line skipped\n"
         "mixed.txt:4: value \"five\" for RVol is not a decimal number; line skipped\n"
         "mixed.txt:5: word 000e is for register 7, but the registers are 0 to 5; line skipped\n",
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strFile);
        const SProgramRun show = Run({"--show", c.strFile});
        EXPECT_EQ(show.nStatus, c.nShowStatus);
        EXPECT_EQ(show.strErr, c.strErr);
        // A file that cannot be read at all gives no output; one with skipped lines is still
        // shown.
        EXPECT_EQ(show.strOut.empty(), c.nShowStatus != 0);
        const SProgramRun compare = Run({"--compare", "power-up", c.strFile});
        // For a comparison 1 already means "different", so an unreadable file gives 2. The
        // readable files here all differ from power-up, hence 1.
        EXPECT_EQ(compare.nStatus, c.nShowStatus ? 2 : 1);
        EXPECT_EQ(compare.strErr, c.strErr);
        const SProgramRun exported = Run({"--export", "json", c.strFile, "out.json"});
        EXPECT_EQ(exported.nStatus, c.nShowStatus);
        // A failed export must not leave an output file, not even an empty one.
        EXPECT_EQ(std::filesystem::exists("out.json"), c.nShowStatus == 0);
        // Without this a file from one case would make the check of the next one meaningless.
        // Removing a file that is not there is no error.
        std::filesystem::remove("out.json");
    }
    // What the readable ones leave: the lines around the bad ones count.
    const SProgramRun mixed = Run({"--compare", "power-up", "mixed.txt"});
    // The word a600 turns RVol from 4 to 6, and 1234 changes the other four fields, all in
    // register 2.
    EXPECT_EQ(mixed.strOut,
              "RVol: +18 dB (4) -> +12 dB (6)\n"
              "RSThd: 6 dB (0) -> 9 dB (1)\n"
              "HDly: 200 ms (0) -> 150 ms (2)\n"
              "RDSRmp: slow (0) -> normal (1)\n"
              "IdlTx: disabled (0) -> enabled (1)\n"
              "5 fields differ in 2 registers\n");
}

TEST_F(SetupModesTest, BadCommandLinesExitWithTwo)
{
    // Too few and too many names, an unknown format, a format in the wrong case, and options where
    // a file name belongs.
    const Lines bad[] = {{"--show"},
                         {"--show", "a.txt", "b.txt"},
                         {"--show", "--help"},
                         {"--compare", "tuning.txt"},
                         {"--compare", "a", "b", "c"},
                         {"--export"},
                         {"--export", "c"},
                         {"--export", "xml", "tuning.txt"},
                         {"--export", "C", "tuning.txt"},
                         {"--export", "c", "tuning.txt", "a.h", "b.h"},
                         {"--export", "c", "tuning.txt", "--force"}};
    for (const Lines& args : bad)
    {
        // The first case that has a single argument would otherwise read past the end of the list.
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        const SProgramRun run = Run(args);
        EXPECT_EQ(run.nStatus, 2);
        EXPECT_TRUE(run.strErr.starts_with("vxb2710: ")) << run.strErr;
        EXPECT_NE(run.strErr.find("Try 'vxb2710 --help'."), std::string::npos);
        EXPECT_EQ(run.strOut, "");
    }
    // One of the refused lines names a.h as its output, and refusal must come before anything is
    // written.
    EXPECT_FALSE(std::filesystem::exists("a.h"));
    const SProgramRun help = Run({"--help"});
    for (const char* mode : {"--show SETUP", "--compare SETUP SETUP", "--export c|json|script SETUP [OUTPUT]"})
        EXPECT_NE(help.strOut.find(mode), std::string::npos) << mode;
}

TEST_F(SetupModesTest, ModesOpenNothingAndChangeNoSettings)
{
    const std::filesystem::path settings =
        m_dir.Path() / "config" / "Local AppWizard-Generated Applications" / "VXB2710.conf";
    // The settings file exists before the runs, in the place Run points the program to, so that a
    // rewrite would show in its content and a new file in the folder listing.
    std::filesystem::create_directories(settings.parent_path());
    WriteFile(settings, "[Comm]\nPort=1\n");
    termios before{};
    // On Linux the master end of a pseudo terminal answers with the line settings of its slave, so
    // a change made by the program is visible here.
    ASSERT_EQ(::tcgetattr(m_pty.MasterFd(), &before), 0);
    // Taken after the settings file is written, so that file is part of the expected listing.
    const auto contents = FolderContents(m_dir.Path());

    const Lines runs[] = {{"--show", "tuning.txt"},
                          {"--show", "missing.txt"},
                          {"--compare", "tuning.txt", "power-up"},
                          {"--export", "c", "tuning.txt"},
                          {"--export", "json", "tuning.txt", "-"}};
    for (const Lines& args : runs)
    {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // The status is left aside: the failing run on missing.txt must leave no trace either.
        // With "-" as output, an unchanged listing also means that no file of that name was made.
        Run(args);
        EXPECT_EQ(FolderContents(m_dir.Path()), contents);
        EXPECT_EQ(ReadFile(settings), "[Comm]\nPort=1\n");
        EXPECT_FALSE(std::filesystem::exists("rs232err.txt"));
    }
    // Opening COM1 would have set the line to 19200 baud and raised DTR.
    termios after{};
    ASSERT_EQ(::tcgetattr(m_pty.MasterFd(), &after), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    // No byte may have been sent to the port either.
    EXPECT_EQ(m_pty.ReadFor(100), "");
}

TEST_F(SetupModesTest, CHeaderIsCleanC89WithTheWords)
{
    // The extra word is wider than 16 bits, so the header has to carry it in a type that can hold
    // it.
    WriteFile("wide.txt", std::string(kTuning) + "wr 12344\n");
    const SProgramRun run = Run({"--export", "c", "wide.txt", "setup.h"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const std::string header = ReadFile("setup.h");
    EXPECT_NE(header.find("#define VXB2710_REG0 0xa500UL\n"), std::string::npos) << header;
    EXPECT_NE(header.find("/* RVol     +15 dB "), std::string::npos) << header;

    // With -pedantic and -Werror each departure from C89 that gcc warns about, such as a //
    // comment, fails the test.
    const std::string gcc = "gcc -std=c89 -Wall -Wextra -pedantic -Werror";
    // The compiler's messages go to a file so that a failure can show them.
    ASSERT_EQ(std::system((gcc + " -fsyntax-only setup.h 2>gcc.txt").c_str()), 0) << ReadFile("gcc.txt");
    // Included twice and used in firmware: the words are the reader's.
    WriteFile("firmware.c",
              "#include <stdio.h>\n#include \"setup.h\"\n#include \"setup.h\"\n"
              "static const vxb2710_word words[6] = VXB2710_REGS;\n"
              "int main(void)\n{\n    int i;\n"
              "    for (i = 0; i < 6; ++i)\n        printf(\"%lx\\n\", words[i]);\n"
              "    return 0;\n}\n");
    ASSERT_EQ(std::system((gcc + " firmware.c -o firmware 2>gcc.txt").c_str()), 0) << ReadFile("gcc.txt");
    const SProgramRun firmware = RunProgram((m_dir.Path() / "firmware").string(), {}, m_dir.Path().string());
    // %lx prints no leading zeros, so 0006 appears as 6 and 000a as a. The wide word comes through
    // whole as 12344, not cut to 2344.
    EXPECT_EQ(firmware.strOut, "a500\n1a02\n12344\n6\n4008\na\n");
}

TEST_F(SetupModesTest, JsonIsReadByPython)
{
    const SProgramRun run = Run({"--export", "json", "tuning.txt"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    WriteFile("setup.json", run.strOut);
    // A parser independent of the program reads the JSON. The fields are joined with "|" because
    // the value texts contain blanks.
    WriteFile("check.py",
              "import json\n"
              "d = json.load(open('setup.json'))\n"
              "print(' '.join('%d:%04x' % (r['register'], r['word']) for r in d['registers']))\n"
              "for f in d['fields']:\n"
              "    print(f['name'], f['register'], f['shift'], f['width'], f['raw'], f['text'], sep='|')\n");
    const SProgramRun python = RunProgram("/usr/bin/python3", {"check.py"}, m_dir.Path().string());
    ASSERT_EQ(python.nStatus, 0) << python.strErr;
    const Lines lines = SplitLines(python.strOut);
    // One line with the six words, then one for each field.
    ASSERT_EQ(lines.size(), 1 + kBitfieldDefCount);
    EXPECT_EQ(lines[0], "0:a500 1:1a02 2:0004 3:0006 4:4008 5:000a");
    const std::vector<int> values = SetupFieldValues(ReadSetup("tuning.txt").anWords);
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        const SBitfieldDef& f = kBitfieldDefs[i];
        // The table keeps the register as text, while the JSON has it as a number, so it is
        // converted before the comparison.
        EXPECT_EQ(lines[1 + i], std::string(f.pszName) + "|" + std::to_string(std::stoi(f.pszRegisterKey)) + "|" +
                                    std::to_string(f.nShift) + "|" + std::to_string(f.nWidth) + "|" +
                                    std::to_string(values[i]) + "|" + FieldValueText(f.pszName, values[i]));
    }
}

TEST_F(SetupModesTest, ScriptIsACleanSetupFile)
{
    // The misspelled "set rvol 4" is skipped, so RVol stays at 5 and register 0 is a500. The
    // doubled word for register 4 must come out once.
    WriteFile("messy.txt", "  // old tuning\r\nset RVol 5\nwr 2c08\nwr 2c08\nset rvol 4\nwr 12344\n");
    const SProgramRun run = Run({"--export", "script", "messy.txt"});
    EXPECT_EQ(run.nStatus, 0);
    // All six registers are written in order, changed or not, each followed by a delay. Register 2
    // keeps the low 16 bits: 12344 becomes 2344, with a message but still status 0.
    EXPECT_EQ(run.strOut,
              "wr a500\ndelay 350\nwr 2a02\ndelay 350\nwr 2344\ndelay 350\n"
              "wr 0006\ndelay 350\nwr 2c08\ndelay 350\nwr 000a\ndelay 350\n");
    EXPECT_EQ(run.strErr,
              "messy.txt:5: unknown field \"rvol\" (names are case-sensitive: RVol); line skipped\n"
              "vxb2710: register 2 word 12344 does not fit in 16 bits; the setup file keeps 2344\n");
}

TEST_F(SetupModesTest, OutputIsReplacedOnlyWhole)
{
    WriteFile("setup.h", "old\n");
    ::chmod("setup.h", 0640);
    ASSERT_EQ(Run({"--export", "c", "tuning.txt", "setup.h"}).nStatus, 0);
    EXPECT_TRUE(ReadFile("setup.h").starts_with("/* Register words"));
    // The replaced file keeps the mode 0640 it had before.
    EXPECT_EQ(std::filesystem::status("setup.h").permissions(), std::filesystem::perms::owner_read |
                                                                    std::filesystem::perms::owner_write |
                                                                    std::filesystem::perms::group_read);
    // Kept as the reference for the later exports of the same setup through the link and the pipe.
    const std::string whole = ReadFile("setup.h");

    // A write that fails part-way (a file size limit) leaves the old file
    // as it was and nothing beside it.
    WriteFile("setup.h", "old\n");
    // The listing would show a temporary file left behind by the failed write.
    const auto contents = FolderContents(m_dir.Path());
    // The argument after the shell text becomes $0, so the program's path needs no quoting inside
    // it, and exec makes the status the program's own. Going over the limit also raises SIGXFSZ,
    // which by default ends a process; status 1 with a message shows that the program lived to
    // report the error.
    const SProgramRun limited =
        RunProgram("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" --export c tuning.txt setup.h", VXB_PROGRAM},
                   m_dir.Path().string());
    EXPECT_EQ(limited.nStatus, 1);
    EXPECT_TRUE(limited.strErr.starts_with("vxb2710: setup.h: ")) << limited.strErr;
    EXPECT_EQ(ReadFile("setup.h"), "old\n");
    EXPECT_EQ(FolderContents(m_dir.Path()), contents);

    // Folders are refused, and so is a folder that is not there; a link
    // stays a link; a pipe is written as it is, not replaced.
    std::filesystem::create_directory("folder");
    EXPECT_EQ(Run({"--export", "c", "tuning.txt", "folder"}).strErr, "vxb2710: folder: is a folder\n");
    EXPECT_EQ(Run({"--export", "c", "tuning.txt", "nowhere/setup.h"}).strErr,
              "vxb2710: nowhere/setup.h: No such file or directory\n");
    std::filesystem::create_symlink("setup.h", "link.h");
    ASSERT_EQ(Run({"--export", "c", "tuning.txt", "link.h"}).nStatus, 0);
    EXPECT_TRUE(std::filesystem::is_symlink("link.h"));
    // setup.h still held "old" after the failed write, so finding the full header here proves that
    // the export went through the link to its target.
    EXPECT_EQ(ReadFile("setup.h"), whole);
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::string received;
    // Opening a pipe for writing waits until someone opens it for reading, so the reader must be
    // running before the program starts.
    std::thread reader([&] { received = ReadFile("pipe"); });
    const SProgramRun piped = Run({"--export", "c", "tuning.txt", "pipe"});
    // The text is complete, and may be read by this thread, only after the join.
    reader.join();
    EXPECT_EQ(piped.nStatus, 0);
    EXPECT_EQ(received, whole);
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));

    // A standard output that takes nothing is a failure, not a success.
    for (const auto& [mode, status] : {std::pair<std::string, int>{"--show tuning.txt", 1},
                                       {"--compare power-up tuning.txt", 2},
                                       {"--export json tuning.txt", 1}})
    {
        // Writes to /dev/full fail with "No space left on device". Only standard output goes
        // there, so the message can still be collected from standard error.
        const SProgramRun full =
            RunProgram("/bin/sh", {"-c", "exec \"$0\" " + mode + " >/dev/full", VXB_PROGRAM}, m_dir.Path().string());
        // A comparison gives 2 here for the same reason as with an unreadable file: 1 would claim
        // that the setups were compared and differ.
        EXPECT_EQ(full.nStatus, status) << mode;
        EXPECT_EQ(full.strErr, "vxb2710: standard output: No space left on device\n") << mode;
    }
}
}
