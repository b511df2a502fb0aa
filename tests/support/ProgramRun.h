#pragma once

// A program run to its end as a child process, both outputs collected.

#include "support/ChildProcess.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SProgramRun
{
    int nStatus = -1; // exit status; 128 + signal when killed
    std::string strOut;
    std::string strErr;
};

// Runs options.args[0] until both outputs end, killing it after limit.
// While it runs, onWatch is called whenever watchFd (when not -1) is
// readable, for a test that plays the other end of a line meanwhile.
SProgramRun RunProgram(CChildProcess::SOptions options, std::chrono::milliseconds limit = std::chrono::seconds(60),
                       int watchFd = -1, const std::function<void()>& onWatch = {});

// The same for program with args in directory, with extra environment
// variables and standard input on /dev/null.
SProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& environment = {},
                       std::chrono::milliseconds limit = std::chrono::seconds(60));
