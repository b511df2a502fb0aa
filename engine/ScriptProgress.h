#pragma once

#include <string>
#include <vector>

// Shows which line of a long run is running: script runs (also nested ones)
// and the paced writes of an undo or redo. Called on the UI thread while it
// is busy with the run, so an implementation must show the change without
// the event loop.
class IScriptProgress
{
public:
    // A run of `lines` lines named `name` starts; runs nest.
    virtual void RunStarted(const std::string& name, int lines) = 0;
    // The innermost run is about to run its line `line` (from 1).
    virtual void RunLine(int line) = 0;
    // The innermost run ended.
    virtual void RunEnded() = 0;

protected:
    ~IScriptProgress() = default;
};

// The runs in progress, innermost last, and the text that shows where the
// innermost one is, for example "tuned.txt: 3 of 12" or "Undo: 2 of 6" (a
// script is named by its file name without the folder). The window and the
// batch mode's terminal show the same text.
class CRunProgressState
{
public:
    void Start(const std::string& name, int lines);
    void Line(int line);
    void End();
    bool IsEmpty() const { return m_runs.empty(); }
    std::string Text() const;
    // The text at the innermost run's last line, to make room for it.
    std::string WidestText() const;

private:
    struct SRun
    {
        std::string strName;
        int nLines = 0;
        int nLine = 0;
    };
    static std::string Format(const SRun& run, int line);

    std::vector<SRun> m_runs;
};
