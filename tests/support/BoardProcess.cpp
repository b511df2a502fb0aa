/*
 * Starts the board program through CChildProcess and takes its first output line as the slave
 * path, so ReadLine calls begin at the second line.
 */
#include "support/BoardProcess.h"

namespace
{
CChildProcess::SOptions BoardOptions(const std::vector<std::string>& args, bool bCaptureStderr)
{
    CChildProcess::SOptions options;
    options.args.push_back(VXB_BOARD_PROGRAM);
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.stderrTo = bCaptureStderr ? CChildProcess::EStderr::Pipe : CChildProcess::EStderr::Inherit;
    return options;
}
} // namespace

CBoardProcess::CBoardProcess(const std::vector<std::string>& args, bool bCaptureStderr)
    : m_process(BoardOptions(args, bCaptureStderr))
{
    std::string line;
    // The child is already running here, so construction blocks until that line, the end of output
    // or 20 seconds.
    if (m_process.ReadLine(line, std::chrono::seconds(20)))
        m_strSlavePath = line;
}

std::string CBoardProcess::ReadLine(std::chrono::milliseconds timeout)
{
    std::string line;
    return m_process.ReadLine(line, timeout) ? line : std::string();
}
