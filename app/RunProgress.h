#pragma once

#include "engine/ScriptProgress.h"

#include <QLabel>

class CMenuBarCorner;

// Which line of how many a script run (or a paced undo) has reached, shown
// in the menu bar's corner while it runs. The UI thread is busy with the run,
// so every change is painted at once, without the event loop: no board line
// and no input event is delivered before the run ends.
class CRunProgress : public QLabel, public IScriptProgress
{
    Q_OBJECT
public:
    explicit CRunProgress(CMenuBarCorner& corner);

    void RunStarted(const std::string& name, int lines) override;
    void RunLine(int line) override;
    void RunEnded() override;

private:
    void ShowText();

    CMenuBarCorner& m_corner;
    CRunProgressState m_state;
};
