#include "TerminalProgress.h"

#include "engine/ExclusiveFile.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

CTerminalProgress::CTerminalProgress(int fd) : m_fd(fd)
{
}

void CTerminalProgress::RunStarted(const std::string& name, int lines)
{
    m_state.Start(name, lines);
}

void CTerminalProgress::RunLine(int line)
{
    m_state.Line(line);
    Show();
}

void CTerminalProgress::RunEnded()
{
    m_state.End();
    if (m_state.IsEmpty())
        Clear();
    else
        Show();
}

void CTerminalProgress::Clear()
{
    if (m_nShown == 0)
        return;
    Write("\r" + std::string(m_nShown, ' ') + "\r");
    m_nShown = 0;
}

void CTerminalProgress::Show()
{
    if (m_state.IsEmpty())
        return;
    std::string text = m_state.Text();
    // A line longer than the terminal wraps, and the carriage return would
    // then go back only to the start of its last row.
    winsize size{};
    if (::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col)
        text.resize(size.ws_col - 1u);
    std::string line = "\r" + text;
    if (text.size() < m_nShown)
        line += std::string(m_nShown - text.size(), ' ');
    Write(line);
    m_nShown = std::max(m_nShown, text.size());
}

void CTerminalProgress::Write(const std::string& text)
{
    // Nothing to be done about a terminal that went away: batch mode's real
    // output is on standard output.
    WriteWhole(m_fd, text);
}
