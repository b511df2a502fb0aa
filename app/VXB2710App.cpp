#include "VXB2710App.h"

#include "AppIcon.h"
#include "ColourScheme.h"
#include "MainFrame.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace
{
// Qt's X11 platform ends the program with exit() when the connection to the
// display breaks, past every destructor, so the main window stores then
// what its end would have stored. Armed only while the event loop runs, and
// only for the loop's own thread, which owns the windows.
const CVXB2710App* g_pRunning = nullptr;
std::thread::id g_loopThread;

void StoreSettingsAtExit()
{
    if (!g_pRunning || std::this_thread::get_id() != g_loopThread)
        return;
    const CVXB2710App* app = g_pRunning;
    g_pRunning = nullptr;
    if (CMainFrame* frame = app->GetMainFrame())
        frame->StoreSettings();
}
}

CVXB2710App::CVXB2710App() = default;

CVXB2710App::~CVXB2710App()
{
    delete m_pMainFrame.data();
}

bool CVXB2710App::InitInstance()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(CQtPlatformServices::kOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QApplication::setWindowIcon(AppIcon());
    ApplyColourScheme();

    m_doc.OnNewDocument();
    m_pMainFrame = new CMainFrame(&m_platform, m_doc.GetTitle());
    m_pMainFrame->show();
    return true;
}

int CVXB2710App::Run()
{
    // Registered once, after the settings store's own statics exist, so
    // that it runs before they go.
    static const bool registered = std::atexit(StoreSettingsAtExit) == 0;
    g_pRunning = registered ? this : nullptr;
    g_loopThread = std::this_thread::get_id();
    const int status = QApplication::exec();
    g_pRunning = nullptr;
    if (m_platform.QuitRequested())
    {
        // "quit" ends the program where it stands: no "close", the port is
        // not stored, and the system releases the port. The serial log is
        // flushed per text already.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    // The closed main window is deleted later; make sure the view's
    // destructor has run, and with it the processor's, before we return.
    delete m_pMainFrame.data();
    return status;
}

CMainFrame* CVXB2710App::GetMainFrame() const
{
    return m_pMainFrame.data();
}
