/*
 * Simulates the firmware side of a serial command line: bytes from the PC go in, and echo, answer
 * lines and prompts come out as text for the caller to send. Receive assembles bytes into lines
 * across calls, HandleLine splits a finished line into words and looks the first one up in
 * kCommands, and the handler found there checks its own arguments. The handlers share one set of
 * register words, the remembered pre-mute volume, the switch and hook state and the saved
 * configurations. Changes to register words made by anything but a plain "wr" are reported as "wr
 * xxxx" lines, except on refusal, so the PC can follow them.
 */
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
constexpr char kVersion[] = "VXB2710 firmware version 1.0 (virtual)";
// RVol sits in bits 8 to 11 of register 0: in a400 it is 4, in af00 it is 15, the mute value.
constexpr int kRVolShift = 8;
constexpr int kRVolMask = 0xf << kRVolShift;
constexpr int kRVolMute = 15;

// Hexadecimal number of 1 to nMaxDigits digits, nothing else.
bool ParseHex(std::string_view text, std::size_t nMaxDigits, int& value)
{
    // The length limit also keeps n from overflowing: the callers ask for at most 4 digits, so the
    // result stays within ffff.
    if (text.empty() || text.size() > nMaxDigits)
        return false;
    int n = 0;
    for (char c : text)
    {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        n = n * 16 + digit;
    }
    // Stored only once all the characters have passed, so a failed parse leaves the caller's value
    // as it was.
    value = n;
    return true;
}

// One hexadecimal digit within nMin..nMax.
bool ParseDigit(const std::vector<std::string_view>& words, int nMin, int nMax, int& value)
{
    // The word count is checked first, so words[1] is read only when it exists. A digit outside
    // the range has already been stored in value, so callers must use it only when the result is
    // true.
    return words.size() == 2 && ParseHex(words[1], 1, value) && value >= nMin && value <= nMax;
}

// Takes a format with exactly one int conversion (%d or %x); a result over 63 characters would be
// cut off.
std::string Format(const char* pszFormat, int value)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, value);
    return sz;
}

// Text from the PC quoted back in an answer, made safe for the PC's line
// framing: no prompt character and no control characters.
std::string Quote(std::string_view text)
{
    std::string str(text);
    // One character replaces one, so the length stays. The cast matters where char is signed:
    // without it bytes from 0x80 up would count as negative and be replaced as control characters.
    for (char& c : str)
        if (c == '>' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return str;
}
} // namespace

// clang-format off
const CVirtualBoard::SCommand CVirtualBoard::kCommands[] = {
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
// clang-format on

CVirtualBoard::CVirtualBoard(bool bEcho) : m_bEcho(bEcho)
{
    ResetChip();
}

// A register without a table entry still needs its number in bits 1 to 3, where WriteWord looks
// for it: register 3 gives 0006.
int CVirtualBoard::DefaultWord(int reg)
{
    for (std::size_t i = 0; i < kRegisterDefCount; ++i)
        if (kRegisterDefs[i].nNumber == reg)
            return kRegisterDefs[i].nDefaultWord;
    return reg << 1;
}

// An unfinished line stays in m_strLine for the next call, so input may be cut anywhere. Returns
// how many bytes were taken, which is less than in.size() when nLineLimit answered lines are
// reached first.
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
        // The line end is echoed before the line is handled, so the answer starts on a line of its
        // own, and echo_off still has its own line echoed in full.
        if (c == '\r')
        {
            if (m_bEcho)
                out += "\r\n";
            HandleLine(out);
            continue;
        }
        if (m_bEcho)
            out += c;
        // Bytes beyond kMaxLine are echoed but not stored; the flag makes HandleLine refuse the
        // line instead of running its truncated beginning.
        if (m_strLine.size() < kMaxLine)
            m_strLine += c;
        else
            m_bOverflow = true;
    }
    return i;
}

void CVirtualBoard::HandleLine(std::string& out)
{
    const bool overflow = m_bOverflow;
    m_bOverflow = false;
    // The text moves to a local string: the words are views into it and must stay valid while the
    // handler runs, and m_strLine is empty for the next line.
    std::string line;
    line.swap(m_strLine);

    Words words;
    std::size_t pos = 0;
    while (pos < line.size())
    {
        // Runs of blanks count as one separator, and trailing blanks end the loop here without
        // adding an empty word.
        const std::size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string::npos)
            break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(std::string_view(line).substr(start, end - start));
        pos = end;
    }

    // An overlong line and an unknown command count as answered; an empty or blank line does not,
    // and gets just the prompt.
    if (overflow)
    {
        ++m_nAnsweredLines;
        AddLine(out, Format("Line too long (up to %d characters)", static_cast<int>(kMaxLine)));
    }
    else if (!words.empty())
    {
        ++m_nAnsweredLines;
        // The match is exact and case-sensitive: "d" dials while "D" is merely acknowledged.
        const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [&](const SCommand& command) { return words[0] == command.pszName; });
        if (it == std::end(kCommands))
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

void CVirtualBoard::ReportRegister(int reg, std::string& out) const
{
    AddLine(out, Format("wr %04x", m_anRegisters[static_cast<std::size_t>(reg)]));
}

void CVirtualBoard::ReportRegisters(std::string& out) const
{
    for (int n = 0; n < kRegisters; ++n)
        ReportRegister(n, out);
}

// Touches the chip alone: switches, hook state, echo and saved configurations stay. The remembered
// mute level goes too, since it belonged to the old register 0.
void CVirtualBoard::ResetChip()
{
    for (int n = 0; n < kRegisters; ++n)
        m_anRegisters[static_cast<std::size_t>(n)] = DefaultWord(n);
    m_nMutedRVol.reset();
}

int CVirtualBoard::GetRVol() const
{
    return (m_anRegisters[0] & kRVolMask) >> kRVolShift;
}

// value must be 0 to 15, because it is not masked and a larger one would spill into bit 12. With
// 5, a400 becomes a500.
void CVirtualBoard::SetRVol(int value)
{
    m_anRegisters[0] = (m_anRegisters[0] & ~kRVolMask) | (value << kRVolShift);
}

void CVirtualBoard::Version(const Words&, std::string& out)
{
    AddLine(out, kVersion);
}

// The microcontroller restarts: chip and board state back to power-up, echo
// on again; the saved configurations live in EEPROM and survive. The chip's
// words are reported so that a connected PC follows.
void CVirtualBoard::ResetController(const Words&, std::string& out)
{
    ResetChip();
    // Echo comes back on even if the board was constructed with it off.
    m_bEcho = true;
    m_nSwitches = 0;
    m_bOffHook = false;
    AddLine(out, kVersion);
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
    int word = 0;
    if (words.size() != 2 || !ParseHex(words[1], 4, word))
    {
        AddLine(out, "Usage: 'wr' xxxb (b/2 = register)");
        return;
    }
    // The word carries its own address: 0a46 ends in 6, so it goes to register 3. Three bits can
    // also give 6 or 7, hence the check that follows.
    const int reg = (word >> 1) & 7;
    if (reg >= kRegisters)
    {
        AddLine(out, Format("Invalid register %d", reg));
        return;
    }
    // The whole word is kept, address bits included, so a read-back returns exactly what was
    // written.
    m_anRegisters[static_cast<std::size_t>(reg)] = word;
}

// "wrb ab cd": c bits of value d into register a from bit b up. The register
// number in bits 3..0 is not writable this way.
void CVirtualBoard::WriteBits(const Words& words, std::string& out)
{
    // Joining the words lets "wrb 08 45" and "wrb 0845" mean the same; together they must make
    // exactly four digits.
    std::string digits;
    for (std::size_t i = 1; i < words.size(); ++i)
        digits += words[i];
    int args = 0;
    if (words.size() < 2 || words.size() > 3 || !ParseHex(digits, 4, args) || digits.size() != 4)
    {
        AddLine(out, "Usage: wrb ab cd (c bits of value d from bit b in register a)");
        return;
    }
    const int reg = (args >> 12) & 0xf;
    const int start = (args >> 8) & 0xf;
    const int count = (args >> 4) & 0xf;
    const int value = args & 0xf;
    if (reg >= kRegisters)
    {
        AddLine(out, Format("Invalid register %d", reg));
        return;
    }
    // Starting at bit 4 or above protects the address bits, and the sum keeps the field inside 16
    // bits.
    if (count == 0 || start < 4 || start + count > 16)
    {
        AddLine(out, "Invalid bit range (bits 4 to 15 only)");
        return;
    }
    if (value >= (1 << count))
    {
        AddLine(out, Format("Value does not fit in %d bits", count));
        return;
    }
    // For "wrb 08 45" the mask is 0f00, so a400 becomes a500. A field wider than 4 bits gets zeros
    // above the value digit.
    const int mask = ((1 << count) - 1) << start;
    int& word = m_anRegisters[static_cast<std::size_t>(reg)];
    word = (word & ~mask) | (value << start);
    // The echoed "wrb" line does not show the resulting word, so it is reported here.
    ReportRegister(reg, out);
}

// The heading "rd: ..." must announce all six words: the PC reads "rd %x"
// and so must find no hexadecimal digit after "rd" and white space.
void CVirtualBoard::Read(const Words& words, std::string& out)
{
    if (words.size() == 1)
    {
        AddLine(out, "rd: registers 0 to 5");
        for (int word : m_anRegisters)
            AddLine(out, Format("%04x", word));
        return;
    }
    int reg = 0;
    // Tested before ParseDigit, which fails on any count but two; the message after it can then
    // rely on words[1].
    if (words.size() > 2)
    {
        AddLine(out, "Too many arguments");
        return;
    }
    if (!ParseDigit(words, 0, kRegisters - 1, reg))
    {
        AddLine(out, "Invalid register " + Quote(words[1]));
        return;
    }
    AddLine(out, Format("rd %d", reg));
    AddLine(out, Format("%04x", m_anRegisters[static_cast<std::size_t>(reg)]));
}

void CVirtualBoard::SwitchDown(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 1, 8, n))
    {
        AddLine(out, "Usage: swd [1..8]");
        return;
    }
    // Switch n is bit n - 1: "swd 3" sets 0x04.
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
    static constexpr std::string_view kTones = "0123456789*#ABCDabcd";
    // The single-character test comes first, so the search has just one character to judge.
    // Lower-case a to d are accepted and quoted as typed.
    if (words.size() != 2 || words[1].size() != 1 || kTones.find(words[1][0]) == std::string_view::npos)
    {
        AddLine(out, "Usage: dtmf [x] (x = 0..9, *, #, A..D)");
        return;
    }
    AddLine(out, "Transmitting tone " + std::string(words[1]));
}

void CVirtualBoard::KeyDown(const Words& words, std::string& out)
{
    int n = 0;
    // Key f is refused. The key is only reported; no keypad state is kept.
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
    // While muted, RVol is 15, so this step gives 14 and the level from before the mute is
    // dropped.
    m_nMutedRVol.reset();
    SetRVol(std::max(GetRVol() - 1, 0));
    ReportRegister(0, out);
}

void CVirtualBoard::VolumeDown(const Words&, std::string& out)
{
    m_nMutedRVol.reset();
    // Stepping down to 15 silences the output without counting as a mute: unmute then has no level
    // to restore.
    SetRVol(std::min(GetRVol() + 1, kRVolMute));
    ReportRegister(0, out);
}

void CVirtualBoard::Mute(const Words&, std::string& out)
{
    // A second mute must not save 15 over the real level, or unmute would stay silent.
    if (!m_nMutedRVol)
        m_nMutedRVol = GetRVol();
    SetRVol(kRVolMute);
    ReportRegister(0, out);
}

void CVirtualBoard::Unmute(const Words&, std::string& out)
{
    // Without a mute before it, the register stays as it is and is merely reported.
    if (m_nMutedRVol)
        SetRVol(*m_nMutedRVol);
    m_nMutedRVol.reset();
    ReportRegister(0, out);
}

void CVirtualBoard::Save(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, kConfigurations - 1, n))
    {
        AddLine(out, "Usage: save [x] (x = 0..9)");
        return;
    }
    // Copies the words as they stand, so a save while muted stores RVol 15.
    m_aConfigurations[static_cast<std::size_t>(n)] = m_anRegisters;
    AddLine(out, Format("Saved configuration %d", n));
}

void CVirtualBoard::Recall(const Words& words, std::string& out)
{
    int n = 0;
    if (!ParseDigit(words, 0, kConfigurations - 1, n))
    {
        AddLine(out, "Usage: recall [x] (x = 0..9)");
        return;
    }
    const auto& configuration = m_aConfigurations[static_cast<std::size_t>(n)];
    // A slot is empty until its first save; recalling it changes nothing.
    if (!configuration)
    {
        AddLine(out, Format("No configuration saved as %d", n));
        return;
    }
    m_anRegisters = *configuration;
    // The remembered level belonged to the words just replaced; a later unmute must not put it
    // into the recalled ones.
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
    int address = 0;
    int byte = 0;
    // The count is checked first, so the other words are read only when all four exist. Shorter
    // numbers pass too: "mwr 1f 5 r" writes 05 to 001f.
    if (words.size() != 4 || !ParseHex(words[1], 4, address) || !ParseHex(words[2], 2, byte) ||
        (words[3] != "r" && words[3] != "e"))
    {
        AddLine(out, "Usage: 'mwr' abcd ef g (g = r for SRAM, e for EEPROM)");
        return;
    }
    char sz[80];
    std::snprintf(sz, sizeof sz, "Memory write %02x to %04x in %s", byte, address, words[3] == "r" ? "SRAM" : "EEPROM");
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
    static constexpr std::size_t kMaxDigits = 14;
    // Characters are checked before length, so an overlong number with a letter in it gets the
    // usage text. The hook state plays no part.
    if (words.size() != 2 || words[1].find_first_not_of("0123456789*#") != std::string_view::npos)
    {
        AddLine(out, "Usage: d {number} (up to 14 digits)");
        return;
    }
    if (words[1].size() > kMaxDigits)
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
    // Takes effect with the next byte received; the echo_on line itself was not echoed if echo was
    // off.
    m_bEcho = true;
    AddLine(out, "Now echoing");
}

void CVirtualBoard::Acknowledge(const Words&, std::string& out)
{
    AddLine(out, "OK");
}
