// The whole system in one process against a real line: the signal-flow view
// with its processor, board link and console on the offscreen platform, the
// virtual board program (or a pseudo-terminal we read ourselves) as COM1/COM2.
//
//   BM_ConsoleFlood      board chatter of about N lines into the console pane
//                        (shown:0 with the console window hidden, so that
//                        nothing is painted); lines/s ends at the pane's
//                        first show after the last line, so it steps with
//                        the console's holds, lines/cpu_s does not
//   BM_ClickToWire       a click on "Enable (AECD)" until "wr ..." is read from
//                        the line after the release returns (median_us,
//                        p99_us), and until a reader of its own sees it on
//                        the line while the release may still run (wire_*)
//   BM_Synchronize       a click on "Synchronize" until all six register
//                        words read back from the board are on the panel

#include "bench/SystemSupport.h"
#include "support/PseudoTerminal.h"

#include "app/DesktopPlatformServices.h"
#include "console/DebuggerDlg.h"
#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"
#include "panel/SFView.h"
#include "registers/RegisterBank.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr std::uint64_t kSeed = 1;

// The port a view opens at start-up: the remembered one.
void RememberPort(CDesktopPlatformServices& platform, int port)
{
    platform.WriteProfileInt("Comm", "Port", port);
}

void SetDevice(int port, const std::string& path)
{
    setenv(("VXB2710_COM" + std::to_string(port)).c_str(), path.c_str(), 1);
}

// Runs the event loop until done() holds or the time-out passes; done() is
// checked after every pass of the loop.
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(0);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    limit.start(timeoutMs);
    loop.exec();
    return done();
}

// Board lines counted as they enter the console pane: every "-> " line an
// insertion brings (one or many) must be the next expected line of the
// flood, in order; the first that is not ends the watch at once. With
// bShown the watch is done once the pane has also painted after the last
// line came in: what the user waits for.
class CPaneWatch : public QObject
{
public:
    CPaneWatch(QPlainTextEdit* pPane, const std::vector<QString>& expected, QEventLoop& loop, bool bShown)
        : m_pDocument(pPane->document()), m_loop(loop), m_expected(expected), m_bPainted(!bShown)
    {
        QObject::connect(m_pDocument, &QTextDocument::contentsChange, m_pDocument,
                         [this](int position, int, int added) { OnChange(position, added); });
        if (bShown)
            pPane->viewport()->installEventFilter(this);
    }

    std::size_t Seen() const { return m_nSeen; }
    // Empty while every line came as expected.
    const std::string& Mismatch() const { return m_strMismatch; }
    bool AllSeen() const { return m_nSeen == m_expected.size(); }
    bool Done() const { return AllSeen() && m_bPainted; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // The paint runs after this filter; the loop ends once it is through.
        if (pEvent->type() == QEvent::Paint && AllSeen() && !m_bPainted)
        {
            m_bPainted = true;
            m_loop.quit();
        }
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    void OnChange(int position, int added)
    {
        if (!m_strMismatch.empty())
            return;
        for (QTextBlock block = m_pDocument->findBlock(position);
             added > 0 && !AllSeen() && block.isValid() && block.position() < position + added; block = block.next())
        {
            const QString text = block.text();
            if (!text.startsWith(QLatin1String("-> ")))
                continue;
            if (text != m_expected[m_nSeen])
            {
                m_strMismatch = "line " + std::to_string(m_nSeen + 1) + " of " + std::to_string(m_expected.size()) +
                                " was \"" + text.toStdString() + "\", expected \"" + m_expected[m_nSeen].toStdString() +
                                "\"";
                m_loop.quit();
                return;
            }
            if (++m_nSeen == m_expected.size() && m_bPainted)
                m_loop.quit();
        }
    }

    QTextDocument* m_pDocument;
    QEventLoop& m_loop;
    const std::vector<QString>& m_expected;
    std::size_t m_nSeen = 0;
    std::string m_strMismatch;
    bool m_bPainted;
};

// Board chatter into the console pane: the board floods once the port is
// opened ("open 2" with the console already open), and the time runs until
// the last line is in the pane and, with the window shown, painted.
void BM_ConsoleFlood(benchmark::State& state)
{
    const std::uint64_t bytes = FloodBytesForLines(static_cast<std::uint64_t>(state.range(0)), kSeed);
    std::vector<QString> expected;
    long longest = 0;
    for (const std::string& line : FloodLines(bytes, kSeed))
    {
        expected.push_back(QString::fromStdString(line));
        longest = std::max(longest, static_cast<long>(line.size()));
    }
    const long rssBefore = VmRssKb();
    long lines = 0;
    long maxPane = 0;
    long paneEnd = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state)
    {
        CBoardProcess board({"--flood", std::to_string(bytes), "--seed", std::to_string(kSeed)});
        if (board.GetSlavePath().empty())
        {
            state.SkipWithError("virtual board did not start");
            return;
        }
        CDesktopPlatformServices platform;
        RememberPort(platform, 3);
        SetDevice(3, "/nonexistent/vxb2710-bench");
        SetDevice(2, board.GetSlavePath());
        CVX2710SFView view(&platform);
        view.show();
        view.OnInitialUpdate();
        view.OpenConsole();
        QCoreApplication::processEvents();
        CDebuggerDlg* console = view.GetDebuggerDlg();
        // For the analysis: with the window hidden the pane takes every line
        // but paints none, which shows what the painting costs.
        if (state.range(1) == 0)
            console->Window()->hide();

        QEventLoop loop;
        CPaneWatch watch(console->OutputEdit(), expected, loop, state.range(1) != 0);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Samples the pane size while the flood runs.
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, &loop,
                         [&] { maxPane = std::max<long>(maxPane, console->OutputLength()); });

        // The CPU of this process (the console's and the receive thread's
        // work; the board runs in a process of its own) leaves out the wait
        // for the show, which the time to the last line takes in.
        const std::clock_t cpuStart = std::clock();
        const Clock::time_point start = Clock::now();
        view.GetProcessor().RunCommand("open 2");
        limit.start(120000);
        sample.start(10);
        if (!watch.Done() && watch.Mismatch().empty())
            loop.exec();
        const Clock::time_point end = Clock::now();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        maxPane = std::max<long>(maxPane, console->OutputLength());
        state.SetIterationTime(Seconds(end - start));
        seconds += Seconds(end - start);
        lines += static_cast<long>(watch.Seen());
        if (!watch.Mismatch().empty())
        {
            state.SkipWithError(("lines lost, out of order or changed: " + watch.Mismatch()).c_str());
            return;
        }
        if (!watch.AllSeen())
        {
            state.SkipWithError(("lines lost: " + std::to_string(watch.Seen()) + " of " +
                                 std::to_string(expected.size()) + " reached the pane")
                                    .c_str());
            return;
        }
        if (!watch.Done())
        {
            state.SkipWithError("the pane did not paint after its last line");
            return;
        }
        // The pane's own text, each line break counted as "\r\n".
        const QTextDocument* document = console->OutputEdit()->document();
        const long paneChars = document->characterCount() - 1 + document->blockCount() - 1;
        paneEnd = std::max(paneEnd, paneChars);
        // One line goes per print past the bound, so the size wanders a
        // little above it with the lengths of the lines coming and going.
        if (paneChars > CDebuggerDlg::kHardLimit + longest + 2)
        {
            state.SkipWithError(("pane not bounded: " + std::to_string(paneChars) + " characters, " +
                                 std::to_string(console->OutputLength()) + " counted")
                                    .c_str());
            return;
        }
    }
    state.counters["lines"] = static_cast<double>(expected.size());
    state.counters["lines/s"] = static_cast<double>(lines) / seconds;
    state.counters["lines/cpu_s"] = static_cast<double>(lines) / cpuSeconds;
    state.counters["pane_max_chars"] = static_cast<double>(maxPane);
    state.counters["pane_end_chars"] = static_cast<double>(paneEnd);
    state.counters["rss_before_MB"] = rssBefore / 1024.0;
    state.counters["rss_after_MB"] = VmRssKb() / 1024.0;
}
BENCHMARK(BM_ConsoleFlood)
    ->ArgNames({"lines", "shown"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Reads a pseudo-terminal's master in a thread of its own and notes when
// each line's end was read: the moment a line is on the wire, whatever the
// thread that wrote it does next.
class CLineWatch
{
public:
    explicit CLineWatch(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~CLineWatch()
    {
        m_bStop = true;
        m_thread.join();
    }
    CLineWatch(const CLineWatch&) = delete;
    CLineWatch& operator=(const CLineWatch&) = delete;

    struct SLine
    {
        std::string strText;
        Clock::time_point at;
    };
    // The next line read, or nothing within the limit.
    std::optional<SLine> Next(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cvLine.wait_for(lock, limit, [this] { return m_next < m_lines.size(); }))
            return std::nullopt;
        return m_lines[m_next++];
    }

private:
    void Run()
    {
        std::string partial;
        while (!m_bStop)
        {
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            const Clock::time_point at = Clock::now();
            if (n <= 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            for (ssize_t i = 0; i < n; ++i)
            {
                if (buffer[i] != '\r')
                {
                    partial += buffer[i];
                    continue;
                }
                m_lines.push_back({partial, at});
                partial.clear();
            }
            m_cvLine.notify_one();
        }
    }

    const int m_fd;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::condition_variable m_cvLine;
    std::vector<SLine> m_lines;
    std::size_t m_next = 0;
    std::thread m_thread;
};

void BM_ClickToWire(benchmark::State& state)
{
    constexpr int kClicks = 2000;
    // What the program writes to COM1 is read from the master; nothing is answered.
    CPseudoTerminal line(CPseudoTerminal::ESlave::Free);
    if (line.SlavePath().empty())
    {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    CDesktopPlatformServices platform;
    RememberPort(platform, 1);
    SetDevice(1, line.SlavePath());
    CVX2710SFView view(&platform);
    view.show();
    view.OnInitialUpdate();
    QCoreApplication::processEvents();
    auto* box = qobject_cast<QAbstractButton*>(view.Control(1001));
    if (!box || view.GetProcessor().GetBoardLink()->GetPortNumber() != 1)
    {
        state.SkipWithError("no check box 1001 or COM1 not open");
        return;
    }
    std::vector<double> samples;
    std::vector<double> handled;
    std::vector<double> onWire;
    samples.reserve(kClicks);
    handled.reserve(kClicks);
    onWire.reserve(kClicks);
    std::string wire;
    for (auto _ : state)
    {
        for (int i = 0; i < kClicks; ++i)
        {
            // The click happens at the release; Qt repaints the box at
            // the press and again at the release, before it reports the
            // click.
            QTest::mousePress(box, Qt::LeftButton);
            const Clock::time_point start = Clock::now();
            QTest::mouseRelease(box, Qt::LeftButton);
            const Clock::time_point returned = Clock::now();
            const bool arrived = line.TakeUntil('\r', wire, std::chrono::milliseconds(1000));
            const Clock::time_point end = Clock::now();
            if (!arrived || wire.rfind("wr ", 0) != 0)
            {
                state.SkipWithError(("click " + std::to_string(i) + " put no \"wr\" line on the wire").c_str());
                return;
            }
            samples.push_back(Seconds(end - start) * 1e6);
            handled.push_back(Seconds(returned - start) * 1e6);
            // The refresh the click posted, outside the timing.
            QCoreApplication::processEvents();
        }
        // The same clicks, the line read beside them.
        CLineWatch watch(line.MasterFd());
        for (int i = 0; i < kClicks; ++i)
        {
            QTest::mousePress(box, Qt::LeftButton);
            const Clock::time_point start = Clock::now();
            QTest::mouseRelease(box, Qt::LeftButton);
            const std::optional<CLineWatch::SLine> seen = watch.Next(std::chrono::milliseconds(1000));
            if (!seen || seen->strText.rfind("wr ", 0) != 0)
            {
                state.SkipWithError(("click " + std::to_string(i) + " put no \"wr\" line on the wire").c_str());
                return;
            }
            onWire.push_back(Seconds(seen->at - start) * 1e6);
            QCoreApplication::processEvents();
        }
    }
    state.counters["clicks"] = static_cast<double>(samples.size());
    state.counters["median_us"] = Percentile(samples, 50);
    state.counters["p99_us"] = Percentile(samples, 99);
    state.counters["max_us"] = samples.back();
    // The part spent in the program, up to the release's return.
    state.counters["click_median_us"] = Percentile(handled, 50);
    state.counters["click_p99_us"] = Percentile(handled, 99);
    state.counters["wire_median_us"] = Percentile(onWire, 50);
    state.counters["wire_p99_us"] = Percentile(onWire, 99);
}
BENCHMARK(BM_ClickToWire)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Synchronize(benchmark::State& state)
{
    constexpr int kRounds = 500;
    CBoardProcess board({"--seed", std::to_string(kSeed)});
    if (board.GetSlavePath().empty())
    {
        state.SkipWithError("virtual board did not start");
        return;
    }
    CDesktopPlatformServices platform;
    RememberPort(platform, 1);
    SetDevice(1, board.GetSlavePath());
    CVX2710SFView view(&platform);
    view.show();
    view.OnInitialUpdate();
    QCoreApplication::processEvents();

    // The board starts with the chip's default words, as the bank does.
    constexpr std::array<int, 6> kLabelIds = {1122, 1125, 1127, 1123, 1126, 1128};
    std::array<int, 6> boardWords{};
    std::array<QLabel*, 6> labels{};
    CRegisterBank* bank = view.GetProcessor().GetBank();
    for (int n = 0; n < 6; ++n)
    {
        bank->GetRegister(n, boardWords[n], 1);
        labels[n] = qobject_cast<QLabel*>(view.Control(kLabelIds[n]));
        if (!labels[n])
        {
            state.SkipWithError("register-word label missing");
            return;
        }
    }
    const auto shows = [&](const std::array<int, 6>& words) {
        for (int n = 0; n < 6; ++n)
        {
            char text[32];
            std::snprintf(text, sizeof text, "Reg %d: %04x", n, static_cast<unsigned>(words[n]) & 0xFFFFu);
            if (labels[n]->text() != QLatin1String(text))
                return false;
        }
        return true;
    };
    auto* button = qobject_cast<QAbstractButton*>(view.Control(1130));
    if (!button || !RunUntil([&] { return shows(boardWords); }, 5000))
    {
        state.SkipWithError("no Synchronize button, or the panel does not show the board's words");
        return;
    }

    std::vector<double> samples;
    samples.reserve(kRounds);
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            // The panel's words made different from the board's, without a
            // write to the board, so that the read-back has something to show.
            std::array<int, 6> stale = boardWords;
            for (int n = 0; n < 6; ++n)
            {
                stale[n] ^= 0x0010 << (i % 8);
                bank->SetRegister(n, stale[n], 1);
            }
            view.PostRefresh(0);
            if (!RunUntil([&] { return shows(stale); }, 5000))
            {
                state.SkipWithError("stale words not shown");
                return;
            }
            const Clock::time_point start = Clock::now();
            QTest::mouseClick(button, Qt::LeftButton);
            const bool shown = RunUntil([&] { return shows(boardWords); }, 5000);
            const Clock::time_point end = Clock::now();
            if (!shown)
            {
                state.SkipWithError("read-back did not reach the panel");
                return;
            }
            samples.push_back(Seconds(end - start) * 1e3);
        }
    }
    state.counters["rounds"] = static_cast<double>(samples.size());
    state.counters["median_ms"] = Percentile(samples, 50);
    state.counters["p99_ms"] = Percentile(samples, 99);
    state.counters["max_ms"] = samples.back();
}
BENCHMARK(BM_Synchronize)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
