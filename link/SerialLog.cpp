#include "SerialLog.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex g_mxLog;
std::FILE* g_pLogFile = nullptr;
}

void CSerialLog::Start(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mxLog);
    if (g_pLogFile)
        std::fclose(g_pLogFile);
    // Truncates an existing log; a read-only directory just leaves us without one.
    g_pLogFile = std::fopen(path.c_str(), "w");
}

void CSerialLog::Write(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_mxLog);
    if (!g_pLogFile)
        return;
    std::fwrite(text.data(), 1, text.size(), g_pLogFile);
    // Flushed per text so the log is complete even if the program is killed.
    std::fflush(g_pLogFile);
}

void CSerialLog::Stop()
{
    std::lock_guard<std::mutex> lock(g_mxLog);
    if (g_pLogFile)
        std::fclose(g_pLogFile);
    g_pLogFile = nullptr;
}
