#include "BoardLink.h"

#include "HexScan.h"
#include "registers/CommandHost.h"
#include "registers/Register.h"
#include "registers/RegisterBank.h"

#include <algorithm>
#include <cstring>
#include <string_view>

int g_bReadBackArmed = 0;
int g_nReadBackCount = 0;

namespace
{
constexpr unsigned kAllRegisters = 0x3F;

// Copies the chunk without line feeds and prompts; a carriage return right
// after another in the unfiltered chunk adds nothing, so a run of them ends
// one line. With kPrompts, promptAt[n] is where in the copy prompt n fell.
// Written without branches: this loop sees every received byte.
template <bool kPrompts>
std::size_t FilterChunk(const char* data, std::size_t limit, char* copy, std::size_t* promptAt, std::size_t& prompts)
{
    std::size_t length = 0;
    char previous = '\0';
    for (std::size_t i = 0; i < limit; ++i)
    {
        const char c = data[i];
        copy[length] = c;
        if constexpr (kPrompts)
        {
            promptAt[prompts] = length;
            prompts += static_cast<std::size_t>(c == '>');
        }
        length += static_cast<std::size_t>((c != '\n') & (c != '>') & !((c == '\r') & (previous == '\r')));
        previous = c;
    }
    return length;
}

// Reads `text` as "<prefix> %x": the prefix, then white space and a number.
bool ScanAfter(std::string_view text, std::string_view prefix, int& value)
{
    return text.starts_with(prefix) && ScanHex(text.substr(prefix.size()), value);
}
}

CBoardLink::CBoardLink(CCommandHost* pProcessor, CRegisterBank* pBank) : m_pProcessor(pProcessor), m_pBank(pBank)
{
    m_dwBaudRate = 19200;
}

CBoardLink::~CBoardLink()
{
    // Stop the receive thread while this object is still whole: it calls
    // OnReceive, which uses the members of this class.
    CloseConnection();
}

int CBoardLink::SendLine(std::string& line)
{
    line += "\r";
    // Counted before the write: the answer may arrive before WriteBlock
    // returns. A line that cannot go out at all is not counted.
    if (m_hComm >= 0 && !m_bDeviceLost)
        ++m_nLinesSent;
    return WriteBlock(line.data(), static_cast<unsigned>(line.size()));
}

void CBoardLink::SetWriteReportHook(WriteReportHook hook)
{
    m_fnWriteReport = std::move(hook);
}

void CBoardLink::CountPrompt()
{
    std::uint64_t answered = m_nLinesAnswered.load();
    // A reopened port may just have forgotten the unanswered lines; then
    // this prompt answers nothing of ours.
    if (answered < m_nLinesSent.load())
        m_nLinesAnswered.compare_exchange_strong(answered, answered + 1);
}

void CBoardLink::OnReceive(const char* data, int count)
{
    if (!data || count <= 0)
        return;
    m_bAtPrompt = data[count - 1] == '>';

    // The filtered copy of the chunk, and where in it each prompt fell; the
    // receive thread's chunks fit the local buffers, larger callers get heap
    // ones.
    char local[256];
    std::size_t localPrompts[sizeof local + 1];
    std::string large;
    char* copy = local;
    std::size_t* promptAt = localPrompts;
    if (static_cast<std::size_t>(count) > sizeof local)
    {
        large.resize(static_cast<std::size_t>(count));
        copy = large.data();
        m_anPromptAt.resize(static_cast<std::size_t>(count) + 1);
        promptAt = m_anPromptAt.data();
    }
    // A zero byte ends the chunk's text.
    const char* zero = static_cast<const char*>(std::memchr(data, '\0', static_cast<std::size_t>(count)));
    const std::size_t limit = zero ? static_cast<std::size_t>(zero - data) : static_cast<std::size_t>(count);
    // Prompts matter only while a sent line waits for its answer; the bytes
    // of this chunk arrived before any line sent from now on.
    std::size_t prompts = 0;
    const std::size_t length = m_nLinesAnswered.load() < m_nLinesSent.load()
                                   ? FilterChunk<true>(data, limit, copy, promptAt, prompts)
                                   : FilterChunk<false>(data, limit, copy, promptAt, prompts);

    // The prompts that came before a line's end are counted before the line
    // is handled, so that the line is taken as the answer to the right one.
    std::size_t nextPrompt = 0;
    auto countPromptsUpTo = [&](std::size_t position) {
        while (nextPrompt < prompts && promptAt[nextPrompt] <= position)
        {
            NotePrompt();
            ++nextPrompt;
        }
    };

    // A board that never ends its line must not grow m_strPartial without
    // limit: text is handed on in lines of kMaxPartial, cut at the same
    // places however the stream was split into chunks.
    auto hold = [this, copy, &countPromptsUpTo](const char* text, std::size_t size) {
        while (m_strPartial.size() + size >= kMaxPartial)
        {
            const std::size_t take = kMaxPartial - m_strPartial.size();
            m_strPartial.append(text, take);
            std::string line;
            line.swap(m_strPartial);
            countPromptsUpTo(static_cast<std::size_t>(text + take - copy));
            HandleBoardLine(line);
            text += take;
            size -= take;
        }
        m_strPartial.append(text, size);
    };

    const char* begin = copy;
    const char* const end = copy + length;
    for (;;)
    {
        const char* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        const std::size_t size = static_cast<std::size_t>((cr ? cr : end) - begin);
        if (cr && m_strPartial.empty() && size < kMaxPartial)
        {
            countPromptsUpTo(static_cast<std::size_t>(cr - copy));
            if (size > 0)
                HandleBoardLine(std::string(begin, size));
        }
        else
        {
            hold(begin, size);
            if (cr)
                countPromptsUpTo(static_cast<std::size_t>(cr - copy));
            if (cr && !m_strPartial.empty())
            {
                std::string line;
                line.swap(m_strPartial);
                HandleBoardLine(line);
            }
        }
        if (!cr)
            break;
        begin = cr + 1;
    }
    countPromptsUpTo(length);
}

void CBoardLink::OnReceiveBurstBegin()
{
    m_bInBurst = true;
}

void CBoardLink::OnReceiveBurstEnd()
{
    m_bInBurst = false;
    for (const SHeldWord& held : m_aHeldWords)
    {
        if (held.bPrompt)
            CountPrompt();
        else
            StoreWord(held.nWord, held.bReadBack);
    }
    m_aHeldWords.clear();
}

bool CBoardLink::BurstNeedsShown() const
{
    // Only words wait for their lines. Prompts held alone are counted at
    // once: every word before them was stored when its own burst ended.
    return std::any_of(m_aHeldWords.begin(), m_aHeldWords.end(), [](const SHeldWord& held) { return !held.bPrompt; });
}

bool CBoardLink::AtAnswerEnd() const
{
    return m_bAtPrompt;
}

void CBoardLink::Store(int word, bool readBack)
{
    if (m_bInBurst)
        m_aHeldWords.push_back({word, readBack});
    else
        StoreWord(word, readBack);
}

void CBoardLink::NotePrompt()
{
    if (m_bInBurst)
        m_aHeldWords.push_back({0, false, true});
    else
        CountPrompt();
}

void CBoardLink::StoreWord(int word, bool readBack)
{
    const int reg = (word >> 1) & 7;
    const CRegister* bankRegister =
        !readBack && m_fnWriteReport ? m_pBank->FindRegister(m_pBank->RegisterKey(reg)) : nullptr;
    const int before = bankRegister ? bankRegister->GetWord() : 0;
    if (m_pBank->SetRegister(reg, word, 1) == 0 && bankRegister)
    {
        const std::uint64_t answered = m_nLinesAnswered.load();
        m_fnWriteReport(reg, before, word, answered < m_nLinesSent.load() ? answered + 1 : 0);
    }
    m_pProcessor->NotifyRefresh(0);
    if (readBack)
        NoteReadBack(word);
}

void CBoardLink::HandleBoardLine(const std::string& line)
{
    m_pProcessor->Print("-> " + line, 1);

    int word = 0;
    if (ScanEchoedWrite(line, word))
    {
        Store(word, false);
        return;
    }
    // Any other line with "wr " in it is an echo that reads as no word.
    if (line.find("wr ") != std::string::npos)
        return;
    if (line.find("rd") != std::string::npos)
    {
        g_bReadBackArmed = 1;
        g_nReadBackCount = ScanAfter(line, "rd", word) ? 1 : 6;
        return;
    }
    if (!g_bReadBackArmed)
        return;
    if (g_nReadBackCount <= 0)
    {
        g_bReadBackArmed = 0;
        return;
    }
    if (ScanHex(line, word))
    {
        Store(word, true);
        --g_nReadBackCount;
    }
}

void CBoardLink::OnOpened()
{
    m_nReadBack = 0;
    ForgetUnanswered();
}

void CBoardLink::NoteReadBack(int word)
{
    // Echoes of our own writes do not count: only the board's answers to
    // "rd" say what the chip holds.
    const unsigned before = m_nReadBack;
    m_nReadBack |= (1u << ((word >> 1) & 7)) & kAllRegisters;
    if (before != kAllRegisters && m_nReadBack == kAllRegisters)
        SetBoardRead();
}
