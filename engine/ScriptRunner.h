#pragma once

#include <string>

class CCommandHost;
class IPlatformServices;
class IScriptProgress;

// One run of a script file: every line is echoed on the console as
// "name> line", run through the host's Execute and logged with its reply.
// The script and its log are held for exclusive use during the run, so a
// script that names itself, directly or through others, fails on the inner
// run while the outer one goes on.
class CScriptRunner
{
public:
    // With a progress display, the lines are counted before the run and
    // every line is announced before it runs.
    CScriptRunner(CCommandHost& host, IPlatformServices& platform, IScriptProgress* pProgress = nullptr);

    // Names as typed (either may be empty). 1 when the run ended or the file
    // dialog was cancelled, 0 when a file could not be opened.
    int Run(std::string scriptName, std::string logName);

private:
    int ReadError(const std::string& scriptName);

    CCommandHost& m_host;
    IPlatformServices& m_platform;
    IScriptProgress* m_pProgress;
};
