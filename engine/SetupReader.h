#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Setup files both ways: what the six register words are after a setup file
// has been loaded, and the text Save Setup writes.

inline constexpr int kSetupRegisters = 6;
// Register words 0 to 5, whole as stored (a word may carry bits above 15).
using SetupWords = std::array<int, kSetupRegisters>;

// The words the chip holds at power-up.
SetupWords PowerUpWords();

// The outcome of reading one setup file.
struct SSetup
{
    // False when the file could not be read at all; strError says why.
    bool bRead = false;
    std::string strError; // "FILE: message"
    // The words the file leaves, starting from power-up (power-up words when
    // the file could not be read).
    SetupWords anWords = PowerUpWords();
    // One "FILE:LINE: message" per line that could not be followed.
    std::vector<std::string> astrDiagnostics;
};

// Reads a setup file the way loading it leaves the register bank: "wr" lines
// store their word as the board's echo does (register (word >> 1) AND 7, the
// whole word), "set FIELD VALUE" sets the field with the bank's clamping, and
// everything else (comments, empty lines, "delay", other commands) changes
// nothing. Lines that cannot be followed are reported and skipped; the file
// is always read to its end.
SSetup ReadSetup(const std::string& path);

class CSetupBank;

// The same for lines given one at a time; `name` is the file name used in
// the diagnostics.
class CSetupReader
{
public:
    explicit CSetupReader(std::string name);
    ~CSetupReader();
    CSetupReader(const CSetupReader&) = delete;
    CSetupReader& operator=(const CSetupReader&) = delete;

    // One line as read from the file, without its line end.
    void ReadLine(std::string_view line, int lineNumber);
    void Report(int lineNumber, const std::string& message);

    SetupWords GetWords() const;
    const std::vector<std::string>& GetDiagnostics() const { return m_astrDiagnostics; }

private:
    void FollowEcho(std::string_view line, bool isWrite, int lineNumber);
    void StoreWord(int word, int lineNumber);
    void SetField(std::string_view line, int lineNumber);

    std::string m_strName;
    std::unique_ptr<CSetupBank> m_pBank;
    std::vector<std::string> m_astrDiagnostics;
};

// The raw value of every field in the given words, in the order of the
// register table, read as the bank reads them.
std::vector<int> SetupFieldValues(const SetupWords& words);

// A register word as setup files and messages write it: at least four
// lower-case hexadecimal digits.
std::string WordText(int word);

// The pause a setup file leaves after each register write, in milliseconds;
// other writes of several words are paced the same.
inline constexpr int kSetupWriteDelayMs = 350;

// The setup file of the given words: "wr %04x" for each register, 0 to 5,
// each followed by "delay 350".
std::string SetupFileText(const SetupWords& words);
