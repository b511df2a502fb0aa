#pragma once

#include "engine/CommandProcessor.h"
#include "registers/NotifyWindow.h"

#include <QWidget>

class CDebuggerDlg;
class CMainMenu;
class CRegisterDlg;
class IPlatformServices;
class QSlider;

// The signal-flow view: the panel form with a control for every bitfield,
// the block diagram behind it, and the owner of the command processor, the
// console and the register-details dialog.
class CVX2710SFView : public QWidget, public INotifyWindow
{
    Q_OBJECT
public:
    explicit CVX2710SFView(IPlatformServices* pPlatform, QWidget* pParent = nullptr);
    ~CVX2710SFView() override;

    // Binds the sliders, sizes the form and asks for a full refresh; run once
    // when the view is first shown.
    void OnInitialUpdate();
    // Menu commands and accelerators routed to the view (Port, Regs, File
    // setup, View, 1130, 1134, 32933).
    void OnCommand(int id);
    // The menu bar whose marks the refresh keeps; may be null.
    void SetMenu(CMainMenu* pMenu);

    void OpenConsole();
    void OpenRegisterDialog();

    CCommandProcessor& GetProcessor();
    CDebuggerDlg* GetDebuggerDlg() const;
    CRegisterDlg* GetRegisterDlg() const;
    // The panel control with this id (null when there is none).
    QWidget* Control(int id) const;

    // INotifyWindow
    void PostRefresh(int wparam) override;
    void SendPrint(const std::string& text, int newline) override;
    void ServicePendingPrints() override;
};
