#pragma once

#include "QtPlatformServices.h"

// The platform services of the desktop program: the interactive ones as
// real dialogs, parented to the active window.
class CDesktopPlatformServices : public CQtPlatformServices
{
public:
    void MessageBeep() override;
    void PauseBox(const std::string& text) override;
    std::string OpenFileDialog() override;
    std::string SaveFileDialog() override;
    void MessageBox(const std::string& text) override;
};
