#pragma once

#include <string>

struct SBatchOptions
{
    std::string strScript;
    std::string strLog;
    // How long the board must stay quiet after the script before shutdown.
    int nSettleMs = 200;
    // "--port N": COMn instead of the remembered port; 0 for none.
    int nPort = 0;
};

// Batch mode: starts like the desktop program without any window, runs
// "script SCRIPT [LOG]", shows every console line on standard output and
// shuts down. Exit status 0 when the run completed, 1 when the script or log
// could not be opened.
int RunBatch(const SBatchOptions& options, int argc, char** argv);
