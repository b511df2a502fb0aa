#pragma once

#include "RS232.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCommandHost;
class CRegisterBank;

// The read-back state: process-wide, touched only by HandleBoardLine. Tests
// reset it between cases.
extern int g_bReadBackArmed;
extern int g_nReadBackCount;

// The line protocol to the board's microcontroller: command lines out, each
// ended by a carriage return; received bytes assembled into lines, printed
// and read for register echoes and read-backs.
class CBoardLink : public CRS232
{
public:
    CBoardLink(CCommandHost* pProcessor, CRegisterBank* pBank);
    virtual ~CBoardLink();

    // Appends "\r" to the caller's text, then writes it. 1 written, 0 failed.
    int SendLine(std::string& line);
    void OnReceive(const char* data, int count) override;
    void HandleBoardLine(const std::string& line);
    void OnReceiveBurstBegin() override;
    void OnReceiveBurstEnd() override;
    bool BurstNeedsShown() const override;
    bool AtAnswerEnd() const override;

    // Received text without a carriage return is held up to this length; a
    // board that never ends its line has it handed on in lines of this size.
    static constexpr std::size_t kMaxPartial = 64 * 1024;

    // The board ends its answer to every command line with its prompt, so
    // counting both tells which sent line a report answers: while n sent
    // lines have been answered, what arrives answers line n + 1. Prompts
    // beyond the sent lines (a '>' echoed inside a command, a prompt of its
    // own) are not counted, so a surplus heals once the board has caught up.
    std::uint64_t GetLinesSent() const { return m_nLinesSent.load(); }
    std::uint64_t GetLinesAnswered() const { return m_nLinesAnswered.load(); }
    // Answers to lines sent before the port was (re)opened will not come.
    void ForgetUnanswered() { m_nLinesAnswered.store(m_nLinesSent.load()); }

    // Called on the receive thread after a register word the board reported
    // ("wr xxxx") was stored for register 0..5: the register, its word before
    // and the word stored, and the sent line the report answers (0 when every
    // sent line had been answered). Set before the port is opened.
    using WriteReportHook = std::function<void(int reg, int before, int word, std::uint64_t line)>;
    void SetWriteReportHook(WriteReportHook hook);

protected:
    void OnOpened() override;

    std::string m_strPartial;
    CCommandHost* m_pProcessor;
    CRegisterBank* m_pBank;

private:
    void NoteReadBack(int word);

    // The registers read back since the port opened, one bit each. Receive
    // thread, and the opening thread before the receive thread starts.
    unsigned m_nReadBack = 0;

    // A read-back word also counts towards the panel having been read.
    void Store(int word, bool readBack);
    void StoreWord(int word, bool readBack);

    // Receive thread only. Inside a burst, Print may return before its line
    // is shown (the UI thread can be busy running a script), so the words of
    // the burst's lines are stored only once every line has been shown:
    // print, then store, whatever the speed the bytes came at. The burst's
    // prompts are counted in their place among the words, so that a report
    // is recorded before the prompt after it counts.
    struct SHeldWord
    {
        int nWord;
        bool bReadBack;
        bool bPrompt = false;
    };
    bool m_bInBurst = false;
    std::vector<SHeldWord> m_aHeldWords;
    // Receive thread only: the last byte received was the board's prompt,
    // which it sends when it has answered and waits for a command.
    bool m_bAtPrompt = false;

    void CountPrompt();
    void NotePrompt();

    std::atomic<std::uint64_t> m_nLinesSent{0};
    std::atomic<std::uint64_t> m_nLinesAnswered{0};
    WriteReportHook m_fnWriteReport;
    // Receive thread only: where the prompts of the chunk being handled fell
    // in its filtered copy.
    std::vector<std::size_t> m_anPromptAt;
};
