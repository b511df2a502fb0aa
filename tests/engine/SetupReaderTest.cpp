// The setup reader on real files: what each kind of line leaves in the six
// register words, what it reports, and files that cannot be read.

#include "support/Files.h"

#include "engine/ExclusiveFile.h"
#include "engine/SetupReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using testsupport::WriteFile;

namespace
{
using Lines = std::vector<std::string>;

// Builds the expected words from the power-up state plus a few {register, word} pairs, so a case
// names just the registers it changes. The others must still hold their power-up words, and a
// stray write to one of them fails the comparison. The pair's first number is used directly as the
// index, so it must be 0 to 5.
SetupWords PowerUpWith(std::initializer_list<std::pair<int, int>> changes)
{
    SetupWords words = PowerUpWords();
    for (const auto& [reg, word] : changes)
        words[static_cast<std::size_t>(reg)] = word;
    return words;
}

// One row of the table: the text of a setup file and the whole outcome it must have. A case
// expecting no messages gives an empty list, which is checked just as strictly as a filled one.
struct SCase
{
    const char* pszWhat;
    std::string strText;
    SetupWords anWords;
    Lines astrDiagnostics; // without the "FILE:" in front
};

// Googletest builds a new fixture for each test, so tests don't see each other's files. Cases
// looped over inside one test do share the folder.
class SetupReaderTest : public ::testing::Test
{
protected:
    // Writes by full path but reads by bare name, so this relies on the temporary folder being the
    // working directory. The bare name is also what puts "s.txt:" in front of each expected
    // diagnostic. Every call reuses the same file, replacing the previous case's text.
    SSetup Read(const std::string& text)
    {
        WriteFile(m_dir.Path() / "s.txt", text);
        return ReadSetup("s.txt");
    }

    CTempDir m_dir;
};

TEST_F(SetupReaderTest, LinesLeaveTheWordsLoadingLeaves)
{
    // The register is bits 3..1 of the word itself: 2b02 ends in binary 0010, so register 1; 010a
    // ends in 1010, so register 5; a50c ends in 1100, so 6, which is refused. A set changes one
    // field and keeps the rest: RVol 5 turns a400 into a500, and TDbtS 99 is clamped to 7, turning
    // 0006 into 1c06. In "wrb wr 5" the echo reads the "b" after the first "wr" as the digit,
    // giving 000b for register 5.
    const SCase cases[] = {
        {"empty file", "", PowerUpWords(), {}},
        {"saved at power-up", SetupFileText(PowerUpWords()), PowerUpWords(), {}},
        {"one word per register, found by its bits 3..1",
         "wr a500\nwr 2b02\nwr 1004\nwr 0306\nwr 5008\nwr 010a\n",
         {0xa500, 0x2b02, 0x1004, 0x0306, 0x5008, 0x010a},
         {}},
        {"the last of duplicate lines counts", "wr a500\ndelay 350\nwr a700\n", PowerUpWith({{0, 0xa700}}), {}},
        {"CRLF line ends and a last line without one",
         "wr a500\r\ndelay 350\r\nwr 2b02",
         PowerUpWith({{0, 0xa500}, {1, 0x2b02}}),
         {}},
        {"indented, extra blanks, upper-case digits", "   wr   A5F0  \t\n", PowerUpWith({{0, 0xa5f0}}), {}},
        {"a word above 16 bits is kept whole", "wr 12344\n", PowerUpWith({{2, 0x12344}}), {}},
        {"a word with 0x, as the echo reads it", "wr 0x2b02\n", PowerUpWith({{1, 0x2b02}}), {}},
        {"digits then junk: the digits", "wr a500zz 77\n", PowerUpWith({{0, 0xa500}}), {}},
        {"the echo loses prompt characters and ends at a carriage return",
         "wr >a5>00\nwr 2b\r02\n",
         PowerUpWith({{0, 0xa500}, {5, 0x2b}}),
         {"2: carriage return inside the line: the board runs the text after it as a command of its own"}},
        {"after a carriage return in a board command's line, each part is a command of its own",
         "ver \rwr 2b02\r\r>wr a5>00\nr \rwr 1004\nwr 0306\rwr a50c\n",
         PowerUpWith({{0, 0xa500}, {1, 0x2b02}, {2, 0x1004}, {3, 0x0306}}),
         {"1: carriage return inside the line: the board runs the text after it as a command of its own",
          "2: \"r\" changes registers on the board in ways not followed here; line skipped",
          "2: carriage return inside the line: the board runs the text after it as a command of its own",
          "3: carriage return inside the line: the board runs the text after it as a command of its own",
          "3: word a50c is for register 6, but the registers are 0 to 5; line skipped"}},
        {"a board command whose echo reads as a write stores its word",
         "wrb wr 5\n",
         PowerUpWith({{5, 0x000b}}),
         {"1: \"wrb\" changes registers on the board in ways not followed here; line skipped"}},
        {"but not inside a first word, nor in a built-in command's line",
         "ver\rwr 2b02\nset RVol 5\rwr 2b02\ndelay 5\rwr 2b02\n",
         PowerUpWords(),
         {"1: \"ver\\x0dwr\" is not a command; line skipped",
          "2: \"set\" needs a field name and a value (set FIELD VALUE); line skipped"}},
        {"comments, delays, blank lines and other commands change nothing",
         "// wr 1234\n\n   \ndelay 350\nver\nrd\necho_on\nhardware 0\nget RVol\nD 1\n",
         PowerUpWords(),
         {}},
        {"set places the value in its field", "set RVol 5\nset TVol 0\n", PowerUpWith({{0, 0xa500}, {1, 0x2002}}), {}},
        {"set clamps like the bank",
         "set ACC 3\nset TDbtS 99\nset RGain -4\n",
         PowerUpWith({{0, 0xa440}, {3, 0x1c06}}),
         {}},
        {"set reads the value like the console",
         "set RVol +7\nset TVol 3dB\n",
         PowerUpWith({{0, 0xa700}, {1, 0x2302}}),
         {}},
        {"set works on the word a wr line left", "wr 2000\nset Mic 1\n", PowerUpWith({{0, 0xa000}}), {}},
        {"set keeps the 16 bits the board is sent", "wr 1a500\nset RVol 6\n", PowerUpWith({{0, 0xa600}}), {}},
        {"wr with no word",
         "wr\nwr zz\nwr -\n",
         PowerUpWords(),
         {"1: \"wr\" needs a register word in hexadecimal; line skipped",
          "2: \"wr\" needs a register word in hexadecimal; line skipped",
          "3: \"wr\" needs a register word in hexadecimal; line skipped"}},
        {"registers 6 and 7",
         "wr a50c\nwr 000e\nwr -1\n",
         PowerUpWords(),
         {"1: word a50c is for register 6, but the registers are 0 to 5; line skipped",
          "2: word 000e is for register 7, but the registers are 0 to 5; line skipped",
          "3: word ffffffff is for register 7, but the registers are 0 to 5; line skipped"}},
        {"field names are case-sensitive",
         "set rvol 5\nset Volume 5\n",
         PowerUpWords(),
         {"1: unknown field \"rvol\" (names are case-sensitive: RVol); line skipped",
          "2: unknown field \"Volume\"; line skipped"}},
        {"set needs a number and exactly two words",
         "set RVol loud\nset RVol\nset  RVol 5\nset RVol 5 6\n",
         PowerUpWords(),
         {"1: value \"loud\" for RVol is not a decimal number; line skipped",
          "2: \"set\" needs a field name and a value (set FIELD VALUE); line skipped",
          "3: \"set\" needs a field name and a value (set FIELD VALUE); line skipped",
          "4: \"set\" needs a field name and a value (set FIELD VALUE); line skipped"}},
        {"unknown commands, as the console would refuse them",
         "Wr a500\nwr\ta500\n//wr a500\n",
         PowerUpWords(),
         {"1: \"Wr\" is not a command; line skipped", "2: \"wr\\x09a500\" is not a command; line skipped",
          "3: \"//wr\" is not a command; line skipped"}},
        {"board commands that change registers unseen",
         "wr a500\nvol_up\nr\nscript other.txt\n",
         PowerUpWith({{0, 0xa500}}),
         {"2: \"vol_up\" changes registers on the board in ways not followed here; line skipped",
          "3: \"r\" changes registers on the board in ways not followed here; line skipped",
          "4: \"script\" changes registers on the board in ways not followed here; line skipped"}},
        {"the lines after a bad one still count",
         "wr a500\nset RVol x\n\nwr 2b02\n",
         PowerUpWith({{0, 0xa500}, {1, 0x2b02}}),
         {"2: value \"x\" for RVol is not a decimal number; line skipped"}},
    };
    for (const SCase& c : cases)
    {
        // Adds the row's description to any failure below, as all rows share the same assertions.
        SCOPED_TRACE(c.pszWhat);
        const SSetup setup = Read(c.strText);
        // The words and messages say nothing about line handling if the file wasn't read, so this
        // ends the test, later rows included. The two checks below let the loop go on.
        ASSERT_TRUE(setup.bRead) << setup.strError;
        EXPECT_EQ(setup.anWords, c.anWords);
        Lines expected;
        for (const std::string& diagnostic : c.astrDiagnostics)
            expected.push_back("s.txt:" + diagnostic);
        // Compares the full list, so an extra, missing or reordered message fails as well as a
        // wrong one.
        EXPECT_EQ(setup.astrDiagnostics, expected);
    }
}

TEST_F(SetupReaderTest, LongLinesAreCutShortInMessagesAndSkipped)
{
    const std::string huge(10 * 1024 * 1024, 'x');
    const SSetup setup = Read("wr a500\n" + huge + "\nwr 2b02\nset " + std::string(100, 'F') + " 1\n");
    ASSERT_TRUE(setup.bRead) << setup.strError;
    EXPECT_EQ(setup.anWords, PowerUpWith({{0, 0xa500}, {1, 0x2b02}}));
    EXPECT_EQ(
        setup.astrDiagnostics,
        (Lines{"s.txt:2: line longer than " + std::to_string(CExclusiveFile::kMaxLine) + " characters; line skipped",
               "s.txt:4: unknown field \"" + std::string(40, 'F') + "...\"; line skipped"}));
}

TEST_F(SetupReaderTest, FilesThatCannotBeReadSayWhy)
{
    std::filesystem::create_directory(m_dir.Path() / "folder");
    // Nobody opens the other end. An ordinary blocking open for reading would wait for a writer
    // and hang the test, so the reader has to refuse a fifo without waiting on it.
    ASSERT_EQ(::mkfifo((m_dir.Path() / "fifo").c_str(), 0600), 0);
    // The length is explicit because the text holds zero bytes, where a plain C string would end:
    // 8 bytes for the first line, then 10 up to the last zero. The literal is split after \x7f
    // because the E of ELF is a hex digit and would otherwise join the escape.
    WriteFile(m_dir.Path() / "binary", std::string("wr a500\n\x7f"
                                                   "ELF\x02\x01\x01\0\0\0\n",
                                                   18));
    const struct
    {
        const char* pszPath;
        const char* pszError;
    } cases[] = {
        {"missing.txt", "missing.txt: No such file or directory"},
        {"", ": No such file or directory"},
        {"folder", "folder: is a folder, not a setup file"},
        {"fifo", "fifo: is not a regular file"},
        {"binary", "binary: binary data in line 2, not a setup file"},
        // Opens as a regular file, but reading its start fails (EIO), also for root.
        {"/proc/self/mem", "/proc/self/mem: read error at line 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszPath);
        const SSetup setup = ReadSetup(c.pszPath);
        EXPECT_FALSE(setup.bRead);
        EXPECT_EQ(setup.strError, c.pszError);
        // A failed read leaves nothing behind from the lines before the failure: the binary file
        // starts with a valid "wr a500", yet register 0 must hold its power-up word.
        EXPECT_EQ(setup.anWords, PowerUpWords());
        EXPECT_TRUE(setup.astrDiagnostics.empty());
    }
}

TEST_F(SetupReaderTest, UnreadableFileSaysWhy)
{
    WriteFile(m_dir.Path() / "secret.txt", "wr a500\n");
    std::filesystem::permissions(m_dir.Path() / "secret.txt", std::filesystem::perms::none);
    // Root ignores permission bits, so the refusal can't be provoked there. Trying a plain open
    // tests the actual effect instead of checking the user id.
    if (std::ifstream(m_dir.Path() / "secret.txt").good())
        GTEST_SKIP() << "this user reads files without read permission (root)";
    const SSetup setup = ReadSetup("secret.txt");
    EXPECT_FALSE(setup.bRead);
    EXPECT_EQ(setup.strError, "secret.txt: Permission denied");
}

TEST_F(SetupReaderTest, FileHeldByARunningScriptSaysSo)
{
    WriteFile(m_dir.Path() / "s.txt", "wr a500\n");
    // Holds the file as a running script would. The hold must also count against a second open
    // from this same process, since ReadSetup runs here too.
    CExclusiveFile running;
    ASSERT_TRUE(running.OpenForReading("s.txt"));
    EXPECT_EQ(ReadSetup("s.txt").strError, "s.txt: is in use by another program");
    // The refusal lasts only as long as the hold: after this the same file must read normally.
    running.Close();
    EXPECT_TRUE(ReadSetup("s.txt").bRead);
}

TEST(SetupFileText, IsWhatSaveSetupWritesAndReadsBack)
{
    // Words come in register order, as four lower-case hex digits with leading zeros, each
    // followed by its own delay line, the last included.
    EXPECT_EQ(SetupFileText(PowerUpWords()),
              "wr a400\ndelay 350\nwr 2a02\ndelay 350\nwr 0004\ndelay 350\n"
              "wr 0006\ndelay 350\nwr 0008\ndelay 350\nwr 000a\ndelay 350\n");
    CTempDir dir;
    // Every word differs from its register's power-up word, so a line lost in writing or reading
    // can't go unnoticed. The last digits 0, 2, 4, 6, 8 and a select registers 0 to 5.
    const SetupWords words{0xa500, 0x2b02, 0x1004, 0x0306, 0x5008, 0x010a};
    WriteFile(dir.Path() / "s.txt", SetupFileText(words));
    const SSetup setup = ReadSetup("s.txt");
    EXPECT_EQ(setup.anWords, words);
    EXPECT_TRUE(setup.astrDiagnostics.empty());
}

TEST(SetupReaderLines, NameAndNumbersAreTheCallers)
{
    CSetupReader reader("ref.txt");
    reader.ReadLine("wr a500", 7);
    reader.ReadLine("set RVol nine", 12);
    EXPECT_EQ(reader.GetWords(), PowerUpWith({{0, 0xa500}}));
    EXPECT_EQ(reader.GetDiagnostics(),
              Lines{"ref.txt:12: value \"nine\" for RVol is not a decimal number; line skipped"});
}
}
