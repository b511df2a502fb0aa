/*
 * Runs command lines and ties together the register bank, the board link and the undo history.
 * Execute trims a line, looks up its first word and either calls a built-in handler or sends the
 * line to the board. ReadRegister and WriteRegister turn register accesses into such lines.
 * Changes made between BeginStep and EndStep, or during a scroll step, form one undo step, which
 * ApplyStep later takes from the history and plays back through the bank.
 */
#include "CommandProcessor.h"

#include "CommandTable.h"
#include "PlatformServices.h"
#include "ScriptProgress.h"
#include "SetupReader.h"
#include "TokenList.h"

#include "link/BoardLink.h"
#include "registers/NotifyWindow.h"
#include "registers/RegisterBank.h"

#include <cstdio>

CCommandProcessor::CCommandProcessor(INotifyWindow* pNotifyWindow, IPlatformServices* pPlatform)
    : CCommandHost(pNotifyWindow), m_pPlatform(pPlatform)
{
    // The bank is made first because the link is given a pointer to it.
    m_pBank = std::make_unique<CRegisterBank>(this, 0);
    m_pBoardLink = std::make_unique<CBoardLink>(this, m_pBank.get());
    // Closing the port waits for the receive thread, which may itself be
    // waiting for the UI thread to show a line: show such lines meanwhile.
    m_pBoardLink->SetCloseWaitHook([this] {
        if (m_pNotifyWindow)
            m_pNotifyWindow->ServicePendingPrints();
    });
    // The lines of one run of received bytes go to the console together;
    // the receive thread waits at most once per run instead of once per line.
    m_pBoardLink->SetReceiveBurstHooks(
        [this] {
            if (m_pNotifyWindow)
                m_pNotifyWindow->BeginPrintBurst();
        },
        [this](EBurstWait wait) {
            if (m_pNotifyWindow)
                m_pNotifyWindow->EndPrintBurst(wait);
        });
    m_pBoardLink->SetWriteReportHook(
        [this](int reg, int before, int word, std::uint64_t line) { m_undo.RecordReport(reg, before, word, line); });
    m_bHardwareAbsent = 0;
    // The lists must be filled before "open" runs below, because Execute looks commands up in
    // them.
    for (std::size_t i = 0; i < kCommandDefCount; ++i)
        AddCommand(kCommandDefs[i].pszName, kCommandDefs[i].pszDescription, kCommandDefs[i].pszUsage);
    m_nPort = m_pPlatform->GetProfileInt(kSettingsSection, kSettingsPort, 1);
    // A stored 0, as "close" leaves it, fails the range check in Open, so no port is opened.
    RunCommand("open " + std::to_string(m_nPort));
}

CCommandProcessor::~CCommandProcessor()
{
    // Shutting down is no choice of "no port": store the port of this run
    // before "close" forgets it.
    StoreRememberedPort();
    RunCommand("close");
    m_astrNames.clear();
    m_astrDescriptions.clear();
    m_astrUsages.clear();
    // Released before the bank, the reverse of the order they were made in, so the link does not
    // outlive the bank it was given.
    m_pBoardLink.reset();
    m_pBank.reset();
}

void CCommandProcessor::Print(const std::string& text, int newline)
{
    // Without a window the text is dropped, so commands also run with nothing to print to.
    if (m_pNotifyWindow)
        m_pNotifyWindow->SendPrint(text, newline);
}

// Changes line in place: it comes back trimmed, and a line sent to the board also carries the
// carriage return. Blank lines and "//" comments return 0 as errors do, but their reply "Ignore"
// tells them apart.
int CCommandProcessor::Execute(std::string& line, std::string& reply)
{
    const std::string_view trimmed = TrimCommandLine(line);
    if (trimmed.empty())
    {
        line.clear();
        reply = "Ignore";
        return 0;
    }
    // The view points into line, so its offset is taken before anything is erased, and the tail is
    // cut before the head would shift it. If the view covers "rd 5" within "  rd 5 ", first is 2:
    // cutting from 6 leaves "  rd 5", then cutting 2 characters leaves "rd 5".
    const std::size_t first = static_cast<std::size_t>(trimmed.data() - line.data());
    line.erase(first + trimmed.size());
    line.erase(0, first);

    const CTokenList words(line);
    const std::string word0 = words.GetWord(0);
    int index = FindCommand(word0);
    if (word0 == "//")
    {
        reply = "Ignore";
        return 0;
    }
    // The 0 only gets such a word past the check below; a board command makes no further use of
    // the index.
    if (IsUnlistedBoardWord(word0))
        index = 0;
    if (index == -1)
    {
        Print("Syntax error: \"" + word0 + "\" is not recognized command.", 1);
        return 0;
    }

    using Builtin = int (CCommandProcessor::*)(const CTokenList&, int, std::string&);
    // A listed command without a row here is sent to the board, so a new command for the PC needs
    // an entry both here and in kCommandDefs.
    static const struct
    {
        const char* pszName;
        Builtin pfn;
    } kBuiltins[] = {
        {"?", &CCommandProcessor::ListCommands}, {"hardware", &CCommandProcessor::Hardware},
        {"open", &CCommandProcessor::Open},      {"close", &CCommandProcessor::Close},
        {"delay", &CCommandProcessor::Delay},    {"pause", &CCommandProcessor::Pause},
        {"quit", &CCommandProcessor::Quit},      {"get", &CCommandProcessor::Get},
        {"set", &CCommandProcessor::Set},        {"script", &CCommandProcessor::Script},
    };
    for (const auto& builtin : kBuiltins)
    {
        if (word0 == builtin.pszName)
            return (this->*builtin.pfn)(words, index, reply);
    }

    // A board command: the link appends the carriage return to our line, so
    // the caller's line and the message both carry it.
    if (m_pBoardLink->SendLine(line))
        Print("Sent command: " + line, 1);
    else
        Print("Error sending command: " + line, 1);
    return 1;
}

// Only sends the request, with the low byte of the register number; the caller's buffer is not
// filled here.
int CCommandProcessor::ReadRegister(int, int reg, unsigned char*, int, int)
{
    if (m_bHardwareAbsent)
        return 0;
    RunCommand("rd " + std::to_string(reg & 0xFF));
    return 0;
}

int CCommandProcessor::WriteRegister(int, int, unsigned char* bytes, int length, int)
{
    // Only two-byte writes are sent, high byte first: 0x12 and 0x34 make "wr 1234". Other lengths
    // are dropped, still with result 0.
    if (m_bHardwareAbsent || length != 2)
        return 0;
    char text[16];
    std::snprintf(text, sizeof text, "wr %04x", bytes[0] * 256 + bytes[1]);
    RunCommand(text);
    return 0;
}

std::string CCommandProcessor::RunCommand(const std::string& line)
{
    // Execute alters its line, so it gets a copy and the caller's text stays as it was.
    std::string copy = line;
    std::string reply;
    Execute(copy, reply);
    return reply;
}

void CCommandProcessor::AddCommand(const std::string& name, const std::string& description, const std::string& usage)
{
    // The three lists grow together, so one index finds a command's name, description and usage.
    m_astrNames.push_back(name);
    m_astrDescriptions.push_back(description);
    m_astrUsages.push_back(usage);
}

// The comparison is exact, including case, and the first match wins; -1 means there is none.
int CCommandProcessor::FindCommand(const std::string& name) const
{
    for (std::size_t i = 0; i < m_astrNames.size(); ++i)
    {
        if (m_astrNames[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CCommandProcessor::ErrorText(int code) const
{
    switch (code)
    {
    case 1:
        return "Register not found";
    case 2:
        return "Bitfield not found";
    case 3:
        return "Register write failed";
    case 4:
        return "Register read failed";
    default:
        return "Unspecified error " + std::to_string(code);
    }
}

int CCommandProcessor::SetBitfield(const std::string& name, int value, int noWrite)
{
    return SetBitfieldRecorded(name, value, noWrite);
}

// Wraps the bank's write in two undo records: the first has the same word before and after, the
// second the word the register holds once the bank returns, even after a failure. For an unknown
// bitfield reg is null, so nothing is recorded and the bank's status tells the caller why.
int CCommandProcessor::SetBitfieldRecorded(const std::string& name, int& value, int noWrite)
{
    const CBitfield* field = m_pBank->FindBitfield(name);
    const CRegister* reg = field ? m_pBank->FindRegister(field->m_strRegisterKey) : nullptr;
    const int before = reg ? reg->GetWord() : 0;
    // The word before is taken first: the board's echo of the write may be
    // recorded before the bank returns.
    if (reg)
        m_undo.RecordWrite(reg->GetNumber(), before, before);
    const int status = m_pBank->SetBitfield(name, value, noWrite);
    if (reg)
        m_undo.RecordWrite(reg->GetNumber(), before, reg->GetWord());
    return status;
}

int CCommandProcessor::GetBitfield(const std::string& name, int cached)
{
    // The bank's status is dropped here, so the 0 stands wherever the bank sets no value.
    int value = 0;
    m_pBank->GetBitfield(name, value, cached, 0);
    return value;
}

void CCommandProcessor::ToggleBitfield(const std::string& name, int bit)
{
    const int value = GetBitfield(name, 1);
    // Exclusive or flips just the one bit: value 5 with bit 1 becomes 7, and a second call makes
    // it 5 again. The mask keeps the shift within 0 to 31, so bit 33 acts as bit 1.
    SetBitfield(name, static_cast<int>(static_cast<unsigned>(value) ^ (1u << (bit & 31))), 0);
}

int CCommandProcessor::GetChangedBitfield(const std::string& name, int& value, int cached)
{
    return m_pBank->GetChangedBitfield(name, value, cached);
}

int CCommandProcessor::BitfieldIndex(const std::string& name) const
{
    return m_pBank->BitfieldIndex(name);
}

int CCommandProcessor::GetChangedBitfieldAt(int index, int& value)
{
    return m_pBank->GetChangedBitfieldAt(index, value);
}

void CCommandProcessor::ClearChanged()
{
    m_pBank->SetAllChanged(false);
}

void CCommandProcessor::RefreshAll()
{
    // Marked before the notice goes out, so a window that then asks for changed fields finds them
    // all.
    m_pBank->SetAllChanged(true);
    NotifyRefresh(0);
}

int CCommandProcessor::GetRegister(int index, int& value, int cached)
{
    return m_pBank->GetRegister(index, value, cached);
}

// Steps nest: only the outermost call opens one, and its matching EndStep closes it. A scroll step
// still open is ended first, so its changes stay a step of their own.
void CCommandProcessor::BeginStep()
{
    if (m_nStepDepth == 0)
    {
        EndScrollStep();
        OpenStep();
    }
    ++m_nStepDepth;
}

void CCommandProcessor::EndStep()
{
    // The first test keeps an unmatched EndStep from taking the depth below 0.
    if (m_nStepDepth > 0 && --m_nStepDepth == 0)
        CloseStep();
}

// Repeated calls join the scroll step already open. Inside an ordinary step the call does nothing,
// since the changes belong to that step.
void CCommandProcessor::BeginScrollStep()
{
    if (m_nStepDepth == 0 && !m_bScrollStep)
    {
        m_bScrollStep = true;
        OpenStep();
    }
}

void CCommandProcessor::EndScrollStep()
{
    if (m_bScrollStep)
    {
        m_bScrollStep = false;
        CloseStep();
    }
}

void CCommandProcessor::OpenStep()
{
    // The step begins with the next line to go out: after 7 sent lines it starts at 8, and if
    // CloseStep then finds 10 sent, it spans 8 to 10.
    m_undo.OpenStep(m_pBoardLink->GetLinesSent() + 1);
}

void CCommandProcessor::CloseStep()
{
    // Answers seen so far are read first: every report of a line up to that
    // one has been recorded by then.
    const std::uint64_t answered = m_pBoardLink->GetLinesAnswered();
    m_undo.CloseStep(m_pBoardLink->GetLinesSent(), answered);
}

bool CCommandProcessor::Undo()
{
    return ApplyStep(true);
}

bool CCommandProcessor::Redo()
{
    return ApplyStep(false);
}

bool CCommandProcessor::ApplyStep(bool undo)
{
    // An open scroll step is closed first, so that it can be undone itself; an ordinary step still
    // open makes undo and redo refuse.
    EndScrollStep();
    if (m_nStepDepth > 0)
        return false;
    CUndoHistory::Words current{};
    for (int r = 0; r < CUndoHistory::kRegisters; ++r)
        m_pBank->GetRegister(r, current[static_cast<std::size_t>(r)], 1);
    // The history gets the registers' cached words and returns pairs of register number and word
    // to write, or nothing when there is no step to apply.
    const std::optional<CUndoHistory::Writes> writes = undo ? m_undo.TakeUndo(current) : m_undo.TakeRedo(current);
    if (!writes)
        return false;

    const bool paced = writes->size() > 1;
    if (paced && m_pProgress)
        m_pProgress->RunStarted(undo ? "Undo" : "Redo", static_cast<int>(writes->size()));
    for (std::size_t i = 0; i < writes->size(); ++i)
    {
        if (paced && m_pProgress)
            m_pProgress->RunLine(static_cast<int>(i) + 1);
        // The pause falls between writes, not after the last: three writes wait twice, a single
        // one not at all.
        if (i > 0)
            Wait(kSetupWriteDelayMs);
        // Goes straight to the bank rather than through SetBitfieldRecorded, so playing back a
        // step does not call RecordWrite as a new change would.
        m_pBank->SetRegister((*writes)[i].first, (*writes)[i].second, 0);
    }
    if (paced && m_pProgress)
        m_pProgress->RunEnded();
    NotifyRefresh(0);
    return true;
}

void CCommandProcessor::SetScriptProgress(IScriptProgress* pProgress)
{
    // Kept as a plain pointer and not deleted here: the object must stay alive until another
    // pointer or null replaces it.
    m_pProgress = pProgress;
}

IScriptProgress* CCommandProcessor::GetScriptProgress() const
{
    return m_pProgress;
}

CBoardLink* CCommandProcessor::GetBoardLink() const
{
    return m_pBoardLink.get();
}

CRegisterBank* CCommandProcessor::GetBank() const
{
    return m_pBank.get();
}

void CCommandProcessor::StoreRememberedPort() const
{
    // Uses the same section and key that the constructor reads at the next start.
    m_pPlatform->WriteProfileInt(kSettingsSection, kSettingsPort, m_nPort);
}

int CCommandProcessor::GetRememberedPort() const
{
    return m_nPort;
}

int CCommandProcessor::IsHardwareAbsent() const
{
    return m_bHardwareAbsent;
}

int CCommandProcessor::GetCommandCount() const
{
    return static_cast<int>(m_astrNames.size());
}

std::string CCommandProcessor::GetCommandName(int i) const
{
    // An index out of range, such as the -1 of a failed FindCommand, gives an empty string; the
    // two getters below do the same.
    return i >= 0 && i < GetCommandCount() ? m_astrNames[static_cast<std::size_t>(i)] : std::string();
}

std::string CCommandProcessor::GetCommandDescription(int i) const
{
    return i >= 0 && i < GetCommandCount() ? m_astrDescriptions[static_cast<std::size_t>(i)] : std::string();
}

std::string CCommandProcessor::GetCommandUsage(int i) const
{
    return i >= 0 && i < GetCommandCount() ? m_astrUsages[static_cast<std::size_t>(i)] : std::string();
}
