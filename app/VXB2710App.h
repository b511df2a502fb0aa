#pragma once

#include "DesktopPlatformServices.h"
#include "VXB2710Doc.h"

#include <QPointer>

class CMainFrame;

// The application object: start-up in order, the main window, and the end
// of the run. A QApplication must exist before InitInstance.
class CVXB2710App
{
public:
    static constexpr const char* kApplicationName = "VXB2710";

    CVXB2710App();
    ~CVXB2710App();
    CVXB2710App(const CVXB2710App&) = delete;
    CVXB2710App& operator=(const CVXB2710App&) = delete;

    // Names the settings store, creates the document, the main window and
    // the view (which opens the remembered port), and shows the window.
    bool InitInstance();
    // The event loop. After a "quit" the process ends here at once, without
    // closing the port or storing it; otherwise the main window has been
    // closed and destroyed, with it the view, which stored the port. A
    // display that goes away ends the process inside the loop; the settings
    // the end would store are stored then.
    int Run();

    CMainFrame* GetMainFrame() const;

private:
    CDesktopPlatformServices m_platform;
    CVXB2710Doc m_doc;
    QPointer<CMainFrame> m_pMainFrame;
};
