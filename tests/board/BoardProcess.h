#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The real virtual board program, started for one test and always ended
// with it. Its standard input is a pipe held by the test.
class CBoardProcess
{
public:
    explicit CBoardProcess(std::vector<std::string> args = {}, bool bCaptureStderr = false);
    ~CBoardProcess();
    CBoardProcess(const CBoardProcess&) = delete;
    CBoardProcess& operator=(const CBoardProcess&) = delete;

    // The first line of its standard output: the slave device. Empty when the
    // program ended or said nothing within the deadline.
    const std::string& GetSlavePath() const { return m_strSlavePath; }
    pid_t GetPid() const { return m_nPid; }

    // The next line of its standard output after the slave device (without
    // its line feed); empty when none came within the time-out.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void CloseStdin();
    void Signal(int nSignal);
    // Exit status once it has ended within the time-out; -1 when it has not
    // (or died from a signal).
    int WaitExit(std::chrono::milliseconds timeout);
    // Whatever it wrote to standard error (capturing processes, after exit).
    std::string ReadStderr();

private:
    pid_t m_nPid = -1;
    int m_nStdin = -1;
    int m_nStdout = -1;
    int m_nStderr = -1;
    int m_nPidFd = -1;
    int m_nStatus = -1;
    bool m_bExited = false;
    std::string m_strSlavePath;
};

// The PC's end of the line: the slave side opened raw, as the serial layer
// does.
class CTestPort
{
public:
    explicit CTestPort(const std::string& strPath);
    ~CTestPort();
    CTestPort(const CTestPort&) = delete;
    CTestPort& operator=(const CTestPort&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    int GetFd() const { return m_nFd; }
    void Close();
    // Drops what has arrived and not been read, as the serial layer does
    // after opening.
    void Flush();
    bool Send(const std::string& str);
    // Reads until done(received) holds, the line hangs up or the deadline
    // passes; returns everything received in this call.
    std::string ReadUntil(const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads through the n-th prompt ('>' at the end of what has arrived).
    std::string ReadAnswer(int nPrompts = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Sends line and a carriage return and reads the answer.
    std::string Command(const std::string& line);
    std::string ReadBytes(std::size_t nBytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True once the other side has hung up.
    bool IsHungUp() const { return m_bHungUp; }

private:
    int m_nFd = -1;
    bool m_bHungUp = false;
};

// The lines of an answer, split at "\r\n", without the prompt.
std::vector<std::string> AnswerLines(const std::string& strAnswer);
