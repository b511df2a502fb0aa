#include "Windowed.h"

#include "MainFrame.h"
#include "Screenshot.h"
#include "VXB2710App.h"

#include "panel/SFView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

int RunWindowed(int argc, char** argv, const std::string& setupFile)
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    CVXB2710App theApp;
    if (!theApp.InitInstance())
        return 1;
    CMainFrame* pFrame = theApp.GetMainFrame();

    // Loaded like File > Load Setup, after the start-up "open", once the
    // panel is on screen rather than behind a window that has not painted.
    if (!setupFile.empty())
    {
        QObject::connect(pFrame, &CMainFrame::FirstPaint, pFrame,
                         [pFrame, setupFile] { pFrame->GetView()->LoadSetupFile(setupFile); });
    }

    // For the start-up benchmark: report the first paint of the panel and
    // close normally.
    if (std::getenv("VXB2710_EXIT_AFTER_PAINT"))
    {
        QObject::connect(pFrame, &CMainFrame::FirstPaint, pFrame, [pFrame, started] {
            std::printf("first paint after %lld ms\n", static_cast<long long>(started.elapsed()));
            std::fflush(stdout);
            pFrame->close();
        });
    }
    // For tests and demonstrations: lines typed into the console one after
    // the other, separated by line feeds.
    std::unique_ptr<CScriptedSession> pSession;
    if (const char* input = std::getenv("VXB2710_CONSOLE_INPUT"))
    {
        pSession = std::make_unique<CScriptedSession>(pFrame, QString::fromLocal8Bit(input).split(QLatin1Char('\n')),
                                                      QString());
        pSession->Start();
    }
    return theApp.Run();
}
