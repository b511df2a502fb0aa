#include "MainFrame.h"

#include "AboutDlg.h"
#include "AppIcon.h"
#include "MenuBarCorner.h"
#include "PortCorner.h"
#include "ReferenceCorner.h"
#include "RunProgress.h"

#include "console/ControlIds.h"
#include "console/UndoKeys.h"
#include "console/WindowPlacement.h"
#include "panel/MainMenu.h"
#include "panel/SFView.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QWindow>

namespace
{
// The main window has a fixed size; only its place is kept.
const CWindowPlacement& MainPlacement()
{
    static const CWindowPlacement placement(QStringLiteral("MainWindow"), false);
    return placement;
}
}

CMainFrame::CMainFrame(IPlatformServices* pPlatform, const QString& documentTitle)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(documentTitle + QStringLiteral(" - VXB2710"));
    setWindowIcon(AppIcon());

    m_pMenu = new CMainMenu(menuBar());
    connect(m_pMenu, &CMainMenu::Command, this, &CMainFrame::OnCommand);
    // The accelerators. F3 and the copy, cut, paste and pane keys have no
    // handler in the program, so they are left to the widgets; undo of chip
    // settings, with redo beside it, is handled.
    AddAccelerator(QKeySequence(Qt::CTRL | Qt::Key_R), kCommandReset);
    AddAccelerator(QKeySequence(Qt::CTRL | Qt::Key_S), kCommandSynchronize);
    AddAccelerator(QKeySequence(Qt::Key_F2), kCommandRegisterDialogKey);
    for (const SUndoKey& key : UndoKeys())
        AddAccelerator(QKeySequence(key.key), key.nCommand);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &CMainFrame::OnFocusWindowChanged);

    m_pView = new CVX2710SFView(pPlatform, this);
    m_pView->SetMenu(m_pMenu);
    m_pView->installEventFilter(this);
    setCentralWidget(m_pView);

    m_pCorner = new CMenuBarCorner(menuBar());
    new CPortCorner(*m_pCorner, m_pView, pPlatform);
    new CReferenceCorner(*m_pCorner, m_pView, pPlatform);
    m_pView->GetProcessor().SetScriptProgress(new CRunProgress(*m_pCorner));

    // Placed before the window exists, as the tool windows are.
    MainPlacement().Restore(*this);
}

CMainFrame::~CMainFrame()
{
    // The label goes with the menu bar, the processor with the view.
    m_pView->GetProcessor().SetScriptProgress(nullptr);
}

CVX2710SFView* CMainFrame::GetView() const
{
    return m_pView;
}

CMainMenu* CMainFrame::GetMenu() const
{
    return m_pMenu;
}

CMenuBarCorner* CMainFrame::GetCorner() const
{
    return m_pCorner;
}

void CMainFrame::OnCommand(int id)
{
    switch (id)
    {
    case ::kCommandExit:
        close();
        break;
    case ::kCommandAbout:
        OnAppAbout();
        break;
    default:
        m_pView->OnCommand(id);
    }
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::OnEndRequest()
{
    for (QWidget* modal = QApplication::activeModalWidget(); modal; modal = QApplication::activeModalWidget())
    {
        if (!modal->close())
            break;
    }
    OnCommand(kCommandExit);
}

void CMainFrame::StoreSettings()
{
    MainPlacement().Remember(*this);
    m_pView->StoreSettings();
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // File > Exit, the close box and the end signals all close here.
    MainPlacement().Remember(*this);
    QMainWindow::closeEvent(pEvent);
}

void CMainFrame::showEvent(QShowEvent* pEvent)
{
    if (!m_bInitialUpdateDone)
    {
        // The view fixes its form size here; the window takes exactly that
        // plus the menu bar.
        m_bInitialUpdateDone = true;
        m_pView->OnInitialUpdate();
        setFixedSize(sizeHint());
    }
    QMainWindow::showEvent(pEvent);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pView && pEvent->type() == QEvent::Paint && !m_bPainted)
    {
        m_bPainted = true;
        QMetaObject::invokeMethod(this, &CMainFrame::FirstPaint, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::AddAccelerator(const QKeySequence& key, int id)
{
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    m_apAccelerators.push_back(shortcut);
}

void CMainFrame::OnFocusWindowChanged(QWindow* pWindow)
{
    // Qt keeps a window's shortcuts live in its tool windows. The console
    // has its own F2 and gives every other key to its entry field, so the
    // accelerators act only while the main window itself has the focus.
    const bool ownFocus = pWindow && pWindow == windowHandle();
    for (QShortcut* shortcut : m_apAccelerators)
        shortcut->setEnabled(ownFocus);
}
