// The console's cost per printed line at two fillings of its pane, and the
// program's start-up to the first painted panel.

#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"

#include "console/DebuggerDlg.h"
#include "console/ShowCadence.h"
#include "panel/SFView.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "support/QtTestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace
{
const std::string kLine = "-> board line with a typical length of about fifty";
constexpr int kLinesPerBurst = 32;

class CConsoleBench
{
public:
    CConsoleBench() : m_env("VXB2710_COM1", "/nonexistent/vxb-bench"), m_view(&m_platform)
    {
        m_view.OnInitialUpdate();
        m_view.show();
        m_pConsole = m_view.GetDebuggerDlg();
    }

    // A fresh window holding about this many characters.
    void Refill(int characters)
    {
        if (m_pConsole->HasWindow())
            delete m_pConsole->Window();
        m_pConsole->Open();
        while (m_pConsole->OutputLength() < characters)
            m_pConsole->PrintText(1, kLine);
    }

    CDebuggerDlg* Console() const { return m_pConsole; }

private:
    CScopedEnv m_env;
    CFakePlatform m_platform;
    CVX2710SFView m_view;
    CDebuggerDlg* m_pConsole = nullptr;
};

void BM_ConsolePrintLine(benchmark::State& state)
{
    const int filling = static_cast<int>(state.range(0));
    CConsoleBench bench;
    bench.Refill(filling);
    QCoreApplication::processEvents();
    // Below the bound the pane grows with every line: go back to the
    // filling now and then, outside the timing.
    const int refillAt = filling + 4000;
    int printed = 0;
    for (auto _ : state)
    {
        bench.Console()->PrintText(1, kLine);
        // The event loop gets back now and then, as between bursts from the
        // board: the pane scrolls and paints, and that is part of the cost.
        if (++printed % kLinesPerBurst == 0)
            QCoreApplication::processEvents();
        if (filling < CDebuggerDlg::kMaxOutput && bench.Console()->OutputLength() > refillAt)
        {
            state.PauseTiming();
            bench.Refill(filling);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["pane_chars"] = bench.Console()->OutputLength();
}
BENCHMARK(BM_ConsolePrintLine)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMicrosecond);

// Every hold has ended by the time the next print asks: each pass of the
// event loop shows what was printed before it.
class CAlwaysDueClock : public CShowClock
{
public:
    qint64 NowMs() const override { return m_nNowMs += CShowCadence::kLongestHoldMs; }
    void CallAfter(int, QObject* pContext, std::function<void()> due) override
    {
        QMetaObject::invokeMethod(pContext, std::move(due), Qt::QueuedConnection);
    }

private:
    mutable qint64 m_nNowMs = 0;
};

// Board lines into a pane at its bound, so many per show: about 160 per
// hold at 64 KiB/s, one to five at the board's own rate.
void BM_ConsoleBoardLines(benchmark::State& state)
{
    const int perShow = static_cast<int>(state.range(0));
    CConsoleBench bench;
    bench.Refill(CDebuggerDlg::kMaxOutput);
    bench.Console()->SetShowClock(std::make_unique<CAlwaysDueClock>());
    QCoreApplication::processEvents();
    int printed = 0;
    for (auto _ : state)
    {
        bench.Console()->PrintText(1, kLine, CDebuggerDlg::ETrim::AtShow);
        if (++printed % perShow == 0)
            QCoreApplication::processEvents();
    }
    state.counters["pane_chars"] = bench.Console()->OutputLength();
}
BENCHMARK(BM_ConsoleBoardLines)->Arg(160)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_StartupToFirstPaint(benchmark::State& state)
{
    QTemporaryDir home;
    CPseudoTerminal com1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VXB2710_COM1", QString::fromStdString(com1.SlavePath()));
    env.insert("VXB2710_EXIT_AFTER_PAINT", "1");
    double inside = 0;
    for (auto _ : state)
    {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        QElapsedTimer timer;
        timer.start();
        program.start(VXB_PROGRAM, QStringList());
        QByteArray line;
        while (!line.contains('\n') && program.waitForReadyRead(10000))
            line += program.readAllStandardOutput();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!program.waitForFinished(10000) || !line.startsWith("first paint after "))
        {
            state.SkipWithError("the program did not report its first paint");
            break;
        }
        state.SetIterationTime(seconds);
        inside += line.mid(18).split(' ').value(0).toDouble();
    }
    state.counters["ms_inside_program"] = benchmark::Counter(inside, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    CQtTestEnvironment environment;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
