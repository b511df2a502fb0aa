#include "bench/SystemSupport.h"

#include "board/FloodSource.h"
#include "link/BoardLink.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
int OpenForChild(const std::string& path, int flags)
{
    return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

class CRecordingHost : public CCommandHost
{
public:
    CRecordingHost() : CCommandHost(nullptr) {}
    void NotifyRefresh(int) override {}
    void Print(const std::string& text, int) override { m_astrLines.push_back(text); }
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char*, int, int) override { return 0; }

    std::vector<std::string> m_astrLines;
};

long StatusKb(pid_t nPid, const char* pszField)
{
    const std::string path = nPid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(nPid) + "/status";
    std::ifstream in(path);
    std::string line;
    const std::size_t nField = std::strlen(pszField);
    while (std::getline(in, line))
        if (line.compare(0, nField, pszField) == 0 && line.size() > nField && line[nField] == ':')
            return std::strtol(line.c_str() + nField + 1, nullptr, 10);
    return 0;
}
} // namespace

CChildProcess::CChildProcess(const SOptions& options)
{
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls are allowed in a threaded parent.
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        env.emplace_back(*p);
    for (const std::string& add : options.env)
    {
        const std::string name = add.substr(0, add.find('=') + 1);
        env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                  env.end());
        env.push_back(add);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.args;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (pipe2(inPipe, O_CLOEXEC) != 0)
        return;
    int nOut = -1;
    if (options.strStdoutFile.empty())
    {
        if (pipe2(outPipe, O_CLOEXEC) != 0)
            return;
        nOut = outPipe[1];
    }
    else
        nOut = OpenForChild(options.strStdoutFile, O_WRONLY | O_CREAT | O_TRUNC);
    const int nErr =
        OpenForChild(options.strStderrFile.empty() ? "/dev/null" : options.strStderrFile, O_WRONLY | O_CREAT | O_TRUNC);
    const char* pszDir = options.strDir.empty() ? nullptr : options.strDir.c_str();

    m_nPid = fork();
    if (m_nPid == 0)
    {
        dup2(inPipe[0], 0);
        dup2(nOut, 1);
        dup2(nErr, 2);
        if (pszDir && chdir(pszDir) != 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(inPipe[0]);
    ::close(nOut);
    ::close(nErr);
    m_nStdin = inPipe[1];
    m_nStdout = outPipe[0];
    if (m_nPid < 0)
    {
        ::close(m_nStdin);
        m_nStdin = -1;
    }
}

CChildProcess::~CChildProcess()
{
    if (m_nStdin >= 0)
        ::close(m_nStdin);
    if (m_nPid > 0 && !m_bReaped)
    {
        if (Wait(std::chrono::milliseconds(0)) < 0 && !m_bReaped)
        {
            ::kill(m_nPid, SIGTERM);
            if (Wait(std::chrono::seconds(5)) < 0 && !m_bReaped)
            {
                ::kill(m_nPid, SIGKILL);
                Wait(std::chrono::seconds(5));
            }
        }
    }
    if (m_nStdout >= 0)
        ::close(m_nStdout);
}

bool CChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;)
    {
        const std::size_t nEnd = m_strBuffered.find('\n');
        if (nEnd != std::string::npos)
        {
            line = m_strBuffered.substr(0, nEnd);
            m_strBuffered.erase(0, nEnd + 1);
            return true;
        }
        if (m_nStdout < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{m_nStdout, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(m_nStdout, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_strBuffered.append(buffer, static_cast<std::size_t>(n));
    }
}

void CChildProcess::Signal(int nSignal)
{
    if (m_nPid > 0 && !m_bReaped)
        ::kill(m_nPid, nSignal);
}

int CChildProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_nPid <= 0)
        return -1;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!m_bReaped)
    {
        int status = 0;
        const pid_t n = waitpid(m_nPid, &status, WNOHANG);
        if (n == m_nPid)
        {
            m_bReaped = true;
            m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (n < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_nStatus;
}

CBoardChild::CBoardChild(const std::vector<std::string>& options)
    : m_process([&] {
          CChildProcess::SOptions o;
          o.args.push_back(VXB_BOARD_PROGRAM);
          o.args.insert(o.args.end(), options.begin(), options.end());
          return o;
      }())
{
    std::string line;
    if (m_process.ReadLine(line, std::chrono::seconds(10)))
        m_strSlavePath = line;
}

std::vector<std::string> FloodLines(std::uint64_t nBytes, std::uint64_t nSeed)
{
    CFloodSource source(false, nSeed);
    std::string stream;
    source.Generate(static_cast<std::size_t>(nBytes), stream);
    stream.resize(static_cast<std::size_t>(nBytes));

    CRecordingHost host;
    CRegisterBank bank(&host, 0);
    CBoardLink link(&host, &bank);
    for (std::size_t at = 0; at < stream.size(); at += 127)
        link.OnReceive(stream.data() + at, static_cast<int>(std::min<std::size_t>(127, stream.size() - at)));
    return std::move(host.m_astrLines);
}

std::uint64_t FloodBytesForLines(std::uint64_t nLines, std::uint64_t nSeed)
{
    const std::uint64_t nSample = 1u << 20;
    const std::size_t nSampleLines = FloodLines(nSample, nSeed).size();
    return static_cast<std::uint64_t>(std::ceil(static_cast<double>(nLines) * nSample / nSampleLines));
}

long VmRssKb(pid_t nPid)
{
    return StatusKb(nPid, "VmRSS");
}

long VmHwmKb(pid_t nPid)
{
    return StatusKb(nPid, "VmHWM");
}

double Percentile(std::vector<double>& samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
    const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
