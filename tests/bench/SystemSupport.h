#pragma once

// Helpers of the whole-system benchmarks: child processes (the virtual board,
// the program), their memory, the lines a board flood must produce, and
// simple statistics of timed samples.

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A child process, always ended with its object. Its standard input is a
// pipe we hold (the virtual board stops when it closes); standard output
// goes to a pipe we read or to a file; standard error to /dev/null unless
// given a file.
class CChildProcess
{
public:
    struct SOptions
    {
        std::vector<std::string> args; // args[0] is the program
        std::vector<std::string> env;  // "NAME=value", added to ours
        std::string strDir;            // working folder; ours when empty
        std::string strStdoutFile;     // empty: a pipe, see ReadLine
        std::string strStderrFile;     // empty: /dev/null
    };

    explicit CChildProcess(const SOptions& options);
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool IsStarted() const { return m_nPid > 0; }
    pid_t GetPid() const { return m_nPid; }
    // One line of standard output (without its line feed); false at its end
    // or when nothing came within the time-out.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    void Signal(int nSignal);
    // Exit status, or -1 when it did not end within the time-out or died
    // from a signal.
    int Wait(std::chrono::milliseconds timeout);

private:
    pid_t m_nPid = -1;
    int m_nStdin = -1;
    int m_nStdout = -1;
    bool m_bReaped = false;
    int m_nStatus = -1;
    std::string m_strBuffered;
};

// The virtual board program with the given options; GetSlavePath is the
// device to open as the board's serial port (empty when it failed to start).
class CBoardChild
{
public:
    explicit CBoardChild(const std::vector<std::string>& options);
    const std::string& GetSlavePath() const { return m_strSlavePath; }
    pid_t GetPid() const { return m_process.GetPid(); }

private:
    CChildProcess m_process;
    std::string m_strSlavePath;
};

// The board lines (as the line assembly hands them to the line handling,
// without "-> ") that "--flood nBytes --seed nSeed" produces: the board's
// text chatter replayed through the real line assembly.
std::vector<std::string> FloodLines(std::uint64_t nBytes, std::uint64_t nSeed);
// The flood size in bytes that yields at least nLines lines.
std::uint64_t FloodBytesForLines(std::uint64_t nLines, std::uint64_t nSeed);

// Resident and peak resident memory in kB from /proc/<pid>/status (0 when
// unreadable); pid 0 is this process.
long VmRssKb(pid_t nPid = 0);
long VmHwmKb(pid_t nPid = 0);

// Percentile p (0 to 100) of the samples, nearest rank; sorts them.
double Percentile(std::vector<double>& samples, double p);


using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d);
