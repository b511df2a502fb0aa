// The panel refresh on the offscreen platform: a full one (every bitfield
// flagged, with the values shown or with new ones), an empty one (nothing
// flagged; it still rewrites the register words and asks the processor for
// the open port), a full one with the repaint that follows, and a session's
// register echo with its repaint.

#include "panel/MainMenu.h"
#include "panel/SFView.h"
#include "registers/RegisterBank.h"
#include "support/FakeNotifyWindow.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"

#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>

#include "support/QtTestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
// The view inside a window of its own, as in the program, so that its
// posted events are the refreshes and the window takes the repaints; the
// refresh keeps the marks of a real menu bar.
struct SPanel
{
    SPanel()
    {
        view.SetMenu(&menu);
        window.show();
        view.OnInitialUpdate();
        QCoreApplication::processEvents();
    }
    ~SPanel() { view.SetMenu(nullptr); }
    CFakePlatform platform{NoPort()};
    QWidget window;
    CVX2710SFView view{&platform, &window};
    QMenuBar menuBar;
    CMainMenu menu{&menuBar};

    static CFakePlatform NoPort()
    {
        CFakePlatform noPort;
        noPort.m_mapSettings["Comm/Port"] = 0;
        return noPort;
    }
};

// Made in main, after the application object, and gone before it.
SPanel* g_pPanel = nullptr;

SPanel& Panel()
{
    return *g_pPanel;
}

// The event loop's own work after a refresh (repaints, layout requests) runs
// outside the timing, as it must run: events left posted would pile up in
// Qt's queue and slow every later post.
template <class TWork>
void Untimed(benchmark::State& state, TWork work)
{
    state.PauseTiming();
    work();
    state.ResumeTiming();
}

void BM_FullRefresh(benchmark::State& state)
{
    CVX2710SFView& view = Panel().view;
    for (auto _ : state)
    {
        view.GetProcessor().RefreshAll();
        QCoreApplication::sendPostedEvents(&view);
        Untimed(state, [] { QCoreApplication::processEvents(); });
    }
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMicrosecond);

// Every iteration all six words change, so every control takes a new value.
void BM_FullRefreshNewValues(benchmark::State& state)
{
    CVX2710SFView& view = Panel().view;
    CRegisterBank& bank = *view.GetProcessor().GetBank();
    const int words[2][6] = {{0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a},
                             {0x5bf0, 0xd5f2, 0xebf4, 0xfff6, 0xfff8, 0xfdfa}};
    int set = 0;
    for (auto _ : state)
    {
        set ^= 1;
        for (int r = 0; r < 6; ++r)
            bank.SetRegister(r, words[set][r], 1);
        view.GetProcessor().RefreshAll();
        QCoreApplication::sendPostedEvents(&view);
        Untimed(state, [] { QCoreApplication::processEvents(); });
    }
}
BENCHMARK(BM_FullRefreshNewValues)->Unit(benchmark::kMicrosecond);

void BM_EmptyRefresh(benchmark::State& state)
{
    CVX2710SFView& view = Panel().view;
    for (auto _ : state)
    {
        view.PostRefresh(0);
        QCoreApplication::sendPostedEvents(&view);
        Untimed(state, [] { QCoreApplication::processEvents(); });
    }
}
BENCHMARK(BM_EmptyRefresh)->Unit(benchmark::kMicrosecond);

// A full refresh with new values and the repaint it causes, as the event
// loop runs them.
void BM_FullRefreshAndPaint(benchmark::State& state)
{
    CVX2710SFView& view = Panel().view;
    CRegisterBank& bank = *view.GetProcessor().GetBank();
    int set = 0;
    for (auto _ : state)
    {
        set ^= 1;
        bank.SetRegister(0, set ? 0x5bf0 : 0xa400, 1);
        bank.SetRegister(5, set ? 0xfdfa : 0x000a, 1);
        view.GetProcessor().RefreshAll();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FullRefreshAndPaint)->Unit(benchmark::kMicrosecond);

// A session's echoes of "wr": register 0 by turns with two words that differ
// in the receive volume, each with its refresh and the repaint it causes
// (its caption, slider, word and difference mark), as the event loop runs
// them.
void BM_EchoAndPaint(benchmark::State& state)
{
    CVX2710SFView& view = Panel().view;
    CRegisterBank& bank = *view.GetProcessor().GetBank();
    int set = 0;
    for (auto _ : state)
    {
        set ^= 1;
        bank.SetRegister(0, set ? 0xa500 : 0xa400, 1);
        view.PostRefresh(0);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_EchoAndPaint)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    CQtTestEnvironment environment;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto panel = std::make_unique<SPanel>();
    g_pPanel = panel.get();
    benchmark::RunSpecifiedBenchmarks();
    g_pPanel = nullptr;
    panel.reset();
    benchmark::Shutdown();
    return 0;
}
