// The main of the whole-system benchmark programs: the Qt test
// environment, a working folder of their own for the serial log and the
// scripts, and the serial log open as in the program.

#include "link/SerialLog.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    CQtTestEnvironment environment;
    QTemporaryDir workDir;
    if (!QDir::setCurrent(workDir.path()))
        return 1;
    QApplication app(argc, argv);
    CSerialLog::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CSerialLog::Stop();
    return 0;
}
