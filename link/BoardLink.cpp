#include "BoardLink.h"

#include "HexScan.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"

#include <string_view>

int g_bReadBackArmed = 0;
int g_nReadBackCount = 0;

namespace
{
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

    const std::size_t start = m_strPartial.size();
    for (int i = 0; i < count; ++i)
    {
        const char c = data[i];
        // A zero byte ends the chunk's text.
        if (c == '\0')
            break;
        if (c == '\n' || c == '>')
            continue;
        // A carriage return right after another in the unfiltered chunk adds
        // nothing: a run of them ends one line.
        if (c == '\r' && i > 0 && data[i - 1] == '\r')
            continue;
        m_strPartial += c;
    }

    std::size_t begin = 0;
    for (std::size_t end = m_strPartial.find('\r', start); end != std::string::npos;
         end = m_strPartial.find('\r', begin))
    {
        if (end > begin)
            HandleBoardLine(m_strPartial.substr(begin, end - begin));
        begin = end + 1;
    }
    m_strPartial.erase(0, begin);

    // A board that never ends its line must not grow this without limit:
    // full-size pieces are handed on as lines, nothing is dropped.
    while (m_strPartial.size() >= kMaxPartial)
    {
        HandleBoardLine(m_strPartial.substr(0, kMaxPartial));
        m_strPartial.erase(0, kMaxPartial);
    }
}

void CBoardLink::HandleBoardLine(const std::string& line)
{
    m_pProcessor->Print("-> " + line, 1);

    int word = 0;
    if (line.find("wr ") != std::string::npos)
    {
        if (ScanAfter(line, "wr", word))
        {
            m_pBank->SetRegister((word >> 1) & 7, word, 1);
            m_pProcessor->NotifyRefresh(0);
        }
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
        m_pBank->SetRegister((word >> 1) & 7, word, 1);
        m_pProcessor->NotifyRefresh(0);
        --g_nReadBackCount;
    }
}
