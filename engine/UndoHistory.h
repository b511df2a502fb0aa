#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The undo and redo lists of chip settings. A step is one user action: it
// takes the register words before and after the program's own writes while
// it is open, and the words of the board's write reports that answer a
// command line sent while it was open (see CBoardLink for how a report is
// matched to a sent line). Read-backs are never recorded. Undoing a step
// sets back only the fields the step changed, to their values before it;
// every other field keeps the word's current value, so a word that a
// read-back brought in is not replaced by an older one.
//
// Every operation may be called from any thread; reports come from the
// receive thread, everything else from the UI thread.
class CUndoHistory
{
public:
    static constexpr int kRegisters = 6;
    static constexpr std::size_t kMaxSteps = 1000;
    using Words = std::array<int, kRegisters>;
    // Register and word, in register order.
    using Writes = std::vector<std::pair<int, int>>;

    // Opens a step; firstLine is the number the next sent line will get.
    void OpenStep(std::uint64_t firstLine);
    // Closes the open step; lastLine is the number of the last line sent,
    // answered how many lines the board has answered so far.
    void CloseStep(std::uint64_t lastLine, std::uint64_t answered);

    // One of the program's own writes to the cached word (a bank write,
    // also one that is not sent yet, as while a slider is dragged).
    void RecordWrite(int reg, int before, int after);
    // A register word the board reported in answer to sent line `line`
    // (0: an answer to no line).
    void RecordReport(int reg, int before, int after, std::uint64_t line);

    // The words that undo (redo) the newest step (the newest undone step),
    // given the current words; the step moves to the other list. Empty when
    // there is nothing to undo (redo). Steps that turned out to change no
    // field are dropped on the way.
    std::optional<Writes> TakeUndo(const Words& current);
    std::optional<Writes> TakeRedo(const Words& current);

    std::size_t UndoCount() const;
    std::size_t RedoCount() const;

private:
    struct SStep
    {
        std::uint64_t nFirstLine = 0;
        // While the step is open every later line is its own.
        std::uint64_t nLastLine = UINT64_MAX;
        Words anBefore{};
        Words anAfter{};
        std::array<bool, kRegisters> abTouched{};
        // On the undo or redo list (once it changed something).
        bool bListed = false;
    };
    using StepPtr = std::shared_ptr<SStep>;

    // All with m_mutex held.
    static void Touch(SStep& step, int reg, int before, int after);
    static bool Changes(const SStep& step);
    // For each register the step changed: the current word with the
    // changed fields taken from `from` (the before or after words).
    static Writes Apply(const SStep& step, const Words& current, bool undo);
    void List(const StepPtr& step);
    void DropAnswered(std::uint64_t answered);
    std::optional<Writes> Take(std::deque<StepPtr>& from, std::deque<StepPtr>& to, const Words& current, bool undo);

    mutable std::mutex m_mutex;
    StepPtr m_pOpen;
    std::deque<StepPtr> m_undo;
    std::deque<StepPtr> m_redo;
    // Steps whose sent lines may still be answered, oldest first; a step
    // that has changed nothing yet waits only here.
    std::deque<StepPtr> m_awaiting;
};
