#pragma once

#include "engine/ScriptProgress.h"

#include <cstddef>
#include <string>

// A run's progress on a terminal (batch mode's standard error): one line,
// written over with a carriage return at every line of the run and blanked
// when the run ends.
class CTerminalProgress : public IScriptProgress
{
public:
    explicit CTerminalProgress(int fd);

    void RunStarted(const std::string& name, int lines) override;
    void RunLine(int line) override;
    void RunEnded() override;

    // Around output to the same terminal: the line is blanked before it and
    // shown again after it, so that no output lands on the progress.
    void Clear();
    void Show();

private:
    void Write(const std::string& text);

    int m_fd;
    CRunProgressState m_state;
    // How many characters the line holds now.
    std::size_t m_nShown = 0;
};
