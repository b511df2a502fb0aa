#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Command-line options of the virtual board.
struct SBoardOptions
{
    std::string strLink;
    // Every byte received from the PC is appended to this file.
    std::string strRecord;
    // Line speed in bits per second; 0 sends as fast as the reader takes it.
    std::uint32_t nBaud = 0;
    // With nBaud: each line goes out in one write once its last byte is due,
    // instead of a byte or two at a time as a UART sends.
    bool bWriteLines = false;
    std::uint64_t nFloodBytes = 0;
    bool bFloodRandom = false;
    bool bFloodSession = false;
    // Fraction of the sent bytes that arrive corrupted.
    double dNoise = 0.0;
    bool bDropCr = false;
    // Answered lines after which the cable is pulled; 0 never.
    std::uint64_t nHangupAfter = 0;
    bool bEcho = true;
    // Tell on standard output when a program opens the port and lets go of it.
    bool bReportOpens = false;
    // Each answer of two or more lines goes out in two writes this many
    // milliseconds apart (split between lines); 0 sends it whole.
    std::uint64_t nSplitMs = 0;
    std::uint64_t nSeed = 1;
};

enum class EParseResult
{
    Run,
    Help,
    Version,
    Error,
};

// Reads the arguments after the program name; on Error, strError says why.
EParseResult ParseBoardOptions(const std::vector<std::string>& args, SBoardOptions& options, std::string& strError);

std::string BoardHelpText(const std::string& strProgram);
