#include "Windowed.h"

#include "MainFrame.h"
#include "Screenshot.h"
#include "SignalBridge.h"
#include "VXB2710App.h"

#include "panel/SFView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

int RunWindowed(int argc, char** argv, const std::string& setupFile, const std::vector<std::string>& typed)
{
    QElapsedTimer started;
    started.start();
    // A display that goes away while we write to it must fail the write,
    // not kill the process on the spot: Qt's X11 platform then ends the
    // program through exit(), where the run's settings are stored.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    CSignalBridge stop;
    CVXB2710App theApp;
    if (!theApp.InitInstance())
        return 1;
    CMainFrame* frame = theApp.GetMainFrame();

    // A session that ends, a terminal that closes or kill: the same end as
    // File > Exit.
    QObject::connect(&stop, &CSignalBridge::Stop, frame, &CMainFrame::OnEndRequest);

    // Loaded like File > Load Setup, after the start-up "open", once the
    // panel is on screen rather than behind a window that has not painted.
    if (!setupFile.empty())
    {
        QObject::connect(frame, &CMainFrame::FirstPaint, frame,
                         [frame, setupFile] { frame->GetView()->LoadSetupFile(setupFile); });
    }

    // For the start-up benchmark: report the first paint of the panel and
    // close normally.
    if (std::getenv("VXB2710_EXIT_AFTER_PAINT"))
    {
        QObject::connect(frame, &CMainFrame::FirstPaint, frame, [frame, started] {
            std::printf("first paint after %lld ms\n", static_cast<long long>(started.elapsed()));
            std::fflush(stdout);
            frame->close();
        });
    }
    std::unique_ptr<CScriptedSession> session;
    if (!typed.empty())
    {
        QStringList lines;
        for (const std::string& line : typed)
            lines << QString::fromLocal8Bit(line.c_str());
        session = std::make_unique<CScriptedSession>(frame, lines, QString());
        session->Start();
    }
    const int status = theApp.Run();
    return stop.Received() ? CSignalBridge::ExitStatus(stop.Received()) : status;
}
