#pragma once

#include "RS232.h"

#include <cstddef>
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

    // Received text without a carriage return is held up to this length; a
    // board that never ends its line has it handed on in lines of this size.
    static constexpr std::size_t kMaxPartial = 64 * 1024;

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
    // print, then store, whatever the speed the bytes came at.
    struct SHeldWord
    {
        int nWord;
        bool bReadBack;
    };
    bool m_bInBurst = false;
    std::vector<SHeldWord> m_aHeldWords;
};
