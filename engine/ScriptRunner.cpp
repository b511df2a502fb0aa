/*
 * Runs a script file line by line through the command host and writes each command and its reply
 * to a log. Both files stay locked for the whole run. With a progress display the script is read
 * twice, first to count its lines and then to run them; a failed command beeps and the run goes
 * on.
 */
#include "ScriptRunner.h"

#include "ExclusiveFile.h"
#include "PlatformServices.h"
#include "ScriptProgress.h"

#include "registers/CommandHost.h"

namespace
{
// The lines a run will take: those that are not empty.
int CountRunLines(CExclusiveFile& script)
{
    int count = 0;
    std::string text;
    for (;;)
    {
        const CExclusiveFile::ReadResult result = script.ReadLine(text);
        // A read error only ends the count; Rewind clears it, and the run meets it again if it
        // persists.
        if (result == CExclusiveFile::ReadResult::End || result == CExclusiveFile::ReadResult::Error)
            return count;
        // Must skip the same lines as the loop in Run, or the total would not match the line
        // numbers shown.
        if (!text.empty())
            ++count;
    }
}

// Announces the run to the progress display for as long as it lasts.
class CProgressRun
{
public:
    CProgressRun(IScriptProgress* pProgress, const std::string& name, int lines) : m_pProgress(pProgress)
    {
        if (m_pProgress)
            m_pProgress->RunStarted(name, lines);
    }
    ~CProgressRun()
    {
        if (m_pProgress)
            m_pProgress->RunEnded();
    }
    CProgressRun(const CProgressRun&) = delete;
    CProgressRun& operator=(const CProgressRun&) = delete;

    void Line(int line)
    {
        if (m_pProgress)
            m_pProgress->RunLine(line);
    }

private:
    IScriptProgress* m_pProgress;
};
}

CScriptRunner::CScriptRunner(CCommandHost& host, IPlatformServices& platform, IScriptProgress* pProgress)
    : m_host(host), m_platform(platform), m_pProgress(pProgress)
{
}

int CScriptRunner::ReadError(const std::string& scriptName)
{
    m_host.Print("Error - Unable to read \"" + scriptName + "\" as script file.  Aborting script.", 1);
    return 0;
}

int CScriptRunner::Run(std::string scriptName, std::string logName)
{
    if (scriptName.empty())
        scriptName = m_platform.OpenFileDialog();
    // With both names empty this gives ".log", but the return below comes before any file is
    // created.
    if (logName.empty())
        logName = scriptName + ".log";
    // A cancelled dialog counts as success, not as a failed command.
    if (scriptName.empty())
        return 1;

    CExclusiveFile script;
    if (!script.OpenForReading(scriptName))
    {
        m_host.Print("Error - Unable to open \"" + scriptName + "\" as script file.  Aborting script.", 1);
        return 0;
    }
    CExclusiveFile log;
    // Fails when the log is the script itself, since the script is already locked; its content is
    // kept.
    if (!log.CreateForWriting(logName))
    {
        m_host.Print("Error - Unable to open \"" + logName + "\" as log file.  Aborting script.", 1);
        return 0;
    }

    int runLines = 0;
    if (m_pProgress)
    {
        runLines = CountRunLines(script);
        if (!script.Rewind())
            return ReadError(scriptName);
    }
    // Its destructor ends the run on the display on every way out from here, the read error
    // included.
    CProgressRun progress(m_pProgress, scriptName, runLines);

    bool logWritten = true;
    int lineNumber = 0;
    int runLine = 0;
    std::string text;
    for (;;)
    {
        const CExclusiveFile::ReadResult result = script.ReadLine(text);
        if (result == CExclusiveFile::ReadResult::End)
            break;
        if (result == CExclusiveFile::ReadResult::Error)
            return ReadError(scriptName);
        ++lineNumber;
        if (text.empty())
            continue;
        progress.Line(++runLine);
        if (result == CExclusiveFile::ReadResult::Truncated)
        {
            // Running the cut-off front of a line would send a command nobody wrote.
            m_host.Print("Error - Line " + std::to_string(lineNumber) + " of \"" + scriptName + "\" is longer than " +
                             std::to_string(CExclusiveFile::kMaxLine) + " characters.  Skipped.",
                         1);
            m_platform.MessageBeep();
            continue;
        }

        // Write stands left of && so that later lines are still tried after one failure, while the
        // failure itself is kept.
        logWritten = log.Write("> " + text + "\n") && logWritten;
        m_host.Print(scriptName + "> " + text, 1);
        std::string reply;
        std::string line = text;
        if (m_host.Execute(line, reply) == 0)
            m_platform.MessageBeep();
        // A reply of exactly "Ignore" is left out of the log.
        if (reply != "Ignore")
            logWritten = log.Write(reply + "\n") && logWritten;
    }
    log.Close();
    script.Close();

    m_host.Print("Script \"" + scriptName + "\" complete.  Logged to \"" + logName + "\".", 1);
    if (!logWritten)
        m_host.Print("Error - Unable to write \"" + logName + "\" as log file.", 1);
    // Failed commands and log write errors do not change this result; 0 means that a file could
    // not be opened or the script not read.
    return 1;
}
