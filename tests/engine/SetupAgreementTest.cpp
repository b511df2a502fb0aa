// The setup reader against the real thing: the setup file run in batch mode
// against the virtual board, then "rd", gives the words the reader computes.

#include "support/BoardProcess.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

#include "engine/SetupReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using testsupport::WriteFile;

namespace
{
// The six words of the board's answer to "rd", as batch mode shows them.
std::vector<int> ReadBackWords(const std::string& output)
{
    std::vector<int> words;
    std::istringstream lines(output);
    std::string line;
    bool heading = false;
    while (std::getline(lines, line) && words.size() < kSetupRegisters)
    {
        if (line == "-> rd: registers 0 to 5")
            heading = true;
        else if (heading && line.starts_with("-> "))
            words.push_back(std::stoi(line.substr(3), nullptr, 16));
    }
    return words;
}

// Runs "script SETUP" and then "rd" in batch mode against the board and
// gives the words the board answers.
std::vector<int> LoadAndReadBack(const std::filesystem::path& folder, const CBoardProcess& board,
                                 const std::string& setup)
{
    WriteFile(folder / "run.txt", "script " + setup + "\nrd\n");
    const SProgramRun run = RunProgram(VXB_PROGRAM, {"--settle", "2000", "--batch", "run.txt"}, folder.string(),
                                       {{"XDG_CONFIG_HOME", (folder / "config").string()},
                                        {"VXB2710_COM1", board.GetSlavePath()},
                                        {"VXB2710_COM2", (folder / "absent").string()},
                                        {"VXB2710_COM3", (folder / "absent").string()},
                                        {"VXB2710_COM4", (folder / "absent").string()}});
    EXPECT_EQ(run.nStatus, 0) << run.strOut << run.strErr;
    const std::vector<int> words = ReadBackWords(run.strOut);
    EXPECT_EQ(words.size(), static_cast<std::size_t>(kSetupRegisters)) << run.strOut;
    return words;
}

TEST(SetupAgreement, BatchRunThenReadBackGivesTheReadersWords)
{
    CTempDir dir;
    CBoardProcess board;
    ASSERT_FALSE(board.GetSlavePath().empty());

    // Every kind of line the reader handles; a "set" never follows a "wr" of
    // its own register, as the bank takes the board's echoes of a running
    // script only once the script has ended.
    WriteFile(dir.Path() / "setup.txt",
              "// tuning for the demo\r\n"
              "set TVol 3\n"
              "set ACC 3\n"
              "wr a500\n"
              "delay 350\n"
              "   wr   1ee6  \n"
              "wr 000c\n"
              "wr\n"
              "set rvol 3\n"
              "ver\n"
              "\n"
              "wr 2c08\n"
              "wr 3c08\n"
              "set NSdt 2\n"
              "set NSdt 9\n"
              "set HDly 1\r\n"
              "set Foo 1\n"
              "ver \rwr 0d04\n"
              "wr 5006");

    const SSetup setup = ReadSetup((dir.Path() / "setup.txt").string());
    ASSERT_TRUE(setup.bRead) << setup.strError;
    EXPECT_EQ(setup.anWords, (SetupWords{0xa500, 0x2302, 0x0d04, 0x5006, 0x3c08, 0x003a}));
    EXPECT_EQ(setup.astrDiagnostics.size(), 5u);

    EXPECT_EQ(LoadAndReadBack(dir.Path(), board, "setup.txt"),
              std::vector<int>(setup.anWords.begin(), setup.anWords.end()));
}

TEST(SetupAgreement, ExportedScriptLoadsTheSameWords)
{
    CTempDir dir;
    CBoardProcess board;
    ASSERT_FALSE(board.GetSlavePath().empty());
    // "r" and a "set" after a "wr" of its register are fine here: the
    // exported file holds only the words.
    WriteFile(dir.Path() / "messy.txt", "wr a500\nset RVol 9\nset Mic 0\n\nwr 1ee6\r\nset TSAtt 1\nr\nset NSdt 3\n");
    const SProgramRun exported =
        RunProgram(VXB_PROGRAM, {"--export", "script", "messy.txt", "clean.txt"}, dir.Path().string(),
                   {{"XDG_CONFIG_HOME", (dir.Path() / "config").string()}});
    ASSERT_EQ(exported.nStatus, 0) << exported.strErr;
    const SetupWords words = ReadSetup((dir.Path() / "messy.txt").string()).anWords;
    EXPECT_EQ(words, (SetupWords{0x2900, 0x2a02, 0x0004, 0x5ee6, 0x0008, 0x003a}));
    EXPECT_EQ(LoadAndReadBack(dir.Path(), board, "clean.txt"), std::vector<int>(words.begin(), words.end()));
}
}
