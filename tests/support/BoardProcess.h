#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <string>
#include <vector>

// The real virtual board program, started for one test and always ended
// with it. Its standard input is a pipe held here, so it also stops when
// the test process dies.
class CBoardProcess
{
public:
    explicit CBoardProcess(const std::vector<std::string>& args = {}, bool bCaptureStderr = false);

    // The first line of its standard output: the slave device. Empty when the
    // program ended or said nothing within the deadline.
    const std::string& GetSlavePath() const { return m_strSlavePath; }
    pid_t GetPid() const { return m_process.GetPid(); }

    // The next line of its standard output after the slave device (without
    // its line feed); empty when none came within the time-out.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void CloseStdin() { m_process.CloseStdin(); }
    void Signal(int nSignal) { m_process.Signal(nSignal); }
    // True once the board has ended by itself (a hang-up ends it).
    bool HasExited() { return m_process.HasExited(); }
    // Exit status once it has ended within the time-out; -1 when it has not
    // (or died from a signal).
    int WaitExit(std::chrono::milliseconds timeout) { return m_process.Wait(timeout); }
    void Stop() { m_process.Stop(); }
    // Whatever it wrote to standard error (capturing processes, after exit).
    std::string ReadStderr() { return m_process.ReadStderr(); }

private:
    CChildProcess m_process;
    std::string m_strSlavePath;
};
