#pragma once

#include <string>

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
