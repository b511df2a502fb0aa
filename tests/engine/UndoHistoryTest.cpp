// The undo and redo lists on their own: what a step records, which board
// reports belong to it, and the words an undo or redo writes.
#include "engine/UndoHistory.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Words = CUndoHistory::Words;
using Writes = CUndoHistory::Writes;

const Words kPowerUp = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};

// The history beside the words it is about, changed as the bank would be.
class CUndoHistoryTest : public ::testing::Test
{
protected:
    // One of the program's own writes inside a step that sends one line.
    void Click(int reg, int word)
    {
        m_history.OpenStep(++m_nSent);
        Write(reg, word);
        m_history.CloseStep(m_nSent, m_nAnswered);
    }
    void Write(int reg, int word)
    {
        m_history.RecordWrite(reg, m_words[reg], word);
        m_words[reg] = word;
    }
    void Report(int reg, int word, std::uint64_t line)
    {
        m_history.RecordReport(reg, m_words[reg], word, line);
        m_words[reg] = word;
    }
    // Writes what the history hands back, as the processor does.
    std::optional<Writes> Undo() { return Apply(m_history.TakeUndo(m_words)); }
    std::optional<Writes> Redo() { return Apply(m_history.TakeRedo(m_words)); }
    std::optional<Writes> Apply(std::optional<Writes> writes)
    {
        if (writes)
        {
            for (const auto& [reg, word] : *writes)
                m_words[reg] = word;
        }
        return writes;
    }

    CUndoHistory m_history;
    Words m_words = kPowerUp;
    std::uint64_t m_nSent = 0;
    std::uint64_t m_nAnswered = 0;
};
}

TEST_F(CUndoHistoryTest, UndoAndRedoWriteTheWordsOfAClick)
{
    Click(5, 0x020a);
    EXPECT_EQ(Undo(), (Writes{{5, 0x000a}}));
    EXPECT_EQ(m_words, kPowerUp);
    EXPECT_EQ(Redo(), (Writes{{5, 0x020a}}));
    EXPECT_FALSE(Redo());
    EXPECT_EQ(Undo(), (Writes{{5, 0x000a}}));
    EXPECT_FALSE(Undo());
    EXPECT_EQ(m_words, kPowerUp);
}

TEST_F(CUndoHistoryTest, NestedWritesOfOneStepUndoTogether)
{
    // A slider drag: the moves follow in the model, the release writes.
    m_history.OpenStep(m_nSent + 1);
    for (int word : {0xa500, 0xa600, 0xa700})
        Write(0, word);
    ++m_nSent;
    Write(0, 0xa700);
    m_history.CloseStep(m_nSent, m_nAnswered);
    EXPECT_EQ(m_history.UndoCount(), 1u);
    EXPECT_EQ(Undo(), (Writes{{0, 0xa400}}));
}

TEST_F(CUndoHistoryTest, StepsThatChangeNothingAreNotKept)
{
    Click(0, 0xa400);
    EXPECT_EQ(m_history.UndoCount(), 0u);
    // A drag that ends where it began.
    m_history.OpenStep(m_nSent + 1);
    Write(0, 0xa900);
    Write(0, 0xa400);
    m_history.CloseStep(m_nSent, m_nAnswered);
    EXPECT_FALSE(Undo());
}

// Only the fields the step changed go back; what a read-back brought into
// the other fields of the same word stays, and other registers are not
// written at all.
TEST_F(CUndoHistoryTest, UndoKeepsFieldsChangedByReadBacks)
{
    Click(5, 0x020a);    // AECD = 1
    m_words[5] = 0x820a; // HwlD set behind our back, then read back
    m_words[0] = 0xb400;
    EXPECT_EQ(Undo(), (Writes{{5, 0x800a}}));
    EXPECT_EQ(m_words[0], 0xb400);
    EXPECT_EQ(Redo(), (Writes{{5, 0x820a}}));
}

TEST_F(CUndoHistoryTest, FieldChangedAgainLaterStillGoesBackToItsValueBeforeTheStep)
{
    Click(0, 0xa500);    // RVol 4 -> 5
    m_words[0] = 0xa900; // RVol 9, read back
    EXPECT_EQ(Undo(), (Writes{{0, 0xa400}}));
    // A field is set back whole, not bit by bit.
    Click(0, 0xa700); // RVol 4 -> 7
    m_words[0] = 0xa800;
    EXPECT_EQ(Undo(), (Writes{{0, 0xa400}}));
}

// Reports are matched to the lines sent while the step was open: a Reset's
// answers that arrive after the step closed are still the step's; reports
// that answer other lines are not.
TEST_F(CUndoHistoryTest, ReportsBelongToTheStepWhoseLineTheyAnswer)
{
    Click(5, 0x020a); // line 1
    m_history.OpenStep(m_nSent + 1);
    ++m_nSent; // "r", line 2
    m_history.CloseStep(m_nSent, m_nAnswered);
    EXPECT_EQ(m_history.UndoCount(), 1u);

    Report(5, 0x020a, 1); // the echo of the click
    ++m_nSent;            // "rd", line 3, sent before the Reset's answer came
    for (int reg = 0; reg < 6; ++reg)
        Report(reg, kPowerUp[reg], 2);
    EXPECT_EQ(m_history.UndoCount(), 2u);
    Report(0, 0xb400, 3); // a report that answers no step
    Report(1, 0x2b02, 0); // and one that answers no line

    EXPECT_EQ(Undo(), (Writes{{5, 0x020a}}));
    EXPECT_EQ(m_words[0], 0xb400);
    EXPECT_EQ(m_words[1], 0x2b02);
    EXPECT_EQ(Undo(), (Writes{{5, 0x000a}}));
    EXPECT_FALSE(Undo());
}

// A step that changed nothing when it closed (a console line, a setup
// load) waits for its answers and is kept once they change something; by
// then a newer step may be listed, and the late one goes on top.
TEST_F(CUndoHistoryTest, StepListedWhenItsAnswersChangeSomething)
{
    m_history.OpenStep(m_nSent + 1);
    m_nSent += 3; // three "wr" lines of a setup
    m_history.CloseStep(m_nSent, m_nAnswered);
    EXPECT_EQ(m_history.UndoCount(), 0u);
    Click(4, 0x0048); // line 4
    Report(0, 0xa500, 1);
    Report(1, 0x2a02, 2);
    Report(2, 0x0404, 3);
    EXPECT_EQ(m_history.UndoCount(), 2u);
    EXPECT_EQ(Undo(), (Writes{{0, 0xa400}, {2, 0x0004}}));
    EXPECT_EQ(Undo(), (Writes{{4, 0x0008}}));
}

TEST_F(CUndoHistoryTest, AnsweredStepTakesNoMoreReports)
{
    m_history.OpenStep(m_nSent + 1);
    ++m_nSent; // "ver"
    m_history.CloseStep(m_nSent, m_nAnswered);
    m_nAnswered = 1;
    Click(0, 0xa500); // line 2, closed after the first was answered
    Report(0, 0xa500, 2);
    Report(3, 0x0016, 1); // late and out of order: answers a finished step
    EXPECT_EQ(m_history.UndoCount(), 1u);
    EXPECT_EQ(Undo(), (Writes{{0, 0xa400}}));
}

TEST_F(CUndoHistoryTest, NewStepClearsRedo)
{
    Click(0, 0xa500);
    Click(0, 0xa600);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(m_history.RedoCount(), 1u);
    Click(5, 0x800a);
    EXPECT_EQ(m_history.RedoCount(), 0u);
    EXPECT_FALSE(Redo());
    EXPECT_EQ(Undo(), (Writes{{5, 0x000a}}));
    EXPECT_EQ(Undo(), (Writes{{0, 0xa400}}));
}

TEST_F(CUndoHistoryTest, KeepsTheNewestThousandSteps)
{
    for (std::size_t i = 0; i < CUndoHistory::kMaxSteps + 5; ++i)
        Click(0, (i % 2) ? 0xa400 : 0xa500);
    EXPECT_EQ(m_history.UndoCount(), CUndoHistory::kMaxSteps);
    std::size_t undone = 0;
    while (Undo())
        ++undone;
    EXPECT_EQ(undone, CUndoHistory::kMaxSteps);
    EXPECT_EQ(m_history.RedoCount(), CUndoHistory::kMaxSteps);
}

// Reports come on the receive thread while the UI thread opens and closes
// steps and undoes them (run under ThreadSanitizer with the threaded tests).
TEST(UndoHistoryThreads, ReportsFromAnotherThread)
{
    CUndoHistory history;
    constexpr std::uint64_t kLines = 2000;
    std::thread receiver([&] {
        for (std::uint64_t line = 1; line <= kLines; ++line)
            history.RecordReport(static_cast<int>(line % 6), 0, static_cast<int>(line << 4), line);
    });
    Words words = kPowerUp;
    for (std::uint64_t line = 1; line <= kLines; ++line)
    {
        history.OpenStep(line);
        history.RecordWrite(0, words[0], words[0] ^ 0x100);
        words[0] ^= 0x100;
        history.CloseStep(line, 0);
        if (line % 7 == 0)
            history.TakeUndo(words);
    }
    receiver.join();
    EXPECT_LE(history.UndoCount(), CUndoHistory::kMaxSteps);
}
