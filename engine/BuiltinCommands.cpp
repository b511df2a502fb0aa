// The commands that run on the PC instead of going to the board.

#include "CommandProcessor.h"

#include "PlatformServices.h"
#include "ScriptRunner.h"
#include "TokenList.h"

#include "link/BoardLink.h"
#include "registers/RegisterBank.h"

#include <cstdint>

// The shared exit for wrong arguments: the usage goes to the console and into the reply, and the 0
// it returns is the handlers' result for failure, so they can return this call directly.
int CCommandProcessor::UsageError(int index, std::string& reply)
{
    reply = "Usage: " + GetCommandUsage(index);
    Print(reply, 1);
    return 0;
}

void CCommandProcessor::PrintRow(int index)
{
    Print(GetCommandName(index) + " - " + GetCommandDescription(index), 1);
    Print(" Usage: " + GetCommandUsage(index), 1);
}

// The count includes the command word itself: one word lists every command, two describe the one
// named.
int CCommandProcessor::ListCommands(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() > 2)
        return UsageError(index, reply);
    if (words.GetCount() == 1)
    {
        for (int i = 0; i < GetCommandCount(); ++i)
            PrintRow(i);
        return 1;
    }
    const int row = FindCommand(words.GetWord(1));
    if (row < 0)
    {
        Print("Command \"" + words.GetWord(1) + "\" is not recognized.", 1);
        return 0;
    }
    PrintRow(row);
    return 1;
}

int CCommandProcessor::Hardware(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() > 2)
        return UsageError(index, reply);
    // Only a plain 0 or 1 changes the flag; anything else (the bank's
    // "hardware -q" among them) just asks, without a message.
    bool quiet = false;
    if (words.GetCount() == 2)
    {
        int value = 0;
        const bool number = words.GetWordAsInt(1, value);
        if (number && value == 1)
            m_bHardwareAbsent = 0;
        else if (number && value == 0)
            m_bHardwareAbsent = 1;
        else
            quiet = true;
    }
    // The flag stands for absence while the command speaks of presence, so the two are opposites:
    // "hardware 1" stores 0 and replies "1".
    reply = std::to_string(m_bHardwareAbsent ? 0 : 1);
    if (!quiet)
        Print(m_bHardwareAbsent ? "Assuming hardware absent." : "Assuming hardware present.", 1);
    return 1;
}

// With a number it opens that port; without one it only replies with the link's present port. The
// remembered port changes only after a successful open, so a failed one leaves the earlier choice
// in place.
int CCommandProcessor::Open(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() > 2)
        return UsageError(index, reply);
    // Stays empty for a query, which is how the end of the method knows to print nothing.
    std::string message;
    if (words.GetCount() == 2)
    {
        int port = 0;
        if (!words.GetWordAsInt(1, port))
            return UsageError(index, reply);
        // Checked before the link is touched, so a number outside 1 to 4 leaves a port that is
        // already open as it is.
        if (port > 4 || port < 1)
        {
            Print("COM" + std::to_string(port) + " is not a valid port.", 1);
            return 0;
        }
        if (!m_pBoardLink->OpenConnection(port))
        {
            Print("Unable to open COM" + std::to_string(port), 1);
            NotifyRefresh(0);
            return 0;
        }
        message = "Opened COM" + std::to_string(port);
        m_nPort = port;
        NotifyRefresh(0);
    }
    // The query leaves the remembered port alone: after a failed open it is
    // still the port to try at the next start.
    reply = std::to_string(m_pBoardLink->GetPortNumber());
    // The query prints nothing: the panel runs it on every refresh.
    if (!message.empty())
        Print(message, 1);
    return 1;
}

int CCommandProcessor::Close(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() != 1)
        return UsageError(index, reply);
    m_pBoardLink->CloseConnection();
    // The message names the remembered port, so it has to be printed before that is cleared.
    Print("COM" + std::to_string(m_nPort) + " now closed.", 1);
    // The user chose no port: the next start opens none.
    m_nPort = 0;
    return 1;
}

// The message comes after the wait, and an argument that is no number gets the usage text before
// any waiting starts.
int CCommandProcessor::Delay(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() != 2)
        return UsageError(index, reply);
    int milliseconds = 0;
    if (!words.GetWordAsInt(1, milliseconds))
        return UsageError(index, reply);
    Wait(milliseconds);
    Print(std::to_string(milliseconds) + " ms later...", 1);
    return 1;
}

void CCommandProcessor::Wait(int milliseconds)
{
    const std::uint32_t start = m_pPlatform->GetTickCount();
    const std::uint32_t end = start + static_cast<std::uint32_t>(milliseconds);
    // A negative delay, or one whose end wraps past the counter's maximum,
    // does not wait. Otherwise sleep until the counter reaches the end.
    if (milliseconds > 0 && end > start)
    {
        // The counter is read again after each sleep, so one that returns early is followed by
        // another for the rest: from 1000 with a delay of 250 the end is 1250, and waking at 1240
        // sleeps 10 more.
        for (std::uint32_t now = m_pPlatform->GetTickCount(); now < end; now = m_pPlatform->GetTickCount())
            m_pPlatform->Sleep(end - now);
    }
}

int CCommandProcessor::Pause(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() != 1)
        return UsageError(index, reply);
    m_pPlatform->PauseBox("Script paused. Click OK to continue.");
    Print("Continuing...", 1);
    return 1;
}

int CCommandProcessor::Quit(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() != 1)
        return UsageError(index, reply);
    m_pPlatform->PostQuit();
    return 1;
}

int CCommandProcessor::Get(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() != 2)
        return UsageError(index, reply);
    int value = 0;
    // The 1 is the cached flag, the same argument that CCommandProcessor::GetBitfield passes on.
    const int status = m_pBank->GetBitfield(words.GetWord(1), value, 1, 0);
    if (status != 0)
    {
        Print("Get failed: " + ErrorText(status) + ".", 1);
        return 0;
    }
    reply = std::to_string(value);
    Print("Get( " + words.GetWord(1) + ": " + reply + " ) succeeded.", 1);
    return 1;
}

int CCommandProcessor::Set(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() != 3)
        return UsageError(index, reply);
    int value = 0;
    if (!words.GetWordAsInt(2, value))
        return UsageError(index, reply);
    // Goes through the recording setter, so a typed change can be undone like one made elsewhere.
    // It takes value by reference, and the reply and message below use whatever value holds after
    // the call.
    const int status = SetBitfieldRecorded(words.GetWord(1), value, 0);
    if (status != 0)
    {
        Print("Set failed: " + ErrorText(status) + ".", 1);
        return 0;
    }
    reply = std::to_string(value);
    Print("Set( " + words.GetWord(1) + ": " + reply + " ) succeeded.", 1);
    return 1;
}

int CCommandProcessor::Script(const CTokenList& words, int index, std::string& reply)
{
    if (words.GetCount() > 3)
        return UsageError(index, reply);
    // The runner lives for this one command and works through this processor, so its result
    // becomes the command's own.
    CScriptRunner runner(*this, *m_pPlatform, m_pProgress);
    return runner.Run(words.GetWord(1), words.GetWord(2));
}
