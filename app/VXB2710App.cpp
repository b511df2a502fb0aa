#include "VXB2710App.h"

#include "AppIcon.h"
#include "ColourScheme.h"
#include "MainFrame.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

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
    const int status = QApplication::exec();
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

CDesktopPlatformServices& CVXB2710App::GetPlatform()
{
    return m_platform;
}
