/*
 * Collects the register words before and after each user action and turns them into the words that
 * undo or redo it. OpenStep queues a step, RecordWrite and RecordReport fill it, and it reaches
 * the undo list once a field differs, at CloseStep or with a later report. The lists share steps
 * by pointer, so a late report also updates one already listed. Public methods lock the mutex,
 * which is not recursive, so the private helpers must not.
 */
#include "UndoHistory.h"

#include "registers/RegisterTable.h"

#include <algorithm>
#include <cstring>

namespace
{
using FieldMasks = std::array<std::vector<unsigned>, CUndoHistory::kRegisters>;

// The bits of every field, by register, from the register map.
const FieldMasks& Masks()
{
    static const FieldMasks masks = [] {
        FieldMasks result;
        for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
        {
            const SBitfieldDef& field = kBitfieldDefs[f];
            for (std::size_t r = 0; r < kRegisterDefCount; ++r)
            {
                const SRegisterDef& reg = kRegisterDefs[r];
                // A field of width 3 at shift 4 gives (8 - 1) << 4 = 0x70. Registers outside 0 to
                // 5 are left out, since the number indexes the array.
                if (std::strcmp(reg.pszKey, field.pszRegisterKey) == 0 && reg.nNumber >= 0 &&
                    reg.nNumber < CUndoHistory::kRegisters)
                    result[static_cast<std::size_t>(reg.nNumber)].push_back(((1u << field.nWidth) - 1u)
                                                                            << field.nShift);
            }
        }
        return result;
    }();
    return masks;
}

// The bits of the fields whose values differ between the two words.
unsigned ChangedFields(int reg, int first, int second)
{
    const unsigned diff = static_cast<unsigned>(first) ^ static_cast<unsigned>(second);
    unsigned changed = 0;
    for (unsigned mask : Masks()[static_cast<std::size_t>(reg)])
    {
        // One differing bit takes in the whole field: with mask 0x70, words 0x10 and 0x20 differ
        // in 0x30 and yield 0x70. Bits outside every field are ignored.
        if (diff & mask)
            changed |= mask;
    }
    return changed;
}
}

void CUndoHistory::OpenStep(std::uint64_t firstLine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pOpen = std::make_shared<SStep>();
    m_pOpen->nFirstLine = firstLine;
    m_awaiting.push_back(m_pOpen);
}

void CUndoHistory::CloseStep(std::uint64_t lastLine, std::uint64_t answered)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pOpen)
        return;
    const StepPtr step = std::move(m_pOpen);
    m_pOpen.reset();
    step->nLastLine = lastLine;
    if (Changes(*step))
        List(step);
    // A step that sent nothing waits for no answer.
    if (step->nFirstLine > lastLine)
        m_awaiting.erase(std::remove(m_awaiting.begin(), m_awaiting.end(), step), m_awaiting.end());
    // An open step ends at UINT64_MAX, so answers counted before the close could not release it;
    // with its real last line they can.
    DropAnswered(answered);
}

void CUndoHistory::RecordWrite(int reg, int before, int after)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pOpen)
        Touch(*m_pOpen, reg, before, after);
}

void CUndoHistory::RecordReport(int reg, int before, int after, std::uint64_t line)
{
    // Without this return, line - 1 would wrap to the largest number and DropAnswered would empty
    // the queue.
    if (line == 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The board answers in order: every line before this one is answered.
    DropAnswered(line - 1);
    for (const StepPtr& step : m_awaiting)
    {
        if (line < step->nFirstLine || line > step->nLastLine)
            continue;
        Touch(*step, reg, before, after);
        // An open step is left for CloseStep to list; a listed one has just had its after word
        // updated in place.
        if (!step->bListed && step != m_pOpen && Changes(*step))
            List(step);
        return;
    }
}

std::optional<CUndoHistory::Writes> CUndoHistory::TakeUndo(const Words& current)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Take(m_undo, m_redo, current, true);
}

std::optional<CUndoHistory::Writes> CUndoHistory::TakeRedo(const Words& current)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Take(m_redo, m_undo, current, false);
}

std::size_t CUndoHistory::UndoCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_undo.size();
}

std::size_t CUndoHistory::RedoCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_redo.size();
}

void CUndoHistory::Touch(SStep& step, int reg, int before, int after)
{
    if (reg < 0 || reg >= kRegisters)
        return;
    const auto r = static_cast<std::size_t>(reg);
    // Keeps the first before and the last after: writes 5 to 6 and 6 to 9 leave 5 and 9, and a
    // further write back to 5 leaves no change.
    if (!step.abTouched[r])
    {
        step.abTouched[r] = true;
        step.anBefore[r] = before;
    }
    step.anAfter[r] = after;
}

bool CUndoHistory::Changes(const SStep& step)
{
    for (int reg = 0; reg < kRegisters; ++reg)
    {
        const auto r = static_cast<std::size_t>(reg);
        if (step.abTouched[r] && ChangedFields(reg, step.anBefore[r], step.anAfter[r]) != 0)
            return true;
    }
    return false;
}

CUndoHistory::Writes CUndoHistory::Apply(const SStep& step, const Words& current, bool undo)
{
    Writes writes;
    for (int reg = 0; reg < kRegisters; ++reg)
    {
        const auto r = static_cast<std::size_t>(reg);
        if (!step.abTouched[r])
            continue;
        const unsigned mask = ChangedFields(reg, step.anBefore[r], step.anAfter[r]);
        if (mask == 0)
            continue;
        const unsigned from = static_cast<unsigned>(undo ? step.anBefore[r] : step.anAfter[r]);
        // With mask 0x70, current word 0x123 and a wanted word 0x050 this is 0x103 | 0x50 = 0x153.
        const unsigned word = (static_cast<unsigned>(current[r]) & ~mask) | (from & mask);
        writes.emplace_back(reg, static_cast<int>(word));
    }
    return writes;
}

void CUndoHistory::List(const StepPtr& step)
{
    step->bListed = true;
    m_undo.push_back(step);
    if (m_undo.size() > kMaxSteps)
        m_undo.pop_front();
    m_redo.clear();
}

void CUndoHistory::DropAnswered(std::uint64_t answered)
{
    while (!m_awaiting.empty() && m_awaiting.front()->nLastLine <= answered)
        m_awaiting.pop_front();
}

std::optional<CUndoHistory::Writes> CUndoHistory::Take(std::deque<StepPtr>& from, std::deque<StepPtr>& to,
                                                       const Words& current, bool undo)
{
    while (!from.empty())
    {
        StepPtr step = from.back();
        from.pop_back();
        Writes writes = Apply(*step, current, undo);
        // Apply returns nothing only when the before and after words agree in every field,
        // whatever the current words are, so the step is discarded and the next one tried.
        if (writes.empty())
            continue;
        to.push_back(std::move(step));
        return writes;
    }
    return std::nullopt;
}
