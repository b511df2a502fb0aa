#include "board/VirtualBoard.h"

#include "registers/RegisterTable.h"

#include <algorithm>
#include <cstdio>

// Answer texts are chosen so that the PC never mistakes one for register
// data: only the register reports contain "wr " or "rd" (the usage texts
// quote 'wr' and 'mwr' for that reason), and no other line begins with a
// hexadecimal digit (the PC takes such lines as words while it waits for a
// read-back).
namespace
{
constexpr char s_szVersion[] = "VXB2710 firmware version 1.0 (virtual)";
constexpr int s_nRVolShift = 8;
constexpr int s_nRVolMask = 0xf << s_nRVolShift;
constexpr int s_nRVolMute = 15;

// Hexadecimal number of 1 to nMaxDigits digits, nothing else.
bool ParseHex(std::string_view text, std::size_t nMaxDigits, int& nValue)
{
    if (text.empty() || text.size() > nMaxDigits)
        return false;
    int n = 0;
    for (char c : text)
    {
        int nDigit;
        if (c >= '0' && c <= '9')
            nDigit = c - '0';
        else if (c >= 'a' && c <= 'f')
            nDigit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nDigit = c - 'A' + 10;
        else
            return false;
        n = n * 16 + nDigit;
    }
    nValue = n;
    return true;
}

// One hexadecimal digit within nMin..nMax.
bool ParseDigit(const std::vector<std::string_view>& words, int nMin, int nMax, int& nValue)
{
    return words.size() == 2 && ParseHex(words[1], 1, nValue) && nValue >= nMin && nValue <= nMax;
}

std::string Format(const char* pszFormat, int nValue)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, nValue);
    return sz;
}

// Text from the PC quoted back in an answer, made safe for the PC's line
// framing: no prompt character and no control characters.
std::string Quote(std::string_view text)
{
    std::string str(text);
    for (char& c : str)
        if (c == '>' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return str;
}
} // namespace

const CVirtualBoard::SCommand CVirtualBoard::s_aCommands[] = {
    {"ver", &CVirtualBoard::Version},
    {"reset", &CVirtualBoard::ResetController},
    {"r", &CVirtualBoard::ResetRegisters},
    {"wr", &CVirtualBoard::WriteWord},
    {"wrb", &CVirtualBoard::WriteBits},
    {"rd", &CVirtualBoard::Read},
    {"swd", &CVirtualBoard::SwitchDown},
    {"swu", &CVirtualBoard::SwitchUp},
    {"swp", &CVirtualBoard::PollSwitches},
    {"off_hook", &CVirtualBoard::OffHook},
    {"on_hook", &CVirtualBoard::OnHook},
    {"d_reset", &CVirtualBoard::ResetTone},
    {"doff", &CVirtualBoard::ToneOff},
    {"dtmf", &CVirtualBoard::Dtmf},
    {"kd", &CVirtualBoard::KeyDown},
    {"ku", &CVirtualBoard::KeyUp},
    {"st", &CVirtualBoard::SingleTone},
    {"pd", &CVirtualBoard::ButtonDown},
    {"pu", &CVirtualBoard::ButtonUp},
    {"vol_up", &CVirtualBoard::VolumeUp},
    {"vol_down", &CVirtualBoard::VolumeDown},
    {"mute", &CVirtualBoard::Mute},
    {"unmute", &CVirtualBoard::Unmute},
    {"save", &CVirtualBoard::Save},
    {"recall", &CVirtualBoard::Recall},
    {"ring", &CVirtualBoard::Ring},
    {"mwr", &CVirtualBoard::MemoryWrite},
    {"uc", &CVirtualBoard::JumperUc},
    {"ext", &CVirtualBoard::JumperExt},
    {"d", &CVirtualBoard::Dial},
    {"echo_off", &CVirtualBoard::EchoOff},
    {"echo_on", &CVirtualBoard::EchoOn},
    {"D", &CVirtualBoard::Acknowledge},
    {"E", &CVirtualBoard::Acknowledge},
};

CVirtualBoard::CVirtualBoard(bool bEcho)
    : m_bEcho(bEcho)
{
    ResetChip();
}

int CVirtualBoard::DefaultWord(int nRegister)
{
    for (std::size_t i = 0; i < g_nRegisterDefs; ++i)
        if (g_aRegisterDefs[i].nNumber == nRegister)
            return g_aRegisterDefs[i].nDefaultWord;
    return nRegister << 1;
}

std::size_t CVirtualBoard::Receive(std::string_view in, std::string& out, std::uint64_t nLineLimit)
{
    std::size_t i = 0;
    while (i < in.size() && m_nAnsweredLines < nLineLimit)
    {
        const char c = in[i++];
        // The PC ends its lines with a carriage return; a terminal may add a
        // line feed, which means nothing here.
        if (c == '\n')
            continue;
        if (c == '\r')
        {
            if (m_bEcho)
                out += "\r\n";
            HandleLine(out);
            continue;
        }
        if (m_bEcho)
            out += c;
        if (m_strLine.size() < s_nMaxLine)
            m_strLine += c;
        else
            m_bOverflow = true;
    }
    return i;
}

void CVirtualBoard::HandleLine(std::string& out)
{
    const bool bOverflow = m_bOverflow;
    m_bOverflow = false;
    std::string strLine;
    strLine.swap(m_strLine);

    Words words;
    std::size_t nPos = 0;
    while (nPos < strLine.size())
    {
        const std::size_t nStart = strLine.find_first_not_of(" \t", nPos);
        if (nStart == std::string::npos)
            break;
        std::size_t nEnd = strLine.find_first_of(" \t", nStart);
        if (nEnd == std::string::npos)
            nEnd = strLine.size();
        words.push_back(std::string_view(strLine).substr(nStart, nEnd - nStart));
        nPos = nEnd;
    }

    if (bOverflow)
    {
        ++m_nAnsweredLines;
        AddLine(out, Format("Line too long (up to %d characters)", static_cast<int>(s_nMaxLine)));
    }
    else if (!words.empty())
    {
        ++m_nAnsweredLines;
        const auto it = std::find_if(std::begin(s_aCommands), std::end(s_aCommands),
                                     [&](const SCommand& command) { return words[0] == command.pszName; });
        if (it == std::end(s_aCommands))
            AddLine(out, "Unknown command: " + Quote(words[0]));
        else
            (this->*it->pHandler)(words, out);
    }
    out += '>';
}

void CVirtualBoard::AddLine(std::string& out, std::string_view text)
{
    out += text;
    out += "\r\n";
}

void CVirtualBoard::ReportRegister(int nRegister, std::string& out) const
{
    AddLine(out, Format("wr %04x", m_anRegisters[static_cast<std::size_t>(nRegister)]));
}

void CVirtualBoard::ReportRegisters(std::string& out) const
{
    for (int n = 0; n < s_nRegisters; ++n)
        ReportRegister(n, out);
}

void CVirtualBoard::ResetChip()
{
    for (int n = 0; n < s_nRegisters; ++n)
        m_anRegisters[static_cast<std::size_t>(n)] = DefaultWord(n);
    m_nMutedRVol.reset();
}

int CVirtualBoard::GetRVol() const
{
    return (m_anRegisters[0] & s_nRVolMask) >> s_nRVolShift;
}

void CVirtualBoard::SetRVol(int nValue)
{
    m_anRegisters[0] = (m_anRegisters[0] & ~s_nRVolMask) | (nValue << s_nRVolShift);
}

void CVirtualBoard::Version(const Words&, std::string& out)
{
    AddLine(out, s_szVersion);
}

// The microcontroller restarts: chip and board state back to power-up, echo
// on again; the saved configurations live in EEPROM and survive. The chip's
// words are reported so that a connected PC follows.
void CVirtualBoard::ResetController(const Words&, std::string& out)
{
    ResetChip();
    m_bEcho = true;
    m_nSwitches = 0;
    m_bOffHook = false;
    AddLine(out, s_szVersion);
    AddLine(out, "VX2710 at power-up defaults");
    ReportRegisters(out);
}

void CVirtualBoard::ResetRegisters(const Words&, std::string& out)
{
    ResetChip();
    AddLine(out, "VX2710 reset");
    ReportRegisters(out);
}

// Quiet on success: with echo on the PC already sees the line it sent.
void CVirtualBoard::WriteWord(const Words& words, std::string& out)
{
    int nWord = 0;
    if (words.size() != 2 || !ParseHex(words[1], 4, nWord))
    {
        AddLine(out, "Usage: 'wr' xxxb (b/2 = register)");
        return;
    }
    const int nRegister = (nWord >> 1) & 7;
    if (nRegister >= s_nRegisters)
    {
        AddLine(out, Format("Invalid register %d", nRegister));
        return;
    }
    m_anRegisters[static_cast<std::size_t>(nRegister)] = nWord;
}

// "wrb ab cd": c bits of value d into register a from bit b up. The register
// number in bits 3..0 is not writable this way.
void CVirtualBoard::WriteBits(const Words& words, std::string& out)
{
    std::string strDigits;
    for (std::size_t i = 1; i < words.size(); ++i)
        strDigits += words[i];
    int nArgs = 0;
    if (words.size() < 2 || words.size() > 3 || !ParseHex(strDigits, 4, nArgs) || strDigits.size() != 4)
    {
        AddLine(out, "Usage: wrb ab cd (c bits of value d from bit b in register a)");
        return;
    }
    const int nRegister = (nArgs >> 12) & 0xf;
    const int nStart = (nArgs >> 8) & 0xf;
    const int nCount = (nArgs >> 4) & 0xf;
    const int nValue = nArgs & 0xf;
    if (nRegister >= s_nRegisters)
    {
        AddLine(out, Format("Invalid register %d", nRegister));
        return;
    }
    if (nCount == 0 || nStart < 4 || nStart + nCount > 16)
    {
        AddLine(out, "Invalid bit range (bits 4 to 15 only)");
        return;
    }
    if (nValue >= (1 << nCount))
    {
        AddLine(out, Format("Value does not fit in %d bits", nCount));
        return;
    }
    const int nMask = ((1 << nCount) - 1) << nStart;
    int& nWord = m_anRegisters[static_cast<std::size_t>(nRegister)];
    nWord = (nWord & ~nMask) | (nValue << nStart);
    ReportRegister(nRegister, out);
}

// The heading "rd: ..." must announce all six words: the PC reads "rd %x"
// and so must find no hexadecimal digit after "rd" and white space.
void CVirtualBoard::Read(const Words& words, std::string& out)
{
    if (words.size() == 1)
    {
        AddLine(out, "rd: registers 0 to 5");
        for (int nWord : m_anRegisters)
            AddLine(out, Format("%04x", nWord));
        return;
    }
    int nRegister = 0;
    if (words.size() > 2)
    {
        AddLine(out, "Too many arguments");
        return;
    }
    if (!ParseDigit(words, 0, s_nRegisters - 1, nRegister))
    {
        AddLine(out, "Invalid register " + Quote(words[1]));
        return;
    }
    AddLine(out, Format("rd %d", nRegister));
    AddLine(out, Format("%04x", m_anRegisters[static_cast<std::size_t>(nRegister)]));
}

void CVirtualBoard::SwitchDown(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 1, 8, n))
    {
        AddLine(out, "Usage: swd [1..8]");
        return;
    }
    m_nSwitches |= 1u << (n - 1);
    AddLine(out, Format("Switch %d down", n));
}

void CVirtualBoard::SwitchUp(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 1, 8, n))
    {
        AddLine(out, "Usage: swu [1..8]");
        return;
    }
    m_nSwitches &= ~(1u << (n - 1));
    AddLine(out, Format("Switch %d up", n));
}

void CVirtualBoard::PollSwitches(const Words&, std::string& out)
{
    std::string str = "Switches 1 to 8:";
    for (int n = 0; n < 8; ++n)
        str += (m_nSwitches >> n) & 1u ? " down" : " up";
    AddLine(out, str);
}

void CVirtualBoard::OffHook(const Words&, std::string& out)
{
    m_bOffHook = true;
    AddLine(out, "Line off hook");
}

void CVirtualBoard::OnHook(const Words&, std::string& out)
{
    m_bOffHook = false;
    AddLine(out, "Line on hook");
}

void CVirtualBoard::ResetTone(const Words&, std::string& out)
{
    AddLine(out, "Tone transceiver reset");
}

void CVirtualBoard::ToneOff(const Words&, std::string& out)
{
    AddLine(out, "Tone transmit off");
}

void CVirtualBoard::Dtmf(const Words& words, std::string& out)
{
    static constexpr std::string_view s_strTones = "0123456789*#ABCDabcd";
    if (words.size() != 2 || words[1].size() != 1 || s_strTones.find(words[1][0]) == std::string_view::npos)
    {
        AddLine(out, "Usage: dtmf [x] (x = 0..9, *, #, A..D)");
        return;
    }
    AddLine(out, "Transmitting tone " + std::string(words[1]));
}

void CVirtualBoard::KeyDown(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, 0xe, n))
    {
        AddLine(out, "Usage: kd [0-e]");
        return;
    }
    AddLine(out, Format("Keypad key %x down", n));
}

void CVirtualBoard::KeyUp(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, 0xe, n))
    {
        AddLine(out, "Usage: ku [0-e]");
        return;
    }
    AddLine(out, Format("Keypad key %x up", n));
}

void CVirtualBoard::SingleTone(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, 0xf, n))
    {
        AddLine(out, "Usage: st [x]");
        return;
    }
    AddLine(out, Format("Single tone %x on", n));
}

void CVirtualBoard::ButtonDown(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 1, 4, n))
    {
        AddLine(out, "Usage: pd [1..4]");
        return;
    }
    AddLine(out, Format("Pushbutton %d down", n));
}

void CVirtualBoard::ButtonUp(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 1, 4, n))
    {
        AddLine(out, "Usage: pu [1..4]");
        return;
    }
    AddLine(out, Format("Pushbutton %d up", n));
}

// RVol counts attenuation: 0 is loudest, 15 is mute. Stepping the volume
// ends a mute from the level it left.
void CVirtualBoard::VolumeUp(const Words&, std::string& out)
{
    m_nMutedRVol.reset();
    SetRVol(std::max(GetRVol() - 1, 0));
    ReportRegister(0, out);
}

void CVirtualBoard::VolumeDown(const Words&, std::string& out)
{
    m_nMutedRVol.reset();
    SetRVol(std::min(GetRVol() + 1, s_nRVolMute));
    ReportRegister(0, out);
}

void CVirtualBoard::Mute(const Words&, std::string& out)
{
    if (!m_nMutedRVol)
        m_nMutedRVol = GetRVol();
    SetRVol(s_nRVolMute);
    ReportRegister(0, out);
}

void CVirtualBoard::Unmute(const Words&, std::string& out)
{
    if (m_nMutedRVol)
        SetRVol(*m_nMutedRVol);
    m_nMutedRVol.reset();
    ReportRegister(0, out);
}

void CVirtualBoard::Save(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, s_nConfigurations - 1, n))
    {
        AddLine(out, "Usage: save [x] (x = 0..9)");
        return;
    }
    m_aConfigurations[static_cast<std::size_t>(n)] = m_anRegisters;
    AddLine(out, Format("Saved configuration %d", n));
}

void CVirtualBoard::Recall(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, s_nConfigurations - 1, n))
    {
        AddLine(out, "Usage: recall [x] (x = 0..9)");
        return;
    }
    const auto& configuration = m_aConfigurations[static_cast<std::size_t>(n)];
    if (!configuration)
    {
        AddLine(out, Format("No configuration saved as %d", n));
        return;
    }
    m_anRegisters = *configuration;
    m_nMutedRVol.reset();
    AddLine(out, Format("Recalled configuration %d", n));
    ReportRegisters(out);
}

void CVirtualBoard::Ring(const Words&, std::string& out)
{
    AddLine(out, m_bOffHook ? "Ring ignored, line off hook" : "Ringing");
}

// "mwr abcd ef g": byte ef to address abcd of SRAM (g = r) or EEPROM (g = e).
// Accepted and reported; the simulated memories hold nothing.
void CVirtualBoard::MemoryWrite(const Words& words, std::string& out)
{
    int nAddress = 0;
    int nByte = 0;
    if (words.size() != 4 || !ParseHex(words[1], 4, nAddress) || !ParseHex(words[2], 2, nByte)
        || (words[3] != "r" && words[3] != "e"))
    {
        AddLine(out, "Usage: 'mwr' abcd ef g (g = r for SRAM, e for EEPROM)");
        return;
    }
    char sz[80];
    std::snprintf(sz, sizeof sz, "Memory write %02x to %04x in %s", nByte, nAddress,
                  words[3] == "r" ? "SRAM" : "EEPROM");
    AddLine(out, sz);
}

void CVirtualBoard::JumperUc(const Words&, std::string& out)
{
    AddLine(out, "Jumper UC set");
}

void CVirtualBoard::JumperExt(const Words&, std::string& out)
{
    AddLine(out, "Jumper EXT set");
}

void CVirtualBoard::Dial(const Words& words, std::string& out)
{
    static constexpr std::size_t s_nMaxDigits = 14;
    if (words.size() != 2 || words[1].find_first_not_of("0123456789*#") != std::string_view::npos)
    {
        AddLine(out, "Usage: d {number} (up to 14 digits)");
        return;
    }
    if (words[1].size() > s_nMaxDigits)
    {
        AddLine(out, "Number too long (up to 14 digits)");
        return;
    }
    AddLine(out, "Number dialled: " + std::string(words[1]));
}

void CVirtualBoard::EchoOff(const Words&, std::string& out)
{
    m_bEcho = false;
    AddLine(out, "No echo");
}

void CVirtualBoard::EchoOn(const Words&, std::string& out)
{
    m_bEcho = true;
    AddLine(out, "Now echoing");
}

void CVirtualBoard::Acknowledge(const Words&, std::string& out)
{
    AddLine(out, "OK");
}
