#include "BatchMode.h"

#include "BatchConsole.h"
#include "PortOptions.h"
#include "SignalBridge.h"
#include "TerminalProgress.h"

#include "engine/CommandProcessor.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <memory>
#include <unistd.h>

int RunBatch(const SBatchOptions& options, int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A signal ends the run as the end of the script does, once the script
    // has returned: no settling, the same close and store.
    CSignalBridge stop;
    QObject::connect(&stop, &CSignalBridge::Stop, &app, &QCoreApplication::quit);
    CBatchPlatformServices platform(options.nPort);
    CBatchConsole console;
    auto processor = std::make_unique<CCommandProcessor>(&console, &platform);
    console.Attach(processor.get());
    WarnIfStartPortClosed(*processor);
    // Progress only for a person watching: a file or pipe gets nothing extra.
    CTerminalProgress progress(STDERR_FILENO);
    if (::isatty(STDERR_FILENO))
    {
        processor->SetScriptProgress(&progress);
        if (::isatty(STDOUT_FILENO))
            console.SetProgress(&progress);
    }

    std::string line = "script " + options.strScript;
    if (!options.strLog.empty())
        line += " " + options.strLog;
    std::string reply;
    const int status = processor->Execute(line, reply) ? 0 : 1;

    if (platform.QuitRequested())
    {
        // "quit" ends at once, like the desktop program's event loop: no
        // close, the port number is not stored.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }

    if (!stop.Received())
        console.Settle(options.nSettleMs);
    console.Detach();
    processor.reset();
    console.Shutdown();
    return stop.Received() ? CSignalBridge::ExitStatus(stop.Received()) : status;
}
