#include "BoardLink.h"

#include "HexScan.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"

#include <cstring>
#include <string_view>

int g_bReadBackArmed = 0;
int g_nReadBackCount = 0;

namespace
{
constexpr unsigned kAllRegisters = 0x3F;

// Reads `text` as "<prefix> %x": the prefix, then white space and a number.
bool ScanAfter(std::string_view text, std::string_view prefix, int& value)
{
    return text.starts_with(prefix) && ScanHex(text.substr(prefix.size()), value);
}
}

CBoardLink::CBoardLink(CCommandHost* pProcessor, CRegisterBank* pBank)
    : m_pProcessor(pProcessor), m_pBank(pBank)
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
    return WriteBlock(line.data(), static_cast<unsigned>(line.size()));
}

void CBoardLink::OnReceive(const char* data, int count)
{
    if (!data || count <= 0)
        return;

    // The filtered copy of the chunk; the receive thread's chunks fit the
    // local buffer, larger callers get a heap one.
    char local[256];
    std::string large;
    char* copy = local;
    if (static_cast<std::size_t>(count) > sizeof local)
    {
        large.resize(static_cast<std::size_t>(count));
        copy = large.data();
    }
    // A zero byte ends the chunk's text.
    const char* zero = static_cast<const char*>(std::memchr(data, '\0', static_cast<std::size_t>(count)));
    const std::size_t limit = zero ? static_cast<std::size_t>(zero - data) : static_cast<std::size_t>(count);
    // Line feeds and prompts are dropped; a carriage return right after
    // another in the unfiltered chunk adds nothing, so a run of them ends one
    // line. Written without branches: this loop sees every received byte.
    std::size_t length = 0;
    char previous = '\0';
    for (std::size_t i = 0; i < limit; ++i)
    {
        const char c = data[i];
        copy[length] = c;
        length += static_cast<std::size_t>((c != '\n') & (c != '>') & !((c == '\r') & (previous == '\r')));
        previous = c;
    }

    // A board that never ends its line must not grow m_strPartial without
    // limit: text is handed on in lines of kMaxPartial, cut at the same
    // places however the stream was split into chunks.
    auto hold = [this](const char* text, std::size_t size) {
        while (m_strPartial.size() + size >= kMaxPartial)
        {
            const std::size_t take = kMaxPartial - m_strPartial.size();
            m_strPartial.append(text, take);
            std::string line;
            line.swap(m_strPartial);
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
            if (size > 0)
                HandleBoardLine(std::string(begin, size));
        }
        else
        {
            hold(begin, size);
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
}

void CBoardLink::OnReceiveBurstBegin()
{
    m_bInBurst = true;
}

void CBoardLink::OnReceiveBurstEnd()
{
    m_bInBurst = false;
    for (const SHeldWord& held : m_aHeldWords)
        StoreWord(held.nWord, held.bReadBack);
    m_aHeldWords.clear();
}

void CBoardLink::Store(int word, bool readBack)
{
    if (m_bInBurst)
        m_aHeldWords.push_back({word, readBack});
    else
        StoreWord(word, readBack);
}

void CBoardLink::StoreWord(int word, bool readBack)
{
    m_pBank->SetRegister((word >> 1) & 7, word, 1);
    m_pProcessor->NotifyRefresh(0);
    if (readBack)
        NoteReadBack(word);
}

void CBoardLink::HandleBoardLine(const std::string& line)
{
    m_pProcessor->Print("-> " + line, 1);

    int word = 0;
    if (line.find("wr ") != std::string::npos)
    {
        if (ScanAfter(line, "wr", word))
            Store(word, false);
        return;
    }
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
