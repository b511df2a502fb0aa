#include "ScriptRunner.h"

#include "PlatformServices.h"

#include "link/ExclusiveFile.h"
#include "registers/CommandHost.h"

CScriptRunner::CScriptRunner(CCommandHost& host, IPlatformServices& platform) : m_host(host), m_platform(platform)
{
}

int CScriptRunner::Run(std::string scriptName, std::string logName)
{
    if (scriptName.empty())
        scriptName = m_platform.OpenFileDialog();
    if (logName.empty())
        logName = scriptName + ".log";
    if (scriptName.empty())
        return 1;

    CExclusiveFile script;
    if (!script.OpenForReading(scriptName))
    {
        m_host.Print("Error - Unable to open \"" + scriptName + "\" as script file.  Aborting script.", 1);
        return 0;
    }
    CExclusiveFile log;
    if (!log.CreateForWriting(logName))
    {
        m_host.Print("Error - Unable to open \"" + logName + "\" as log file.  Aborting script.", 1);
        return 0;
    }

    bool logWritten = true;
    int lineNumber = 0;
    std::string text;
    for (;;)
    {
        const CExclusiveFile::ReadResult result = script.ReadLine(text);
        if (result == CExclusiveFile::ReadResult::End)
            break;
        if (result == CExclusiveFile::ReadResult::Error)
        {
            m_host.Print("Error - Unable to read \"" + scriptName + "\" as script file.  Aborting script.", 1);
            return 0;
        }
        ++lineNumber;
        if (text.empty())
            continue;
        if (result == CExclusiveFile::ReadResult::Truncated)
        {
            // Running the cut-off front of a line would send a command nobody wrote.
            m_host.Print("Error - Line " + std::to_string(lineNumber) + " of \"" + scriptName + "\" is longer than " +
                             std::to_string(CExclusiveFile::kMaxLine) + " characters.  Skipped.",
                         1);
            m_platform.MessageBeep();
            continue;
        }

        logWritten = log.Write("> " + text + "\n") && logWritten;
        m_host.Print(scriptName + "> " + text, 1);
        std::string reply;
        std::string line = text;
        if (m_host.Execute(line, reply) == 0)
            m_platform.MessageBeep();
        if (reply != "Ignore")
            logWritten = log.Write(reply + "\n") && logWritten;
    }
    log.Close();
    script.Close();

    m_host.Print("Script \"" + scriptName + "\" complete.  Logged to \"" + logName + "\".", 1);
    if (!logWritten)
        m_host.Print("Error - Unable to write \"" + logName + "\" as log file.", 1);
    return 1;
}
