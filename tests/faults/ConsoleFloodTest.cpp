// The console pane under a flood of board lines: whatever bytes the lines
// hold, the pane must stay within its bound.

#include "FaultSupport.h"
#include "support/Pump.h"

#include "console/DebuggerDlg.h"
#include "panel/SFView.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace
{
// Characters in the pane's document, each line break as "\r\n".
long PaneChars(const QPlainTextEdit& pane)
{
    const QTextDocument* document = pane.document();
    return document->characterCount() - 1 + (document->blockCount() - 1);
}

// Characters in the pane as the user has them.
long PaneChars(const CDebuggerDlg& console)
{
    return PaneChars(*console.OutputEdit());
}

// The largest the pane may be: the hard limit plus one print.
constexpr long kBound = CDebuggerDlg::kHardLimit + 4096;

class ConsoleFloodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_console.Open();
        ASSERT_TRUE(m_console.HasWindow());
    }

    CDebuggerDlg m_console{nullptr, nullptr};
};

TEST_F(ConsoleFloodTest, RandomBoardLinesKeepThePaneBounded)
{
    std::mt19937 random(11);
    long largest = 0;
    for (int i = 0; i < 5000; ++i)
    {
        // What the board link prints: no line ends, prompts or zero bytes.
        std::string line = "-> ";
        const int length = 1 + static_cast<int>(random() % 300);
        for (int c = 0; c < length; ++c)
        {
            char ch = static_cast<char>(1 + random() % 255);
            if (ch == '\r' || ch == '\n' || ch == '>')
                ch = 'x';
            line += ch;
        }
        m_console.PrintText(1, line);
        largest = std::max(largest, PaneChars(m_console));
    }
    EXPECT_LT(largest, kBound);
    EXPECT_EQ(m_console.OutputLength(), PaneChars(m_console));
}

// Bytes that decode to characters the pane treats specially (the paragraph
// and line separators, NEL, the object replacement character, a
// non-character) must not make the pane outgrow its bound, nor make trimming
// it spin.
TEST(ConsoleSeparatorTest, SpecialCharactersInLinesKeepThePaneBounded)
{
    for (const std::string special : {"\xE2\x80\xA9", "\xE2\x80\xA8", "\xC2\x85", "\xEF\xBF\xBC", "\xEF\xB7\x90"})
    {
        SCOPED_TRACE(special);
        CDebuggerDlg console(nullptr, nullptr);
        console.Open();
        std::string line = "-> a";
        for (int i = 0; i < 10; ++i)
            line += special + "b";
        long largest = 0;
        for (int i = 0; i < 4000; ++i)
        {
            console.PrintText(1, line);
            largest = std::max(largest, PaneChars(console));
        }
        EXPECT_LT(largest, kBound);
        EXPECT_EQ(console.OutputLength(), PaneChars(console));
    }
}

// Lines pushed out past the bound may leave the document together, at the
// pane's next show, and the prints go in together then too: the pane then
// holds exactly the text of one console that takes them print by print,
// whatever the prints' lengths, and counts that text all along.
TEST(ConsoleTrimTest, LinesPushedOutTogetherLeaveTheTextOfPrintByPrint)
{
    using ETrim = CDebuggerDlg::ETrim;
    struct SCase
    {
        const char* pszName;
        int nPrints;
        // Every so many prints the second console too removes at once (0:
        // never), as a caller reading the pane right away would have it.
        int nNowEvery;
        // The i-th print's text and newline flag.
        std::function<std::string(int i, std::mt19937& random, int& newline)> print;
        // Prints between the shows.
        int nShowEvery = 97;
    };
    const SCase cases[] = {
        {"equal lines", 4000, 0, [](int i, std::mt19937&, int&) { return "line " + std::to_string(10000 + i); }},
        {"mixed lengths", 3000, 0,
         [](int, std::mt19937& random, int&) { return std::string(1 + random() % 300, 'm'); }},
        {"mixed lengths, now and then at once", 3000, 13,
         [](int, std::mt19937& random, int&) { return std::string(1 + random() % 300, 'm'); }},
        {"short, then long past twice the bound", 2600, 0,
         [](int i, std::mt19937&, int&) { return i < 2000 ? std::string("short") : std::string(1000, 'L'); }},
        {"pieces of lines and bytes shown as codes", 3000, 0,
         [](int i, std::mt19937& random, int& newline) {
             newline = random() % 3 != 0;
             return std::string(random() % 40, 'p') + (i % 7 == 0 ? "\x01\xff" : "");
         }},
        {"one line longer than the bound, unbroken", 12, 0,
         [](int, std::mt19937&, int& newline) {
             newline = 0;
             return std::string(CDebuggerDlg::kMaxOutput / 3, 'u');
         }},
        {"lines longer than the bound among short ones", 600, 0,
         [](int i, std::mt19937&, int&) {
             return i % 150 == 149 ? std::string(CDebuggerDlg::kMaxOutput + 500, 'B') : "short " + std::to_string(i);
         }},
        {"a long line left open, then short prints that end it", 1200, 0,
         [](int i, std::mt19937&, int& newline) {
             newline = i % 300 != 0;
             return newline ? "end " + std::to_string(i) : std::string(CDebuggerDlg::kMaxOutput - 40, 'o');
         }},
        {"many lines in one hold, at once now and then", 9000, 1001,
         [](int i, std::mt19937&, int&) { return "held line " + std::to_string(i); }, 4000},
        {"characters that could break lines", 3000, 0,
         [](int i, std::mt19937&, int& newline) {
             newline = i % 5 != 0;
             return std::string(
                 "a\xE2\x80\xA9"
                 "b\xE2\x80\xA8"
                 "c\xC2\x85"
                 "d\xEF\xB7\x90"
                 "e\xEF\xBF\xBC"
                 "f\rg\r");
         }},
    };
    // Read through the console, which puts the held prints into the
    // document first, or straight from the window's pane.
    for (const bool bThroughConsole : {true, false})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszName) +
                         (bThroughConsole ? ", read through the console" : ", read from the pane"));
            CDebuggerDlg byPrint(nullptr, nullptr);
            CDebuggerDlg together(nullptr, nullptr);
            byPrint.Open();
            together.Open();
            QPlainTextEdit* windowPane = together.OutputEdit();
            const auto pane = [&] { return bThroughConsole ? together.OutputEdit() : windowPane; };
            std::mt19937 random(7);
            long largest = 0;
            for (int i = 0; i < c.nPrints; ++i)
            {
                int newline = 1;
                const std::string text = c.print(i, random, newline);
                byPrint.PrintText(newline, text, ETrim::Now);
                const bool now = c.nNowEvery > 0 && i % c.nNowEvery == 0;
                together.PrintText(newline, text, now ? ETrim::Now : ETrim::AtShow);
                ASSERT_EQ(together.OutputLength(), byPrint.OutputLength()) << i;
                if (now)
                {
                    ASSERT_EQ(pane()->toPlainText(), byPrint.OutputEdit()->toPlainText()) << i;
                }
                largest = std::max(largest, PaneChars(*pane()));
                // Shown now and then, as the event loop would.
                if (i % c.nShowEvery == c.nShowEvery - 1 || i == c.nPrints - 1)
                {
                    ASSERT_TRUE(testsupport::PumpUntil([&] {
                        return pane()->toPlainText() == byPrint.OutputEdit()->toPlainText();
                    })) << i;
                    EXPECT_EQ(PaneChars(*pane()), byPrint.OutputLength()) << i;
                }
            }
            EXPECT_LT(largest, kBound);
        }
    }
}

// The whole path: random bytes from the board through the receive thread,
// the board link and the view into the open console. The pane stays within
// its bound at every insertion, and the link still answers afterwards.
TEST(ConsoleBoardFloodTest, RandomBytesFromTheBoardKeepThePaneBounded)
{
    CTempDir dir;
    CBoardProcess board({"--flood", "4000000", "--flood-random", "--seed", "5"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", (dir.Path() / "no-device").string());
    CScopedEnv com2("VXB2710_COM2", board.GetSlavePath());

    CFakePlatform platform;
    CVX2710SFView view(&platform);
    view.OnInitialUpdate();
    view.OpenConsole();
    CDebuggerDlg& console = *view.GetDebuggerDlg();
    ASSERT_TRUE(console.HasWindow());

    long largest = 0;
    long insertions = 0;
    QObject::connect(console.OutputEdit()->document(), &QTextDocument::contentsChanged, [&] {
        largest = std::max(largest, PaneChars(console));
        ++insertions;
    });

    view.GetProcessor().RunCommand("open 2");
    // The flood has ended once nothing new has arrived for a while.
    long seen = -1;
    for (int round = 0; round < 600 && seen != insertions; ++round)
    {
        seen = insertions;
        testsupport::PumpFor(std::chrono::milliseconds(500));
    }
    EXPECT_GT(insertions, 1000);
    EXPECT_LT(largest, kBound);
    EXPECT_EQ(console.OutputLength(), PaneChars(console));

    // A zero byte in the flood's last chunk can drop an answer sharing it,
    // so ask more than once.
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt)
    {
        view.GetProcessor().RunCommand("ver");
        testsupport::PumpFor(std::chrono::milliseconds(1000));
        answered = console.OutputEdit()->toPlainText().contains("-> VXB2710 firmware version");
    }
    EXPECT_TRUE(answered);
}
}
