#pragma once

#include "console/ControlIds.h"

#include <QMainWindow>

#include <vector>

class CMainMenu;
class CMenuBarCorner;
class CVX2710SFView;
class IPlatformServices;
class QShortcut;
class QWindow;

// The main window: the menu bar and its accelerators around the signal-flow
// view, sized to the view's form. No tool bar, no status bar.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kCommandAbout = ::kCommandAbout;
    static constexpr int kCommandExit = ::kCommandExit;

    // Builds the menu bar and the accelerators, then the view, which opens
    // the remembered port. The caption is "<document title> - VXB2710".
    CMainFrame(IPlatformServices* pPlatform, const QString& documentTitle);
    ~CMainFrame() override;

    CVX2710SFView* GetView() const;
    CMainMenu* GetMenu() const;
    // The menu bar's right corner, where our own additions live.
    CMenuBarCorner* GetCorner() const;

    // A command of the menu bar or an accelerator: Exit and About here,
    // everything else to the view.
    void OnCommand(int id);
    void OnAppAbout();
    // The end asked for from outside (a signal): File > Exit, after
    // dismissing any modal box, which would otherwise hold the end until
    // someone answers it.
    void OnEndRequest();
    // Stores what closing the window stores (its place, the places of the
    // open tool windows, the remembered port), for an end that skips it.
    void StoreSettings();

signals:
    // Once, queued after the view's first paint.
    void FirstPaint();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void AddAccelerator(const QKeySequence& key, int id);
    void OnFocusWindowChanged(QWindow* pWindow);

    std::vector<QShortcut*> m_apAccelerators;
    CMainMenu* m_pMenu;
    CVX2710SFView* m_pView;
    CMenuBarCorner* m_pCorner;
    bool m_bInitialUpdateDone = false;
    bool m_bPainted = false;
};
