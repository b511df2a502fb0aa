/*
 * Keeps a stack of runs, so ending a nested run brings the outer one's name and position back into
 * the text.
 */
#include "ScriptProgress.h"

#include <algorithm>

void CRunProgressState::Start(const std::string& name, int lines)
{
    // "scripts/tuned.txt" becomes "tuned.txt"; a name without a slash is kept whole.
    const std::string::size_type slash = name.find_last_of('/');
    m_runs.push_back({slash == std::string::npos ? name : name.substr(slash + 1), lines, 0});
}

void CRunProgressState::Line(int line)
{
    if (!m_runs.empty())
        m_runs.back().nLine = line;
}

void CRunProgressState::End()
{
    if (!m_runs.empty())
        m_runs.pop_back();
}

std::string CRunProgressState::Text() const
{
    return m_runs.empty() ? std::string() : Format(m_runs.back(), m_runs.back().nLine);
}

std::string CRunProgressState::WidestText() const
{
    return m_runs.empty() ? std::string() : Format(m_runs.back(), m_runs.back().nLines);
}

std::string CRunProgressState::Format(const SRun& run, int line)
{
    // A script that grew while it ran may go past the count taken before.
    return run.strName + ": " + std::to_string(line) + " of " + std::to_string(std::max(line, run.nLines));
}
