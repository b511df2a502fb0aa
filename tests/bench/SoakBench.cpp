// Ten minutes of the windowed program in one process on the offscreen
// platform: the real main window with its view, the console open, the
// virtual board flooding random bytes at 64 KiB/s for the first five
// minutes and text lines at the same rate for the next five, and a click on
// a panel check box every half second.
//
//   BM_Soak   resident memory and open descriptors of this process every
//             10 s; the figure is the growth after the first minute

#include "bench/SystemSupport.h"

#include "app/MainFrame.h"
#include "app/QtPlatformServices.h"
#include "app/VXB2710App.h"
#include "console/DebuggerDlg.h"
#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"
#include "panel/SFView.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
constexpr int kSeconds = 600;
constexpr int kSampleMs = 10000;
constexpr int kClickMs = 500;
// 64 KiB/s: the board paces its output as a line of ten bits per byte.
constexpr const char* kBaud = "655360";
// More than a half of the run at that rate, so neither flood runs dry.
constexpr const char* kFloodBytes = "25000000";

int OpenDescriptors()
{
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

void BM_Soak(benchmark::State& state)
{
    CBoardProcess random({"--flood", kFloodBytes, "--flood-random", "--baud", kBaud, "--seed", "1"});
    CBoardProcess text({"--flood", kFloodBytes, "--baud", kBaud, "--seed", "1"});
    if (random.GetSlavePath().empty() || text.GetSlavePath().empty())
    {
        state.SkipWithError("virtual board did not start");
        return;
    }
    setenv("VXB2710_COM1", random.GetSlavePath().c_str(), 1);
    setenv("VXB2710_COM2", text.GetSlavePath().c_str(), 1);
    QSettings(QString::fromLatin1(CQtPlatformServices::kOrganization), QStringLiteral("VXB2710"))
        .setValue("Comm/Port", 1);

    double rssStart = 0, rssMinute = 0, rssEnd = 0, rssMaxAfterMinute = 0;
    int fdStart = 0, fdMinute = 0, fdEnd = 0, fdMax = 0;
    long clicks = 0;
    for (auto _ : state)
    {
        CVXB2710App theApp;
        theApp.InitInstance();
        CMainFrame* frame = theApp.GetMainFrame();
        CVX2710SFView* view = frame->GetView();
        const bool exposed = QTest::qWaitForWindowExposed(frame);
        view->OpenConsole();
        auto* box = qobject_cast<QAbstractButton*>(view->Control(1001));
        if (!exposed || !box || view->GetProcessor().GetBoardLink()->GetPortNumber() != 1)
        {
            state.SkipWithError("main window not shown, no check box 1001 or COM1 not open");
            return;
        }

        QEventLoop loop;
        QTimer click;
        QObject::connect(&click, &QTimer::timeout, [&] {
            QTest::mouseClick(box, Qt::LeftButton);
            ++clicks;
        });
        int elapsed = 0;
        QTimer sample;
        const auto take = [&] {
            const double rss = VmRssKb() / 1024.0;
            const int fds = OpenDescriptors();
            std::printf("soak %4d s: resident %.1f MB, %d descriptors, console %d characters\n", elapsed / 1000, rss,
                        fds, view->GetDebuggerDlg()->OutputLength());
            std::fflush(stdout);
            if (elapsed == 0)
                rssStart = rss, fdStart = fds;
            if (elapsed == 60000)
                rssMinute = rss, fdMinute = fds;
            if (elapsed >= 60000)
                rssMaxAfterMinute = std::max(rssMaxAfterMinute, rss);
            fdMax = std::max(fdMax, fds);
            rssEnd = rss, fdEnd = fds;
            if (elapsed == kSeconds * 500)
                view->GetProcessor().RunCommand("open 2");
            if (elapsed >= kSeconds * 1000)
                loop.quit();
            elapsed += kSampleMs;
        };
        QObject::connect(&sample, &QTimer::timeout, take);
        take();
        click.start(kClickMs);
        sample.start(kSampleMs);
        loop.exec();
        click.stop();
        sample.stop();
    }
    state.counters["seconds"] = kSeconds;
    state.counters["clicks"] = static_cast<double>(clicks);
    state.counters["rss_start_MB"] = rssStart;
    state.counters["rss_1min_MB"] = rssMinute;
    state.counters["rss_end_MB"] = rssEnd;
    state.counters["growth_after_1min_MB"] = rssEnd - rssMinute;
    state.counters["peak_growth_after_1min_MB"] = rssMaxAfterMinute - rssMinute;
    state.counters["fd_start"] = fdStart;
    state.counters["fd_1min"] = fdMinute;
    state.counters["fd_end"] = fdEnd;
    state.counters["fd_max"] = fdMax;
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
