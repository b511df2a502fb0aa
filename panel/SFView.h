#pragma once

#include "DiagramPainter.h"

#include "console/ShowCadence.h"
#include "engine/CommandProcessor.h"
#include "engine/ReferenceSetup.h"
#include "engine/SyncPrintQueue.h"
#include "registers/NotifyWindow.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CDebuggerDlg;
class CDifferenceMarks;
class CFieldTips;
class CMainMenu;
class CPanelForm;
class CPrintShowClock;
class CRegisterDlg;
struct SDisplayRow;
class IPlatformServices;
class QMenu;
class QPainter;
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
    // Menu commands and accelerators routed to the view: Port, Regs, File
    // setup, View, the panel's buttons and F2.
    void OnCommand(int id);
    // The menu bar whose marks the refresh keeps; may be null.
    void SetMenu(CMainMenu* pMenu);

    void OpenConsole();
    void OpenRegisterDialog();
    // File › Load Setup with the file already chosen (a setup file opened
    // from the desktop).
    void LoadSetupFile(const std::string& path);
    // Stores what the view's end stores: the places of the open console and
    // register details, and the remembered port.
    void StoreSettings();

    CCommandProcessor& GetProcessor();
    CDebuggerDlg* GetDebuggerDlg() const;
    // The clock the console's shows are timed by (the system's unless a
    // test drives its own); board lines that need not wake the GUI thread
    // wait for the shows it times.
    void SetShowClock(std::unique_ptr<CShowClock> pClock);
    CRegisterDlg* GetRegisterDlg() const;
    // The help on the controls, the Regs items and the register details.
    CFieldTips& GetFieldTips() const;
    // The panel control with this id (null when there is none).
    QWidget* Control(int id) const;
    // The popup a right-click at this screen point shows: the Regs submenu
    // of the block there, or the whole Regs menu; null without a menu bar.
    QMenu* ContextMenuAt(const QPoint& globalPos) const;

    // What the difference marks compare the registers with (power-up at
    // first); Off clears the marks. The marks follow every refresh.
    void SetReference(const SReference& reference);
    const SReference& GetReference() const;
    // The marks beside the panel's controls: one group per display row.
    CDifferenceMarks* DifferenceMarks() const;
    // The clock that times the refreshes board lines ask for (tests drive
    // their own).
    void SetRefreshClock(std::unique_ptr<CShowClock> pClock);

    // INotifyWindow
    void PostRefresh(int wparam) override;
    void SendPrint(const std::string& text, int newline) override;
    void ServicePendingPrints() override;
    void BeginPrintBurst() override;
    void EndPrintBurst(EBurstWait wait) override;

    // The form size in pixels, fixed by OnInitialUpdate.
    QSize sizeHint() const override;

signals:
    // The port's status changed (CRS232::GetStatus). Emitted at once for a
    // change made on the GUI thread, else from the event loop soon after.
    void PortStatusChanged();

protected:
    void customEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void DoDataExchange();
    void ConnectControls();

    // The refresh the bank asks for, and a console line.
    void OnRefreshRequest();
    void RunRefresh();
    // A hold of the console's shows has ended: the board lines queued
    // before it are delivered (and shown, when its window is open).
    void OnConsoleHoldEnd();
    void OnRefresh();
    void RefreshPanel();
    void ApplyDisplayRow(const SDisplayRow& row, int value);
    void BuildMarkAnchors();
    void UpdateMarks(const SetupWords& words);
    void OnPrintLine(int newline, const std::string& text);
    // The port's status listener, any thread; and its end on the GUI thread.
    void NotifyPortStatus();
    void OnPortStatus();
    // The radio mark on the open port, none while no port is open.
    void UpdatePortMark();

    // Control actions.
    void OnHScroll(QSlider* pSlider, const char* field, bool endOfScroll);
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, const QPoint& point);
    void OnSynchronize();
    void OnReset();

    // Block diagram behind the controls: laid out from the controls and the
    // switches' values now, and drawn as the refresh last laid it out.
    SDiagram LayoutNow(const BitfieldFn& bitfield) const;
    void OnDraw(QPainter& painter, const QRegion& area);
    // Popup of the Regs menu at a right-click, in global coordinates.
    void OnContextMenu(const QPoint& globalPos);
    // Port menu (port 1 to 4), Regs menu, File setup.
    void OnPortCom(int port);
    void OnRegsCommand(int id);
    void OnSaveSetup();
    void OnLoadSetup();
    // Undo and redo of chip settings.
    void OnEditUndo();
    void OnEditRedo();

    QSlider* m_sliderRVol = nullptr;
    QSlider* m_sliderTVol = nullptr;
    // The notifications reach the view only from the end of its constructor
    // to the start of its destructor; set before the processor starts up.
    std::atomic<bool> m_bWindowExists{false};
    std::atomic<bool> m_bPortStatusPosted{false};
    // Declared before the processor: its destructor closes the port, which
    // may still service pending prints.
    CSyncPrintQueue m_printQueue;
    CCommandProcessor m_processor;
    CDebuggerDlg* m_pDebuggerDlg = nullptr;
    CRegisterDlg* m_pRegisterDlg = nullptr;

    std::unique_ptr<CPanelForm> m_pForm;
    CMainMenu* m_pMenu = nullptr;
    // Owned by the view; the menus it watches, so each is watched once.
    CFieldTips* m_pTips = nullptr;
    std::vector<const CMainMenu*> m_apTipMenus;
    // At most one refresh is posted at a time; the pending one shows every
    // change flagged until it runs.
    std::atomic<bool> m_bRefreshPending{false};
    // A board line asked for the pending refresh: while lines keep coming the
    // panel is refreshed at most once per hold.
    std::atomic<bool> m_bRefreshFromBoard{false};
    // The GUI thread asked (a click, a key, a menu): the refresh runs at the
    // next pass of the event loop, held or not.
    bool m_bRefreshAsked = false;
    bool m_bInRefresh = false;
    std::unique_ptr<CShowClock> m_pRefreshClock = CShowClock::System();
    CShowCadence m_refreshCadence;
    // The pending refresh waits for the end of a hold; only the hold with
    // this number runs it.
    bool m_bRefreshHeld = false;
    unsigned m_nRefreshHold = 0;
    // A console show has run since the last refresh: so at most one board
    // refresh per show skips the hold.
    bool m_bConsoleShown = false;
    // The console's next timed call comes before the pending board refresh's
    // hold would end: that call runs it, and board lines ask for it without
    // posting a request.
    std::atomic<bool> m_bRefreshWithShow{false};
    // The clock of the console's shows (the console owns it).
    CPrintShowClock* m_pShowClock = nullptr;
    // The bank's index of each display row's field.
    std::vector<int> m_anRowFields;
    // Rows whose change may redraw the block diagram.
    std::vector<bool> m_abDiagramRows;
    SDiagram m_diagram;
    bool m_bInitialUpdateDone = false;
    // The difference marks: each display row's register and bits, and the
    // differing bits the marks show (valid while m_bMarksShown).
    SReference m_reference;
    CDifferenceMarks* m_pMarks = nullptr;
    std::vector<std::pair<int, int>> m_anRowBits;
    SetupWords m_anMarkedBits{};
    bool m_bMarksShown = false;
    // Message boxes and file dialogs of the menu commands.
    IPlatformServices* m_pPlatform;
};
