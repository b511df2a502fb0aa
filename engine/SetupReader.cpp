/*
 * Works out the register words a setup file would leave by replaying it against a register bank in
 * memory, and writes such words back out as setup text. ReadSetup opens the file and passes each
 * line to CSetupReader, which keeps one CSetupBank for the whole run, so later lines build on
 * earlier ones. A "set" goes through the bank's own field code and the word it sends is caught in
 * WriteRegister; a board command is judged by its echo. Both ways end in SetRegister with a whole
 * word, which GetWords reads back after the last line. A line that cannot be followed adds a
 * diagnostic and does not stop the run.
 */
#include "SetupReader.h"

#include "CommandTable.h"
#include "ExclusiveFile.h"
#include "TokenList.h"

#include "link/HexScan.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"
#include "registers/RegisterTable.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
// Quoted text from the file stays short and printable in a message.
std::string Quote(std::string_view text)
{
    // Counts bytes of the source text, not of the result: a control byte grows to four characters,
    // so 40 tabs give 160 characters between the quotes.
    constexpr std::size_t kMaxQuoted = 40;
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size() && i < kMaxQuoted; ++i)
    {
        // Without the cast, bytes above 0x7f would be negative where char is signed, pass the test
        // for less than 0x20 and be escaped. As it is, they are copied unchanged.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        }
        else
            quoted += static_cast<char>(c);
    }
    if (text.size() > kMaxQuoted)
        quoted += "...";
    return quoted + "\"";
}

// Board commands that change the chip's registers in ways a reader of the
// file cannot follow (or, for "script", run another file).
bool ChangesRegistersUnseen(std::string_view word)
{
    static constexpr std::string_view kCommands[] = {"r",    "reset",  "wrb",    "vol_up", "vol_down",
                                                     "mute", "unmute", "recall", "script"};
    return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
}

bool IsCommand(std::string_view word)
{
    if (IsUnlistedBoardWord(word))
        return true;
    for (std::size_t i = 0; i < kCommandDefCount; ++i)
        if (word == kCommandDefs[i].pszName)
            return true;
    return false;
}

std::string SimilarFieldName(const std::string& name)
{
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        const std::string_view field = kBitfieldDefs[i].pszName;
        // The sizes are compared first because this form of std::equal takes only the start of the
        // second range and would read past the end of a shorter name. The first match in table
        // order is returned.
        if (field.size() == name.size() && std::equal(field.begin(), field.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return std::string(field);
    }
    return {};
}
}

// The register bank itself, so that a "set" clamps and places the value
// exactly as loading the file would. Its owner keeps the word the bank
// would send to the board, which is what the board's echo stores.
class CSetupBank final : public CCommandHost
{
public:
    // The bank gets this object as its host, so what it writes arrives in WriteRegister below
    // instead of on a board.
    CSetupBank() : CCommandHost(nullptr), m_bank(this, 0) {}

    void Print(const std::string&, int) override {}
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char* bytes, int length, int) override
    {
        // High byte first: 0x12 and 0x34 give 0x1234. A write of another length leaves m_nSent as
        // it was.
        if (length == 2)
            m_nSent = bytes[0] * 256 + bytes[1];
        return 0;
    }

    CRegisterBank m_bank;
    // -1 means that nothing was sent. It cannot be mistaken for a word, since two bytes give 0 to
    // 65535.
    int m_nSent = -1;
};

CSetupReader::CSetupReader(std::string name) : m_strName(std::move(name)), m_pBank(std::make_unique<CSetupBank>())
{
}

// Defined here, where CSetupBank is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
CSetupReader::~CSetupReader() = default;

void CSetupReader::Report(int lineNumber, const std::string& message)
{
    m_astrDiagnostics.push_back(m_strName + ":" + std::to_string(lineNumber) + ": " + message);
}

void CSetupReader::ReadLine(std::string_view rawLine, int lineNumber)
{
    const std::string_view line = TrimCommandLine(rawLine);
    // Only a space ends the command word. A tab after "set" stays part of the word, and "//note"
    // is not taken for a comment, because "//" has to stand alone.
    const std::string_view command = line.substr(0, line.find(' '));
    if (line.empty() || command == "//")
        return;
    if (command == "set")
        SetField(line, lineNumber);
    else if (!IsCommand(command))
        Report(lineNumber, Quote(command) + " is not a command; line skipped");
    else if (ChangesRegistersUnseen(command))
        Report(lineNumber, Quote(command) + " changes registers on the board in ways not followed here; line skipped");
    // Not part of the chain above: a line reported there still has its echo followed when its word
    // is a board command.
    if (IsBoardCommand(command))
        FollowEcho(line, command == "wr", lineNumber);
}

void CSetupReader::FollowEcho(std::string_view line, bool isWrite, int lineNumber)
{
    // The board echoes the line as sent; the PC's line assembly drops the
    // prompt character ">" and ends a line at each carriage return. A line
    // goes out whole, carriage returns inside it too: the board then runs
    // each part as a command of its own, and the echo of any part that
    // reads as a write stores its word, whatever the command.
    bool reported = false;
    // The bound includes line.size(), so the part after a final carriage return is visited too,
    // even when empty. "wr 0a\rwr 0c" has 11 characters and gives the parts 0 to 5 and 6 to 11;
    // then begin is 12 and the loop ends.
    for (std::size_t begin = 0, end = 0; begin <= line.size(); begin = end + 1)
    {
        end = std::min(line.find('\r', begin), line.size());
        std::string echo(line.substr(begin, end - begin));
        echo.erase(std::remove(echo.begin(), echo.end(), '>'), echo.end());
        int word = 0;
        const bool stores = ScanEchoedWrite(echo, word);
        // Only the first part belongs to the "wr" typed in the file, so only that part must hold a
        // word. The loop goes on after the report, because later parts run on the board by
        // themselves.
        if (begin == 0 && isWrite && !stores)
        {
            Report(lineNumber, "\"wr\" needs a register word in hexadecimal; line skipped");
            continue;
        }
        // Two carriage returns in a row, or a part of nothing but ">", leave no text to run, so
        // they must not trigger the report below.
        if (echo.empty())
            continue;
        if (begin > 0 && !reported)
        {
            Report(lineNumber,
                   "carriage return inside the line: the board runs the text after it as a command of "
                   "its own");
            reported = true;
        }
        if (stores)
            StoreWord(word, lineNumber);
    }
}

void CSetupReader::StoreWord(int word, int lineNumber)
{
    // Bits 1 to 3 of the word name its register: 0x000b gives 5. Three bits can also give 6 or 7,
    // as 0x000d gives 6, and such words are refused.
    const int reg = (word >> 1) & 7;
    if (m_pBank->m_bank.SetRegister(reg, word, 1) != kBankOk)
        Report(lineNumber, "word " + WordText(word) + " is for register " + std::to_string(reg) +
                               ", but the registers are 0 to 5; line skipped");
}

void CSetupReader::SetField(std::string_view line, int lineNumber)
{
    const CTokenList words{std::string(line)};
    // The split is at each single space, so two spaces between words add an empty word: "set  X 1"
    // counts four and is reported.
    if (words.GetCount() != 3)
    {
        Report(lineNumber, "\"set\" needs a field name and a value (set FIELD VALUE); line skipped");
        return;
    }
    const std::string name = words.GetWord(1);
    if (!m_pBank->m_bank.FindBitfield(name))
    {
        const std::string similar = SimilarFieldName(name);
        Report(lineNumber, "unknown field " + Quote(name) +
                               (similar.empty() ? "" : " (names are case-sensitive: " + similar + ")") +
                               "; line skipped");
        return;
    }
    int value = 0;
    // Digits at the start are enough: "12abc" is taken as 12. Only a word with no number at its
    // start is reported.
    if (!words.GetWordAsInt(2, value))
    {
        Report(lineNumber,
               "value " + Quote(words.GetWord(2)) + " for " + name + " is not a decimal number; line skipped");
        return;
    }
    // Cleared before each field, or a "set" for which the bank sends nothing would store the word
    // of an earlier one again.
    m_pBank->m_nSent = -1;
    m_pBank->m_bank.SetBitfield(name, value, 0);
    // The board stores the 16 bits it was sent and echoes them back.
    const int sent = m_pBank->m_nSent;
    // The register number is taken from the word itself, as in StoreWord.
    if (sent >= 0)
        m_pBank->m_bank.SetRegister((sent >> 1) & 7, sent, 1);
}

SetupWords CSetupReader::GetWords() const
{
    SetupWords words{};
    for (int r = 0; r < kSetupRegisters; ++r)
        m_pBank->m_bank.GetRegister(r, words[static_cast<std::size_t>(r)], 1);
    return words;
}

std::vector<int> SetupFieldValues(const SetupWords& words)
{
    CSetupBank bank;
    for (int r = 0; r < kSetupRegisters; ++r)
        bank.m_bank.SetRegister(r, words[static_cast<std::size_t>(r)], 1);
    std::vector<int> values;
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        // Starts at 0 for each field, so nothing carries over from the one before. One push per
        // table entry keeps result i in step with kBitfieldDefs[i].
        int value = 0;
        bank.m_bank.GetBitfield(kBitfieldDefs[i].pszName, value, 1, 0);
        values.push_back(value);
    }
    return values;
}

SetupWords PowerUpWords()
{
    SetupWords words{};
    // Placed by register number, not by row, so the order of the table does not matter. Each
    // nNumber must lie in 0 to 5, as it is used as an index directly; a register without a row
    // stays 0.
    for (std::size_t r = 0; r < kRegisterDefCount && r < words.size(); ++r)
        words[static_cast<std::size_t>(kRegisterDefs[r].nNumber)] = kRegisterDefs[r].nDefaultWord;
    return words;
}

SSetup ReadSetup(const std::string& path)
{
    // Until the last lines of the function this holds bRead false, the power-up words and no
    // diagnostics. A failure halfway therefore returns none of the words or reports gathered so
    // far.
    SSetup setup;
    auto fail = [&](const std::string& why) {
        setup.strError = path + ": " + why;
        return setup;
    };

    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error)
        return fail(error.message());
    if (std::filesystem::is_directory(status))
        return fail("is a folder, not a setup file");
    if (!std::filesystem::is_regular_file(status))
        return fail("is not a regular file");
    CExclusiveFile file;
    if (!file.OpenForReading(path))
    {
        // The exclusive open does not say why it failed. A plain open tells the cases apart: if it
        // fails too, errno has the reason; if it succeeds, only the exclusive hold was refused.
        std::FILE* stream = std::fopen(path.c_str(), "r");
        if (!stream)
            return fail(std::strerror(errno));
        std::fclose(stream);
        return fail("is in use by another program");
    }

    CSetupReader reader(path);
    std::string line;
    for (int lineNumber = 1;; ++lineNumber)
    {
        const CExclusiveFile::ReadResult result = file.ReadLine(line);
        if (result == CExclusiveFile::ReadResult::End)
            break;
        if (result == CExclusiveFile::ReadResult::Error)
            return fail("read error at line " + std::to_string(lineNumber));
        // Tested before the length, so an overlong line with a zero byte in it fails the whole
        // file instead of being skipped.
        if (line.find('\0') != std::string::npos)
            return fail("binary data in line " + std::to_string(lineNumber) + ", not a setup file");
        if (result == CExclusiveFile::ReadResult::Truncated)
        {
            reader.Report(lineNumber,
                          "line longer than " + std::to_string(CExclusiveFile::kMaxLine) + " characters; line skipped");
            continue;
        }
        // Files written on Windows read the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a carriage return at the very end has been removed; one inside the line reaches
        // FollowEcho, which splits there.
        reader.ReadLine(line, lineNumber);
    }
    setup.bRead = true;
    setup.anWords = reader.GetWords();
    setup.astrDiagnostics = reader.GetDiagnostics();
    return setup;
}

std::string SetupFileText(const SetupWords& words)
{
    std::string text;
    // Bits above 15 are cut off, so a stored 0x1000b is written as "wr 000b". The line carries no
    // register number of its own: the word's bits 1 to 3 must already name the right one.
    for (const int word : words)
        text += "wr " + WordText(word & 0xFFFF) + "\ndelay " + std::to_string(kSetupWriteDelayMs) + "\n";
    return text;
}

std::string WordText(int word)
{
    char text[16];
    // Four is a minimum width: 0xb gives "000b" and 0x1000b gives "1000b".
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(word));
    return text;
}
