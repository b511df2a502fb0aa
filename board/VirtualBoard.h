#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The board's microcontroller firmware as the PC meets it: takes the bytes
// that arrive on the serial line and produces the bytes the board sends back
// (echo, answer lines, prompt). No I/O here, so it is testable on its own.
class CVirtualBoard
{
public:
    static constexpr int kRegisters = 6;
    static constexpr int kConfigurations = 10;
    // The firmware's line buffer; characters beyond it are echoed but dropped.
    static constexpr std::size_t kMaxLine = 255;
    static constexpr std::uint64_t kNoLimit = UINT64_MAX;

    explicit CVirtualBoard(bool bEcho = true);

    // Handles received bytes and appends what the board sends to out. Stops
    // right after the line that makes GetAnsweredLines() reach nLineLimit;
    // returns the number of bytes taken from in.
    std::size_t Receive(std::string_view in, std::string& out, std::uint64_t nLineLimit = kNoLimit);

    // Non-empty lines handled since power-up.
    std::uint64_t GetAnsweredLines() const { return m_nAnsweredLines; }
    // True while part of a command line has arrived without its carriage return.
    bool HasPartialLine() const { return !m_strLine.empty() || m_bOverflow; }
    bool IsEchoOn() const { return m_bEcho; }
    int GetRegister(int nRegister) const { return m_anRegisters.at(static_cast<std::size_t>(nRegister)); }

    static int DefaultWord(int reg);

private:
    using Words = std::vector<std::string_view>;
    using Handler = void (CVirtualBoard::*)(const Words&, std::string&);
    struct SCommand
    {
        const char* pszName;
        Handler pHandler;
    };
    static const SCommand kCommands[];

    void HandleLine(std::string& out);
    static void AddLine(std::string& out, std::string_view text);
    void ReportRegisters(std::string& out) const;
    void ReportRegister(int reg, std::string& out) const;
    void ResetChip();
    int GetRVol() const;
    void SetRVol(int value);

    void Version(const Words& words, std::string& out);
    void ResetController(const Words& words, std::string& out);
    void ResetRegisters(const Words& words, std::string& out);
    void WriteWord(const Words& words, std::string& out);
    void WriteBits(const Words& words, std::string& out);
    void Read(const Words& words, std::string& out);
    void SwitchDown(const Words& words, std::string& out);
    void SwitchUp(const Words& words, std::string& out);
    void PollSwitches(const Words& words, std::string& out);
    void OffHook(const Words& words, std::string& out);
    void OnHook(const Words& words, std::string& out);
    void ResetTone(const Words& words, std::string& out);
    void ToneOff(const Words& words, std::string& out);
    void Dtmf(const Words& words, std::string& out);
    void KeyDown(const Words& words, std::string& out);
    void KeyUp(const Words& words, std::string& out);
    void SingleTone(const Words& words, std::string& out);
    void ButtonDown(const Words& words, std::string& out);
    void ButtonUp(const Words& words, std::string& out);
    void VolumeUp(const Words& words, std::string& out);
    void VolumeDown(const Words& words, std::string& out);
    void Mute(const Words& words, std::string& out);
    void Unmute(const Words& words, std::string& out);
    void Save(const Words& words, std::string& out);
    void Recall(const Words& words, std::string& out);
    void Ring(const Words& words, std::string& out);
    void MemoryWrite(const Words& words, std::string& out);
    void JumperUc(const Words& words, std::string& out);
    void JumperExt(const Words& words, std::string& out);
    void Dial(const Words& words, std::string& out);
    void EchoOff(const Words& words, std::string& out);
    void EchoOn(const Words& words, std::string& out);
    void Acknowledge(const Words& words, std::string& out);

    bool m_bEcho;
    std::string m_strLine;
    bool m_bOverflow = false;
    std::uint64_t m_nAnsweredLines = 0;
    std::array<int, kRegisters> m_anRegisters{};
    std::array<std::optional<std::array<int, kRegisters>>, kConfigurations> m_aConfigurations{};
    // RVol before "mute"; empty while not muted.
    std::optional<int> m_nMutedRVol;
    // Bit n set: DIP switch n + 1 is down.
    unsigned m_nSwitches = 0;
    bool m_bOffHook = false;
};
