#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A child process, always ended with its object (SIGTERM, then SIGKILL).
// Its standard input is a pipe we hold, unless bStdinNull (the virtual
// board stops when that pipe closes); standard output goes to a pipe we
// read or to a file; standard error as EStderr says.
class CChildProcess
{
public:
    enum class EStderr
    {
        Null,    // /dev/null
        Inherit, // ours
        File,    // strStderrFile
        Pipe,    // see ReadStderr
        Stdout,  // along with standard output
    };
    struct SOptions
    {
        std::vector<std::string> args; // args[0] is the program
        std::vector<std::string> env;  // "NAME=value", added to ours
        std::string strDir;            // working folder; ours when empty
        bool bRemoveDir = false;       // the child removes strDir once inside it
        bool bStdinNull = false;
        std::string strStdoutFile; // empty: a pipe, see ReadLine
        EStderr stderrTo = EStderr::Null;
        std::string strStderrFile;
    };

    explicit CChildProcess(const SOptions& options);
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool IsStarted() const { return m_nPid > 0; }
    pid_t GetPid() const { return m_nPid; }
    // Descriptors of the pipes, -1 where there is none.
    int StdoutFd() const { return m_nStdout; }
    int StderrFd() const { return m_nStderr; }

    // One line of standard output (without its line feed); false at its end
    // or when nothing came within the time-out.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    // Everything left on standard output until it ends or the limit passes.
    std::string ReadOutput(std::chrono::milliseconds limit);
    // Everything left on standard error until it ends or the limit passes.
    std::string ReadStderr(std::chrono::milliseconds limit = std::chrono::seconds(5));
    void CloseStdin();
    void Signal(int nSignal);
    // True once it has ended.
    bool HasExited();
    // Exit status, or -1 when it did not end within the time-out or died
    // from a signal.
    int Wait(std::chrono::milliseconds timeout);
    // Like Wait, but a death by signal n gives 128 + n.
    int WaitStatus(std::chrono::milliseconds timeout);
    // SIGTERM, and SIGKILL if that does not end it within five seconds.
    void Stop();

private:
    pid_t m_nPid = -1;
    int m_nStdin = -1;
    int m_nStdout = -1;
    int m_nStderr = -1;
    bool m_bReaped = false;
    int m_nRawStatus = 0;
    std::string m_strBuffered;
};
