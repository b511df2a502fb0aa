#include "support/DrivenClock.h"
#include "support/ViewFixture.h"

#include "console/DebuggerDlg.h"
#include "link/RS232.h"
#include "regdialog/RegisterDlg.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testsupport::CDrivenClock;
using testsupport::PumpUntil;

namespace
{
class ConsoleTest : public CWiredViewFixture
{
protected:
    void SetUp() override
    {
        // Every test opens the console as it first opens, whatever size an
        // earlier test of this process left its window at.
        QSettings().remove(QStringLiteral("Windows"));
        CWiredViewFixture::SetUp();
        m_pConsole = m_pView->GetDebuggerDlg();
        m_pConsole->Open();
        ASSERT_TRUE(m_pConsole->HasWindow());
        // The view was activated while it was set up; let the console's
        // own activation arrive, as it does on screen.
        testsupport::Pump();
    }

    void Type(const QString& line)
    {
        QLineEdit* input = m_pConsole->InputEdit();
        input->setFocus();
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }

    // A history key is handled when the console gets back to its events.
    QString PressHistoryKey(Qt::Key key)
    {
        QTest::keyClick(m_pConsole->InputEdit(), key);
        QCoreApplication::processEvents();
        return m_pConsole->InputEdit()->text();
    }

    QString PaneText() const { return m_pConsole->OutputEdit()->toPlainText(); }

    // The length the pane would have with "\r\n" between its lines.
    int PaneLengthWithCrLf() const
    {
        const QPlainTextEdit* pane = m_pConsole->OutputEdit();
        return static_cast<int>(pane->toPlainText().size()) + pane->document()->blockCount() - 1;
    }

    CDebuggerDlg* m_pConsole = nullptr;
};

TEST_F(ConsoleTest, NewWindowShowsOnlyTheBannerWithTheCaretOnTheThirdLine)
{
    QDialog* window = m_pConsole->Window();
    EXPECT_EQ(window->windowTitle(), "Debugger Window");
    EXPECT_EQ(PaneText(), "VXB2710 Debugger\n? for help\n");
    EXPECT_EQ(m_pConsole->OutputLength(), 30);
    EXPECT_TRUE(m_pConsole->OutputEdit()->textCursor().atEnd());
    EXPECT_TRUE(m_pConsole->OutputEdit()->isReadOnly());
    EXPECT_EQ(m_pConsole->OutputEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(window->focusWidget(), m_pConsole->InputEdit());
    EXPECT_EQ(window->findChild<QLineEdit*>("1018"), m_pConsole->InputEdit());
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("1019"), m_pConsole->OutputEdit());
    EXPECT_EQ(QFontInfo(m_pConsole->OutputEdit()->font()).family(), "Liberation Mono");
}

TEST_F(ConsoleTest, HistoryKeepsTheLastElevenAndWalksBetweenOldestAndNewest)
{
    for (int i = 1; i <= 12; ++i)
        Type(QStringLiteral("// line %1").arg(i));
    ASSERT_EQ(m_pConsole->History().size(), 11u);
    EXPECT_EQ(m_pConsole->History().front(), "// line 2");
    EXPECT_EQ(m_pConsole->InputEdit()->text(), "");
    // Comments print nothing, and the console echoes nothing of its own.
    EXPECT_EQ(PaneText(), "VXB2710 Debugger\n? for help\n");

    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "// line 12");
    for (int i = 11; i >= 2; --i)
        EXPECT_EQ(PressHistoryKey(Qt::Key_Up), QStringLiteral("// line %1").arg(i));
    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "// line 2");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Down), "// line 3");
    for (int i = 0; i < 12; ++i)
        PressHistoryKey(Qt::Key_Down);
    EXPECT_EQ(m_pConsole->InputEdit()->text(), "// line 12");
}

TEST_F(ConsoleTest, DownRightAfterEnterShowsTheNewestLine)
{
    Type("// first");
    Type("// second");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Down), "// second");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "// first");
}

TEST_F(ConsoleTest, UpAndDownBeforeAnyEntryChangeNothing)
{
    QTest::keyClicks(m_pConsole->InputEdit(), "abc");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "abc");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Down), "abc");
    EXPECT_EQ(m_pConsole->HistoryPos(), 0);
}

TEST_F(ConsoleTest, AnEmptyLineIsAnEmptyHistoryEntry)
{
    Type("// before");
    Type("");
    ASSERT_EQ(m_pConsole->History().size(), 2u);
    EXPECT_EQ(m_pConsole->History().back(), "");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "// before");
}

TEST_F(ConsoleTest, BoardCommandGoesOutAndIsKeptWithItsCarriageReturn)
{
    Type("  ver  ");
    EXPECT_TRUE(BoardReceives("ver\r"));
    ASSERT_EQ(m_pConsole->History().size(), 1u);
    EXPECT_EQ(m_pConsole->History().back(), "ver\r");
    // The trailing carriage return is not shown.
    EXPECT_EQ(PaneText(), "VXB2710 Debugger\n? for help\nSent command: ver\n");

    m_pty.ClearReceived();
    PressHistoryKey(Qt::Key_Up);
    QTest::keyClick(m_pConsole->InputEdit(), Qt::Key_Return);
    EXPECT_TRUE(BoardReceives("ver\r"));
    EXPECT_EQ(m_pty.ReadFor(100), "ver\r");
    EXPECT_EQ(m_pConsole->History().back(), "ver\r");
}

TEST_F(ConsoleTest, EnterInTheOutputPaneRunsTheEntryLine)
{
    QTest::keyClicks(m_pConsole->InputEdit(), "// from the pane");
    m_pConsole->OutputEdit()->setFocus();
    QTest::keyClick(m_pConsole->OutputEdit(), Qt::Key_Return);
    ASSERT_EQ(m_pConsole->History().size(), 1u);
    EXPECT_EQ(m_pConsole->History().back(), "// from the pane");
}

TEST_F(ConsoleTest, ControlCharactersAreShownWithoutBreakingLines)
{
    m_pConsole->PrintText(1,
                          "a\x01"
                          "b\tc\x7f\r");
    m_pConsole->PrintText(0, "two\r\nlines\n");
    m_pConsole->PrintText(1, "cr\rinside");
    const QString expected = QStringLiteral("a\\x01b\tc\\x7f\ntwo\nlines\ncr\\x0dinside\n");
    EXPECT_EQ(PaneText(), QStringLiteral("VXB2710 Debugger\n? for help\n") + expected);
    EXPECT_EQ(m_pConsole->OutputLength(), PaneLengthWithCrLf());
}

TEST_F(ConsoleTest, TextTheFontCanDrawShowsAsTextEveryOtherByteAsItsHexCode)
{
    struct SCase
    {
        const char* pszBytes;
        QString shown;
    };
    const SCase cases[] = {
        {"20 \xc2\xb0"
         "C, 5 \xc2\xb5s, caf\xc3\xa9",
         QStringLiteral("20 \u00b0C, 5 \u00b5s, caf\u00e9")},
        {"\xce\xa9 \xd0\x96", QStringLiteral("\u03a9 \u0416")},
        // Not UTF-8: a stray byte, an overlong form, a surrogate, a cut-off
        // sequence.
        {"a\xff"
         "b",
         QStringLiteral("a\\xffb")},
        {"\xc0\x80", QStringLiteral("\\xc0\\x80")},
        {"\xed\xa0\x80", QStringLiteral("\\xed\\xa0\\x80")},
        {"x\xe4\xb8", QStringLiteral("x\\xe4\\xb8")},
        // UTF-8, but no text for this pane: a character of another font,
        // format and separator characters.
        {"\xe4\xb8\xad", QStringLiteral("\\xe4\\xb8\\xad")},
        {"\xe2\x80\xae"
         "ab",
         QStringLiteral("\\xe2\\x80\\xaeab")},
        {"1\xe2\x80\xa8"
         "2",
         QStringLiteral("1\\xe2\\x80\\xa82")},
        {"\xc2\x85", QStringLiteral("\\xc2\\x85")},
        // Every printable ASCII character and the tab as itself, with the
        // bytes just outside that range shown as codes.
        {"\t !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\t",
         QStringLiteral(
             "\t !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\t")},
        {"\x1f"
         "run\x7f\x80"
         "run\x1b[0m",
         QStringLiteral("\\x1frun\\x7f\\x80run\\x1b[0m")},
    };
    for (const SCase& c : cases)
    {
        m_pConsole->OutputEdit()->clear();
        m_pConsole->PrintText(0, c.pszBytes);
        EXPECT_EQ(PaneText(), c.shown) << c.pszBytes;
    }
}

TEST_F(ConsoleTest, BeyondTheBoundTheNextPrintRemovesExactlyTheFirstLine)
{
    const std::string line(98, 'x');
    int printed = 0;
    while (m_pConsole->OutputLength() <= CDebuggerDlg::kMaxOutput)
        m_pConsole->PrintText(1, line + std::to_string(printed++ % 10));
    ASSERT_EQ(m_pConsole->OutputLength(), PaneLengthWithCrLf());
    QTextDocument* document = m_pConsole->OutputEdit()->document();
    const int before = m_pConsole->OutputLength();
    const int blocks = document->blockCount();
    const QString second = document->firstBlock().next().text();
    ASSERT_EQ(document->firstBlock().text(), "VXB2710 Debugger");

    m_pConsole->PrintText(1, "next");

    EXPECT_EQ(document->firstBlock().text(), second);
    EXPECT_EQ(document->blockCount(), blocks);
    EXPECT_EQ(m_pConsole->OutputLength(), before - 18 + 6);
    EXPECT_EQ(m_pConsole->OutputLength(), PaneLengthWithCrLf());
    EXPECT_TRUE(PaneText().endsWith("\nnext\n"));
}

TEST_F(ConsoleTest, PaneStaysBoundedUnderManyPrints)
{
    for (int i = 0; i < 3000; ++i)
        m_pConsole->PrintText(1, "line " + std::to_string(10000 + i));
    // Lines of 10 characters plus their line breaks.
    EXPECT_LE(m_pConsole->OutputLength(), CDebuggerDlg::kMaxOutput + 12);
    EXPECT_GT(m_pConsole->OutputLength(), CDebuggerDlg::kMaxOutput);
    EXPECT_EQ(m_pConsole->OutputLength(), PaneLengthWithCrLf());
    EXPECT_TRUE(PaneText().endsWith("line 12999\n"));
}

TEST_F(ConsoleTest, PrintsLongerThanTheLinesTheyPushOutStillStayBounded)
{
    for (int i = 0; i < 2000; ++i)
        m_pConsole->PrintText(1, "short");
    for (int i = 0; i < 200; ++i)
        m_pConsole->PrintText(1, std::string(1000, 'L'));
    EXPECT_LE(m_pConsole->OutputLength(), CDebuggerDlg::kHardLimit + 1002);
    EXPECT_EQ(m_pConsole->OutputLength(), PaneLengthWithCrLf());
}

TEST_F(ConsoleTest, CloseAndReopenKeepsTheHistoryAndShowsOnlyTheBanner)
{
    Type("// kept");
    m_pConsole->PrintText(1, "gone with the window");
    m_pConsole->Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !m_pConsole->HasWindow(); }));
    EXPECT_EQ(m_pConsole->InputEdit(), nullptr);
    EXPECT_EQ(m_pConsole->PrintText(1, "dropped"), 0);
    m_pView->GetProcessor().RunCommand("get RVol");

    m_pConsole->Open();
    ASSERT_TRUE(m_pConsole->HasWindow());
    EXPECT_EQ(PaneText(), "VXB2710 Debugger\n? for help\n");
    EXPECT_EQ(PressHistoryKey(Qt::Key_Up), "// kept");
}

TEST_F(ConsoleTest, EscapeClosesTheWindow)
{
    QTest::keyClick(m_pConsole->InputEdit(), Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([&] { return !m_pConsole->HasWindow(); }));
}

TEST_F(ConsoleTest, OpenOnAnOpenConsoleKeepsItsWindow)
{
    QDialog* window = m_pConsole->Window();
    m_pConsole->PrintText(1, "still here");
    m_pView->OpenConsole();
    EXPECT_EQ(m_pConsole->Window(), window);
    EXPECT_TRUE(PaneText().endsWith("still here\n"));
}

TEST_F(ConsoleTest, ResizingStretchesTheEntryAndThePane)
{
    QDialog* window = m_pConsole->Window();
    const QRect entry = m_pConsole->InputEdit()->geometry();
    const QPoint paneTopLeft = m_pConsole->OutputEdit()->pos();
    window->resize(900, 700);
    QCoreApplication::processEvents();
    const int bottom = entry.top() + entry.height();
    EXPECT_EQ(m_pConsole->InputEdit()->geometry(),
              QRect(entry.topLeft(), QSize(900 - 2 * entry.left(), entry.height())));
    EXPECT_EQ(m_pConsole->OutputEdit()->geometry(),
              QRect(paneTopLeft, QSize(900 - 2 * entry.left(), 700 - 2 * entry.top() - bottom)));
}

TEST_F(ConsoleTest, F2InTheConsoleOpensTheRegisterDetails)
{
    QDialog* window = m_pConsole->Window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(m_pConsole->InputEdit(), Qt::Key_F2);
    EXPECT_TRUE(PumpUntil([&] { return m_pView->GetRegisterDlg()->HasWindow(); }));
}

TEST_F(ConsoleTest, BoardLinesFromTheReceiveThreadAppearInOrder)
{
    constexpr int kLines = 300;
    std::string burst;
    for (int i = 0; i < kLines; ++i)
        burst += "board line " + std::to_string(i) + "\r\n";
    BoardSends(burst);
    const QString last = QStringLiteral("-> board line %1\n").arg(kLines - 1);
    ASSERT_TRUE(PumpUntil([&] { return PaneText().endsWith(last); }));

    const QStringList lines = PaneText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kLines + 2);
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(lines[i + 2], QStringLiteral("-> board line %1").arg(i));
}

TEST_F(ConsoleTest, ClosingThePortWhileTheBoardSendsDoesNotHang)
{
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += "flood " + std::to_string(i) + "\r\n";
    BoardSends(burst);
    ASSERT_TRUE(PumpUntil([&] { return PaneText().contains("-> flood"); }));
    Type("close");
    Type("ver");
    EXPECT_TRUE(PaneText().endsWith("Error sending command: ver\n"));
    m_pView.reset();
}
}

namespace
{
TEST_F(ConsoleTest, PaneScrollsToTheNewestLine)
{
    for (int i = 0; i < 500; ++i)
        m_pConsole->PrintText(1, "line " + std::to_string(i));
    QScrollBar* bar = m_pConsole->OutputEdit()->verticalScrollBar();
    ASSERT_TRUE(PumpUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    EXPECT_TRUE(m_pConsole->OutputEdit()->textCursor().atEnd());
}
}

namespace
{
// Counts the paints of one widget.
class CPaintCounter : public QObject
{
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return QObject::eventFilter(pObject, pEvent);
    }
};

TEST_F(ConsoleTest, ABurstOfPrintsIsInThePaneAtOnceAndPaintedWhenItEnds)
{
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    ASSERT_TRUE(PumpUntil([&] { return pane->updatesEnabled(); }));
    CPaintCounter counter;
    pane->viewport()->installEventFilter(&counter);

    for (int i = 0; i < 500; ++i)
        m_pConsole->PrintText(1, "burst line " + std::to_string(i));
    // The text is there at once; only the painting waits.
    EXPECT_TRUE(PaneText().endsWith("burst line 499\n"));
    EXPECT_FALSE(pane->updatesEnabled());

    ASSERT_TRUE(PumpUntil([&] { return pane->updatesEnabled() && counter.m_nPaints > 0; }));
    EXPECT_TRUE(PaneText().endsWith("burst line 499\n"));
    pane->viewport()->removeEventFilter(&counter);

    // Then the pane shows the end, also once it is full and each print
    // drops the oldest line.
    const auto topLine = [&] { return pane->cursorForPosition(QPoint(4, 4)).block().text(); };
    QScrollBar* bar = pane->verticalScrollBar();
    ASSERT_TRUE(PumpUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    EXPECT_TRUE(topLine().startsWith("burst line 4")) << topLine().toStdString();
    for (int i = 0; i < 5000; ++i)
        m_pConsole->PrintText(1, "full line " + std::to_string(i));
    EXPECT_LE(m_pConsole->OutputLength(), CDebuggerDlg::kHardLimit);
    ASSERT_TRUE(PumpUntil([&] { return pane->updatesEnabled() && bar->value() == bar->maximum(); }));
    EXPECT_TRUE(topLine().startsWith("full line 49")) << topLine().toStdString();
}
}

TEST_F(ConsoleTest, ReopenedWindowsComeBackWhereTheyWereUnlessThatIsOffEveryScreen)
{
    struct SCase
    {
        std::function<QWidget*()> open;
        bool bSizable;
    };
    const SCase cases[] = {
        {[this] {
             m_pConsole->Open();
             return m_pConsole->Window();
         },
         true},
        {[this] {
             m_pView->GetRegisterDlg()->Open();
             return m_pView->GetRegisterDlg()->Window();
         },
         false},
    };
    for (const SCase& c : cases)
    {
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        const QSize size = c.bSizable ? QSize(500, 420) : window->size();
        window->resize(size);
        window->move(40, 60);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        window = c.open();
        EXPECT_EQ(window->pos(), QPoint(40, 60));
        EXPECT_EQ(window->size(), size);

        // A monitor unplugged since: the window goes where it would anyway.
        window->move(-30000, -30000);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = c.open();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(window->frameGeometry()));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace
{
// Records what the pane's parts are asked to paint.
class CPanePaints : public QObject
{
public:
    explicit CPanePaints(QPlainTextEdit* pPane)
        : m_apWidgets{pPane, pPane->viewport(), pPane->verticalScrollBar(), pPane->horizontalScrollBar()}
    {
        for (QWidget* pWidget : m_apWidgets)
            pWidget->installEventFilter(this);
    }
    ~CPanePaints() override
    {
        for (QWidget* widget : m_apWidgets)
            widget->removeEventFilter(this);
    }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
        {
            for (std::size_t i = 0; i < m_apWidgets.size(); ++i)
            {
                if (pObject == m_apWidgets[i])
                {
                    ++m_anPaints[i];
                    m_aRegions[i] += static_cast<QPaintEvent*>(pEvent)->region();
                }
            }
        }
        return false;
    }
    int Paints(std::size_t part) const { return m_anPaints[part]; }
    QRegion Region(std::size_t part) const { return m_aRegions[part]; }
    void Clear()
    {
        m_anPaints = {};
        m_aRegions = {};
    }

    static constexpr std::size_t kPane = 0, kViewport = 1, kVerticalBar = 2, kHorizontalBar = 3;

private:
    std::array<QWidget*, 4> m_apWidgets;
    std::array<int, 4> m_anPaints{};
    std::array<QRegion, 4> m_aRegions;
};

class ConsoleRepaint : public ConsoleTest
{
protected:
    // The pane past its bound, shown, every print now dropping a line of
    // the length it adds.
    void FillPane()
    {
        for (int i = 0; i < 3000; ++i)
            m_pConsole->PrintText(1, Line(i));
        QPlainTextEdit* pane = m_pConsole->OutputEdit();
        QScrollBar* bar = pane->verticalScrollBar();
        ASSERT_TRUE(PumpUntil([&] { return pane->updatesEnabled() && bar->value() == bar->maximum(); }));
        // Until the pane has painted everything it had to: a loaded machine
        // may paint the last show's frame or bar much later.
        CPanePaints paints(pane);
        for (int n = 0; n < 50; ++n)
        {
            paints.Clear();
            testsupport::PumpFor(std::chrono::milliseconds(2 * CShowCadence::kLongestHoldMs));
            if (paints.Paints(CPanePaints::kPane) + paints.Paints(CPanePaints::kViewport) +
                    paints.Paints(CPanePaints::kVerticalBar) + paints.Paints(CPanePaints::kHorizontalBar) ==
                0)
                return;
        }
        FAIL() << "the pane kept painting";
    }

    static std::string Line(int i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "pane line %06d", i);
        return text;
    }

    // What the window shows of a part of the pane, against the part painted
    // anew.
    ::testing::AssertionResult ShowsAsPaintedAnew(QWidget* pPart) const
    {
        const QImage fresh = pPart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = pPart->mapTo(m_pConsole->Window(), QPoint(0, 0));
        const QPixmap window = QGuiApplication::primaryScreen()->grabWindow(m_pConsole->Window()->winId());
        const QImage shown = window.copy(QRect(at, pPart->size())).toImage().convertToFormat(QImage::Format_RGB32);
        if (shown == fresh)
            return ::testing::AssertionSuccess();
        for (int y = 0; y < fresh.height(); ++y)
        {
            for (int x = 0; x < fresh.width(); ++x)
            {
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return ::testing::AssertionFailure() << "first difference at " << x << "," << y;
            }
        }
        return ::testing::AssertionFailure() << "sizes differ";
    }
    ::testing::AssertionResult ShowsItsText() const { return ShowsAsPaintedAnew(m_pConsole->OutputEdit()->viewport()); }
};

TEST_F(ConsoleRepaint, ALineAtTheBottomPaintsItsRowsAndScrollsTheRest)
{
    FillPane();
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    const int row = pane->fontMetrics().lineSpacing();
    CPanePaints paints(pane);
    for (int i = 0; i < 5; ++i)
    {
        paints.Clear();
        m_pConsole->PrintText(1, "the newest line " + std::to_string(i));
        ASSERT_TRUE(PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > 0; }));
        testsupport::PumpFor(std::chrono::milliseconds(2 * CDebuggerDlg::kPaintIntervalMs));

        // The line's row and the empty one under it, at the bottom, with
        // the margin below.
        const QRect painted = paints.Region(CPanePaints::kViewport).boundingRect();
        EXPECT_LE(painted.height(), 4 * row) << i;
        EXPECT_EQ(painted.bottom(), pane->viewport()->rect().bottom()) << i;
        // The scroll bars keep their range at the bound; the frame is not
        // touched.
        EXPECT_EQ(paints.Paints(CPanePaints::kPane), 0) << i;
        EXPECT_EQ(paints.Paints(CPanePaints::kVerticalBar), 0) << i;
        EXPECT_EQ(paints.Paints(CPanePaints::kHorizontalBar), 0) << i;
        EXPECT_TRUE(ShowsItsText()) << i;
        EXPECT_TRUE(PaneText().endsWith(QStringLiteral("the newest line %1\n").arg(i)));
    }
}

TEST_F(ConsoleRepaint, BoardLinesOneAtATimeArriveInOrderAndPaintTheirRows)
{
    FillPane();
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    const int row = pane->fontMetrics().lineSpacing();
    CPanePaints paints(pane);
    int largest = 0;
    constexpr int kLines = 40;
    for (int i = 0; i < kLines; ++i)
    {
        const std::string line = "paced board line " + std::to_string(i);
        BoardSends(line + "\r\n");
        ASSERT_TRUE(PumpUntil([&] { return PaneText().endsWith(QString::fromStdString("-> " + line + "\n")); })) << i;
        ASSERT_TRUE(PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > 0; })) << i;
        largest = std::max(largest, paints.Region(CPanePaints::kViewport).boundingRect().height());
        paints.Clear();
    }
    testsupport::PumpFor(std::chrono::milliseconds(2 * CDebuggerDlg::kPaintIntervalMs));
    EXPECT_LE(largest, 4 * row);
    EXPECT_TRUE(ShowsItsText());

    const QStringList lines = PaneText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), kLines);
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(lines[lines.size() - kLines + i], QStringLiteral("-> paced board line %1").arg(i));
}

TEST_F(ConsoleRepaint, TheScrollBarIsRepaintedOnlyWhenItsThumbMoves)
{
    // Below the bound every line grows the range; with a few hundred lines
    // the thumb moves by a pixel only every few lines.
    for (int i = 0; i < 400; ++i)
        m_pConsole->PrintText(1, Line(i));
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    QScrollBar* bar = pane->verticalScrollBar();
    ASSERT_TRUE(PumpUntil([&] { return pane->updatesEnabled() && bar->value() == bar->maximum(); }));
    testsupport::PumpFor(std::chrono::milliseconds(3 * CDebuggerDlg::kPaintIntervalMs));
    CPanePaints paints(pane);
    constexpr int kLines = 30;
    for (int i = 0; i < kLines; ++i)
    {
        const int before = paints.Paints(CPanePaints::kViewport);
        m_pConsole->PrintText(1, "growing " + std::to_string(i));
        ASSERT_TRUE(PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > before; })) << i;
    }
    testsupport::PumpFor(std::chrono::milliseconds(2 * CDebuggerDlg::kPaintIntervalMs));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_LT(paints.Paints(CPanePaints::kVerticalBar), kLines / 2);
    EXPECT_TRUE(ShowsAsPaintedAnew(bar));
    EXPECT_TRUE(ShowsItsText());
}

TEST_F(ConsoleRepaint, ABurstPaintsThePaneOncePerHoldAndShowsItsText)
{
    FillPane();
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    // More lines than the pane shows, and a flood of many screens.
    for (int lines : {30, 500})
    {
        CPanePaints paints(pane);
        for (int i = 0; i < lines; ++i)
            m_pConsole->PrintText(1, Line(100000 * lines + i));
        ASSERT_TRUE(PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > 0; })) << lines;
        testsupport::PumpFor(std::chrono::milliseconds(2 * CDebuggerDlg::kPaintIntervalMs));
        EXPECT_EQ(paints.Paints(CPanePaints::kViewport), 1) << lines;
        EXPECT_TRUE(ShowsItsText()) << lines;
    }
}

// The shows paint only what changed; what the window then shows of the
// pane, its text area and its bars is what painting them anew shows.
TEST_F(ConsoleRepaint, AfterEveryKindOfShowThePaneLooksAsPaintedAnew)
{
    FillPane();
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    QScrollBar* bar = pane->verticalScrollBar();
    const int rows = pane->viewport()->height() / pane->fontMetrics().lineSpacing();
    struct SCase
    {
        const char* pszWhat;
        int nLines;
        // Done after the hold's first line, before the pane is shown.
        std::function<void()> during;
        // At the bound the bars keep their look: only the text area paints.
        bool bTextAreaOnly;
    };
    const SCase cases[] = {
        {"a line at the bottom", 1, {}, true},
        {"a hold of three screens", 3 * rows, {}, true},
        {"a flood", (CDebuggerDlg::kWholeScreens + 1) * rows + 1, {}, false},
        {"the user scrolled up", 2, [&] { bar->setValue(bar->maximum() / 2); }, false},
        {"the window resized", 3,
         [&] { m_pConsole->Window()->resize(m_pConsole->Window()->size() + QSize(40, 3 * rows)); }, false},
        {"the window made smaller", 3,
         [&] { m_pConsole->Window()->resize(m_pConsole->Window()->size() - QSize(60, 5 * rows)); }, false},
        {"the text zoomed", 2, [&] { pane->zoomIn(3); }, false},
        {"a line at the bottom after the zoom", 1, {}, true},
    };
    int printed = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CPanePaints paints(pane);
        for (int i = 0; i < c.nLines; ++i)
        {
            m_pConsole->PrintText(1, Line(500000 + printed++));
            if (i == 0 && c.during)
                c.during();
        }
        ASSERT_TRUE(
            PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > 0 && bar->value() == bar->maximum(); }));
        // Past any hold the case's later lines wait for.
        testsupport::PumpFor(std::chrono::milliseconds(2 * CShowCadence::kLongestHoldMs));
        EXPECT_TRUE(PaneText().endsWith(QString::fromStdString(Line(500000 + printed - 1) + "\n")));
        if (c.bTextAreaOnly)
        {
            EXPECT_EQ(paints.Paints(CPanePaints::kPane), 0);
            EXPECT_EQ(paints.Paints(CPanePaints::kVerticalBar), 0);
            EXPECT_EQ(paints.Paints(CPanePaints::kHorizontalBar), 0);
        }
        EXPECT_TRUE(ShowsAsPaintedAnew(pane));
        EXPECT_TRUE(ShowsItsText());
        for (QScrollBar* part : {bar, pane->horizontalScrollBar()})
        {
            if (part->isVisible())
            {
                EXPECT_TRUE(ShowsAsPaintedAnew(part)) << part->orientation();
            }
        }
    }
}

TEST_F(ConsoleRepaint, TheScrollBarLooksAsPaintedAnewWhileThePaneGrowsToItsBound)
{
    // From the banner to past the bound, a few lines per show: the range
    // grows with every show and the thumb shrinks, then both stay.
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    QScrollBar* bar = pane->verticalScrollBar();
    std::vector<int> maxima;
    for (int show = 0; show < 80; ++show)
    {
        CPanePaints paints(pane);
        for (int i = 0; i < 30; ++i)
            m_pConsole->PrintText(1, Line(30 * show + i));
        ASSERT_TRUE(PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > 0; })) << show;
        ASSERT_TRUE(PumpUntil([&] { return bar->value() == bar->maximum(); })) << show;
        // The bar's first paint, when it appears, comes with a later pass.
        testsupport::PumpFor(std::chrono::milliseconds(CDebuggerDlg::kPaintIntervalMs));
        maxima.push_back(bar->maximum());
        ASSERT_TRUE(ShowsAsPaintedAnew(bar)) << show;
    }
    EXPECT_GT(maxima[10], maxima[0]);
    EXPECT_LT(m_pConsole->OutputLength(), CDebuggerDlg::kMaxOutput + 64);
    EXPECT_TRUE(ShowsItsText());
}

TEST_F(ConsoleRepaint, LinesOneAtATimeFromTheBannerLookAsPaintedAnew)
{
    // While the text is shorter than the pane its first row sits below the
    // top margin; then the pane starts to scroll. Each show paints only the
    // rows of its line.
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    const int rows = pane->viewport()->height() / pane->fontMetrics().lineSpacing();
    testsupport::PumpFor(std::chrono::milliseconds(2 * CShowCadence::kLongestHoldMs));
    CPanePaints paints(pane);
    for (int i = 0; i < rows + 3; ++i)
    {
        const int before = paints.Paints(CPanePaints::kViewport);
        m_pConsole->PrintText(1, Line(i));
        ASSERT_TRUE(PumpUntil([&] { return paints.Paints(CPanePaints::kViewport) > before; })) << i;
        // The bar's first paint, when it appears, comes with a later pass.
        testsupport::PumpFor(std::chrono::milliseconds(CDebuggerDlg::kPaintIntervalMs));
        EXPECT_TRUE(ShowsItsText()) << i;
    }
}
}

namespace
{
// Board lines as the view prints them: held for the document until the
// pane is shown.
class ConsoleHeldLines : public ConsoleRepaint
{
protected:
    void PrintHeld(int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            m_pConsole->PrintText(1, Line(i), CDebuggerDlg::ETrim::AtShow);
    }

    // Whether the pane's document ends with lines from..from+count-1, read
    // straight from the pane.
    static bool EndsWithLines(const QPlainTextEdit& pane, int from, int count)
    {
        QString lines;
        for (int i = from; i < from + count; ++i)
            lines += QString::fromStdString(Line(i)) + QLatin1Char('\n');
        return pane.toPlainText().endsWith(lines);
    }
};

TEST_F(ConsoleHeldLines, TheLinesOfAHoldReachTheDocumentInOneEdit)
{
    struct SCase
    {
        const char* pszWhat;
        bool bFull;
        int nLines;
        int nMostEdits;
    };
    // Lines of 16 characters and their line breaks.
    const SCase cases[] = {
        {"a few lines, the pane below its bound", false, 40, 1},
        {"a few lines, each pushing one out", true, 40, 1},
        {"a flood in one hold", true, 1500, 1500 * 18 / CDebuggerDlg::kTrimGroup + 1},
    };
    int printed = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        if (c.bFull)
            FillPane();
        QPlainTextEdit* pane = m_pConsole->OutputEdit();
        int insertions = 0;
        int removals = 0;
        const QMetaObject::Connection counting =
            QObject::connect(pane->document(), &QTextDocument::contentsChange, [&](int, int removed, int added) {
                insertions += added > 0 && removed == 0;
                removals += removed > 0 && added == 0;
            });
        const int length = m_pConsole->OutputLength();
        PrintHeld(printed, c.nLines);
        EXPECT_LE(insertions, c.nMostEdits - 1);
        EXPECT_EQ(m_pConsole->OutputLength(), c.bFull ? length : length + 18 * c.nLines);

        ASSERT_TRUE(PumpUntil([&] { return EndsWithLines(*pane, printed, c.nLines); }));
        EXPECT_LE(insertions, c.nMostEdits);
        EXPECT_LE(removals, c.bFull ? c.nMostEdits : 0);
        EXPECT_EQ(m_pConsole->OutputLength(), PaneLengthWithCrLf());
        QObject::disconnect(counting);
        printed += c.nLines;
    }
}

TEST_F(ConsoleHeldLines, ACaretOrSelectionPlacedWhileLinesAreHeldStaysUntilTheNextLine)
{
    FillPane();
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    QWidget* viewport = pane->viewport();
    const int row = pane->fontMetrics().lineSpacing();
    // Below the last line is the end of the text.
    const QPoint end(viewport->width() - 4, viewport->height() - 2);
    const QPoint upper(8, viewport->height() - 4 * row);
    struct SCase
    {
        const char* pszWhat;
        std::function<void()> place;
    };
    const SCase cases[] = {
        {"nothing: the caret stays at the end", [] {}},
        {"a click on a line above", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, upper); }},
        {"a drag up from the end",
         [&] {
             QTest::mousePress(viewport, Qt::LeftButton, {}, end);
             QTest::mouseMove(viewport, upper);
             QTest::mouseRelease(viewport, Qt::LeftButton, {}, upper);
         }},
        {"a drag down to the end",
         [&] {
             QTest::mousePress(viewport, Qt::LeftButton, {}, upper);
             QTest::mouseMove(viewport, end);
             QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
         }},
    };
    int printed = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        PrintHeld(printed, 3);
        printed += 3;
        c.place();
        // Still held: the document does not have them yet.
        ASSERT_FALSE(EndsWithLines(*pane, printed - 3, 3));
        const QTextCursor placed = pane->textCursor();
        const bool atEnd = placed.atEnd() && !placed.hasSelection();
        const QString selected = placed.selectedText();
        const QString line = placed.block().text();
        const int column = placed.positionInBlock();
        ASSERT_TRUE(PumpUntil([&] { return EndsWithLines(*pane, printed - 3, 3); }));
        testsupport::PumpFor(std::chrono::milliseconds(2 * CDebuggerDlg::kPaintIntervalMs));

        // As the user left it, on the same text; a caret at the end is at
        // the end of the lines shown.
        const QTextCursor shown = pane->textCursor();
        EXPECT_EQ(shown.atEnd() && !shown.hasSelection(), atEnd);
        EXPECT_EQ(shown.selectedText(), selected);
        if (!atEnd && selected.isEmpty())
        {
            EXPECT_EQ(shown.block().text(), line);
            EXPECT_EQ(shown.positionInBlock(), column);
        }

        // The next line puts the caret back at the end, at once.
        PrintHeld(printed++, 1);
        EXPECT_TRUE(pane->textCursor().atEnd());
        EXPECT_FALSE(pane->textCursor().hasSelection());
        ASSERT_TRUE(PumpUntil([&] { return EndsWithLines(*pane, printed - 1, 1); }));
        EXPECT_TRUE(pane->textCursor().atEnd());
        EXPECT_FALSE(pane->textCursor().hasSelection());
    }
}

TEST_F(ConsoleHeldLines, ClosingTheWindowWithLinesHeldDropsThemWithItsText)
{
    const QString banner = QStringLiteral("VXB2710 Debugger\n? for help\n");
    const int bannerLength = m_pConsole->OutputLength();
    PrintHeld(0, 5);
    EXPECT_EQ(m_pConsole->OutputLength(), bannerLength + 5 * 18);
    m_pConsole->Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !m_pConsole->HasWindow(); }));
    EXPECT_EQ(m_pConsole->OutputLength(), 0);
    EXPECT_EQ(m_pConsole->OutputEdit(), nullptr);

    m_pConsole->Open();
    ASSERT_TRUE(m_pConsole->HasWindow());
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    EXPECT_EQ(pane->toPlainText(), banner);
    EXPECT_EQ(m_pConsole->OutputLength(), bannerLength);
    PrintHeld(5, 1);
    ASSERT_TRUE(PumpUntil([&] { return pane->toPlainText() == banner + QString::fromStdString(Line(5)) + '\n'; }));
    EXPECT_EQ(m_pConsole->OutputLength(), bannerLength + 18);
}
}

namespace
{
// The pane's shows: when each came, by the driven clock, how many lines
// had been printed by then, and how high a band it painted.
class CShowLog : public QObject
{
public:
    struct SShow
    {
        qint64 nAtMs;
        int nPrinted;
        int nHeight;
    };

    CShowLog(QWidget* pViewport, const CDrivenClock& clock, const int& nPrinted)
        : m_pViewport(pViewport), m_clock(clock), m_nPrinted(nPrinted)
    {
        m_pViewport->installEventFilter(this);
    }
    ~CShowLog() override { m_pViewport->removeEventFilter(this); }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject == m_pViewport && pEvent->type() == QEvent::Paint)
        {
            const int height = static_cast<QPaintEvent*>(pEvent)->region().boundingRect().height();
            m_aShows.push_back({m_clock.NowMs(), m_nPrinted, height});
        }
        return false;
    }

    std::vector<SShow> m_aShows;

private:
    QWidget* m_pViewport;
    const CDrivenClock& m_clock;
    const int& m_nPrinted;
};

class ConsoleCadence : public ConsoleRepaint
{
protected:
    void SetUp() override
    {
        ConsoleRepaint::SetUp();
        FillPane();
        auto clock = std::make_unique<CDrivenClock>(CDrivenClock::ECalls::OneAtATime);
        m_pClock = clock.get();
        m_pConsole->SetShowClock(std::move(clock));
    }

    // A line at nowMs, as a board line comes: printed in a pass of the event
    // loop, which then ends.
    void PrintAt(qint64 nowMs)
    {
        m_pClock->MoveTo(nowMs);
        m_pConsole->PrintText(1, Line(m_nPrinted));
        ++m_nPrinted;
        QCoreApplication::processEvents();
    }

    CDrivenClock* m_pClock = nullptr;
    int m_nPrinted = 0;
};

TEST_F(ConsoleCadence, TheFirstLineAfterQuietShowsAtOnceAndLaterOnesWithinTheLongestHold)
{
    constexpr int kLongest = CShowCadence::kLongestHoldMs;
    struct SCase
    {
        const char* pszWhat;
        int nApartMs;
        int nLines;
    };
    const SCase cases[] = {
        {"the board's line rate", 18, 60},
        {"a flood", 1, 1000},
        {"lines between the shortest and the longest hold apart", 35, 30},
        {"lines further apart than the longest hold", kLongest + 10, 20},
    };
    QPlainTextEdit* pane = m_pConsole->OutputEdit();
    const int row = pane->fontMetrics().lineSpacing();
    qint64 start = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // After a quiet spell.
        start = m_pClock->NowMs() + 10 * kLongest;
        const int first = m_nPrinted;
        CShowLog log(pane->viewport(), *m_pClock, m_nPrinted);
        std::vector<qint64> printedAt;
        for (int i = 0; i < c.nLines; ++i)
        {
            printedAt.push_back(start + qint64{i} * c.nApartMs);
            PrintAt(printedAt.back());
            if (i == 0)
            {
                // In the pass of the event loop that follows the print.
                ASSERT_EQ(log.m_aShows.size(), 1U);
                EXPECT_EQ(log.m_aShows[0].nAtMs, start);
            }
        }
        m_pClock->MoveTo(printedAt.back() + kLongest);
        const std::vector<CShowLog::SShow>& shows = log.m_aShows;
        ASSERT_FALSE(shows.empty());
        EXPECT_EQ(shows.back().nPrinted, m_nPrinted);

        // Every line shows within the longest hold, painting its row.
        std::size_t show = 0;
        for (int i = 0; i < c.nLines; ++i)
        {
            while (show < shows.size() && shows[show].nPrinted <= first + i)
                ++show;
            ASSERT_LT(show, shows.size()) << i;
            EXPECT_LE(shows[show].nAtMs - printedAt[static_cast<std::size_t>(i)], kLongest) << i;
        }
        // The show at once, then one after each hold shorter than the longest.
        std::size_t growing = 1;
        for (int hold = CShowCadence::kShortestHoldMs; hold < kLongest; hold *= 2)
            ++growing;
        for (std::size_t k = 0; k < shows.size(); ++k)
        {
            const int held = shows[k].nPrinted - (k == 0 ? first : shows[k - 1].nPrinted);
            EXPECT_GE(shows[k].nHeight, std::min(held * row, pane->viewport()->height() - 2 * row)) << k;
            // Past the growing holds, at most one show per longest hold.
            if (k >= growing)
            {
                EXPECT_GE(shows[k].nAtMs - shows[k - 1].nAtMs, kLongest) << k;
            }
        }
        if (c.nApartMs >= kLongest)
        {
            EXPECT_EQ(shows.size(), static_cast<std::size_t>(c.nLines));
        }
        else
        {
            EXPECT_LT(shows.size(), static_cast<std::size_t>(c.nLines));
        }
    }
    EXPECT_TRUE(ShowsItsText());
    EXPECT_TRUE(PaneText().endsWith(QString::fromStdString(Line(m_nPrinted - 1) + "\n")));
}
}

namespace
{
// Counts the events of the view's own kinds it is sent (the print queue's
// wakes, refreshes, port changes), which come only from other threads.
class CViewEventCount : public QObject
{
public:
    explicit CViewEventCount(QObject* pView) : m_pView(pView) { m_pView->installEventFilter(this); }
    ~CViewEventCount() override { m_pView->removeEventFilter(this); }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject == m_pView && pEvent->type() >= QEvent::User)
            ++m_nEvents;
        return false;
    }

    int m_nEvents = 0;

private:
    QObject* m_pView;
};

// The console's shows timed by a driven clock, through the view.
class ConsoleHeldShow : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        auto clock = std::make_unique<CDrivenClock>(CDrivenClock::ECalls::OneAtATime);
        m_pClock = clock.get();
        m_pView->SetShowClock(std::move(clock));
        // A line after a quiet spell shows at once.
        m_pClock->MoveTo(100000);
        ASSERT_TRUE(m_pty.Write("first line\r\n"));
        ASSERT_TRUE(PumpUntil([&] { return PaneText().endsWith("-> first line\n"); }));
        HoldAShow("second line");
    }

    // A line soon after the last show waits for the show its hold ends with.
    void HoldAShow(const std::string& line)
    {
        m_pClock->MoveTo(m_pClock->NowMs() + 5);
        ASSERT_TRUE(m_pty.Write(line + "\r\n"));
        ASSERT_TRUE(PumpUntil([&] { return m_pClock->Waiting(); }));
    }

    void ShowHeld() { m_pClock->MoveTo(m_pClock->DueMs()); }

    // Until the receive thread has read what the board sent and has had
    // ample time to hand it on.
    void LetTheReceiveThreadRead()
    {
        ASSERT_TRUE(PumpUntil([&] { return m_pty.Unread() == 0; }));
        testsupport::PumpFor(std::chrono::milliseconds(200));
    }

    CDrivenClock* m_pClock = nullptr;
};

// Text lines, one write each, and a register write's echo come while a show
// is held: none wakes the GUI thread, and the word is not stored before its
// line is shown; the show brings every line in order, then the word.
TEST_F(ConsoleHeldShow, BoardLinesWaitForTheHeldShowWithoutWakingTheGuiThread)
{
    CViewEventCount events(m_pView.get());
    const std::vector<std::string> lines = {"Keypad scan: no key down", "Tone receiver idle", "Heartbeat 7", "wr 1234"};
    for (const std::string& line : lines)
        ASSERT_TRUE(m_pty.Write(line + "\r\n>"));
    LetTheReceiveThreadRead();
    EXPECT_EQ(events.m_nEvents, 0);
    EXPECT_FALSE(PaneText().contains("-> Keypad"));
    EXPECT_NE(Register(2), 0x1234);

    ShowHeld();
    QString shown = "-> first line\n-> second line\n";
    for (const std::string& line : lines)
        shown += QString::fromStdString("-> " + line + "\n");
    EXPECT_TRUE(PumpUntil([&] { return PaneText().endsWith(shown); })) << PaneText().toStdString();
    // They came with that show, so no other is due.
    testsupport::Pump();
    EXPECT_FALSE(m_pClock->Waiting());
    EXPECT_TRUE(PumpUntil([&] { return Register(2) == 0x1234; }));
}

// A command's own output during a hold comes after the board lines that
// came before it. A console window closed during a hold still lets the held
// word be stored when the show was due.
TEST_F(ConsoleHeldShow, HeldLinesComeBeforeACommandsOutputAndAClosedWindowHoldsNothingForEver)
{
    ASSERT_TRUE(m_pty.Write("Tone receiver idle\r\n>"));
    LetTheReceiveThreadRead();
    Type("delay 0");
    EXPECT_TRUE(PaneText().endsWith("-> second line\n-> Tone receiver idle\n0 ms later...\n"))
        << PaneText().toStdString();

    ShowHeld();
    HoldAShow("Heartbeat 8");
    ASSERT_TRUE(m_pty.Write("wr 1234\r\n>"));
    LetTheReceiveThreadRead();
    EXPECT_NE(Register(2), 0x1234);
    m_pConsole->Window()->close();
    ShowHeld();
    EXPECT_TRUE(PumpUntil([&] { return Register(2) == 0x1234; }));
}

// Board lines that keep coming, each the first after a show, until a show
// times the next one itself.
class ConsoleTimedHold : public ConsoleHeldShow
{
protected:
    void SetUp() override
    {
        ConsoleHeldShow::SetUp();
        for (int n = 0; n < 8; ++n)
        {
            ShowHeld();
            if (m_pClock->Waiting())
                break;
            HoldAShow("line " + std::to_string(n));
        }
        ASSERT_TRUE(m_pClock->Waiting());
        ASSERT_EQ(m_pClock->DueMs(), m_pClock->NowMs() + CShowCadence::kLongestHoldMs);
    }

    // What the pane showed at the last show (a read of the pane puts in
    // the lines delivered since).
    QString Shown() const { return m_pConsole->OutputEdit()->toPlainText(); }
};

// While lines keep coming every show times the next a longest hold later,
// so no line wakes the GUI thread, not even the first after a show; each
// show brings its lines in order and then lets their words be stored. A
// timed show that finds nothing shows nothing and times nothing, and the
// next line, after that quiet spell, wakes the GUI thread and shows at once.
TEST_F(ConsoleTimedHold, LinesThatKeepComingWakeNothingAndAQuietSpellEndsTheTimedShows)
{
    QString shown = Shown();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        const int word = 0x1234 + 0x1110 * round;
        char echo[16];
        std::snprintf(echo, sizeof echo, "wr %04x", word);
        // The echo comes last: the receive thread reads nothing more until
        // the show that a burst with a register word waits for.
        const std::vector<std::string> lines = {"Heartbeat " + std::to_string(round), "Tone receiver idle", echo};
        const qint64 due = m_pClock->DueMs();
        CViewEventCount events(m_pView.get());
        for (const std::string& line : lines)
            ASSERT_TRUE(m_pty.Write(line + "\r\n>"));
        LetTheReceiveThreadRead();
        EXPECT_EQ(events.m_nEvents, 0);
        EXPECT_EQ(Shown(), shown);
        EXPECT_NE(Register(2), word);

        ShowHeld();
        for (const std::string& line : lines)
            shown += QString::fromStdString("-> " + line + "\n");
        EXPECT_EQ(Shown(), shown);
        EXPECT_TRUE(PumpUntil([&] { return Register(2) == word; }));
        // The next show is timed from this one.
        EXPECT_EQ(m_pClock->DueMs(), due + CShowCadence::kLongestHoldMs);
        // The word's refresh, before the next round counts the view's events.
        LetTheReceiveThreadRead();
    }

    int printed = 0;
    CShowLog log(m_pConsole->OutputEdit()->viewport(), *m_pClock, printed);
    ShowHeld();
    EXPECT_TRUE(log.m_aShows.empty());
    EXPECT_FALSE(m_pClock->Waiting());

    m_pClock->MoveTo(m_pClock->NowMs() + 30);
    CViewEventCount events(m_pView.get());
    ASSERT_TRUE(m_pty.Write("after the quiet spell\r\n>"));
    ASSERT_TRUE(PumpUntil([&] { return !log.m_aShows.empty(); }));
    EXPECT_GT(events.m_nEvents, 0);
    EXPECT_EQ(log.m_aShows[0].nAtMs, m_pClock->NowMs());
    EXPECT_EQ(Shown(), shown + "-> after the quiet spell\n");
}

namespace
{
// Runs a function in the first paint of a widget, as if something came
// while the widget paints.
class CInFirstPaint : public QObject
{
public:
    CInFirstPaint(QWidget* pWidget, std::function<void()> run) : m_pWidget(pWidget), m_run(std::move(run))
    {
        m_pWidget->installEventFilter(this);
    }
    ~CInFirstPaint() override { m_pWidget->removeEventFilter(this); }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject == m_pWidget && pEvent->type() == QEvent::Paint && m_run)
            std::exchange(m_run, nullptr)();
        return false;
    }

private:
    QWidget* m_pWidget;
    std::function<void()> m_run;
};
}

// A line that comes while the pane shows, after the show took the held
// lines, waits for the show that one times rather than waking the GUI
// thread.
TEST_F(ConsoleTimedHold, ALineThatComesWhileThePaneShowsWaitsForTheNextTimedShow)
{
    ASSERT_TRUE(m_pty.Write("Heartbeat 12\r\n>"));
    LetTheReceiveThreadRead();
    const QString before = Shown();
    {
        CInFirstPaint during(m_pConsole->OutputEdit()->viewport(), [&] {
            ASSERT_TRUE(m_pty.Write("Heartbeat 13\r\n>"));
            // Until the receive thread has handed it on.
            for (int n = 0; n < 100 && m_pty.Unread() > 0; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        ShowHeld();
    }
    CViewEventCount events(m_pView.get());
    LetTheReceiveThreadRead();
    EXPECT_EQ(events.m_nEvents, 0);
    EXPECT_EQ(Shown(), before + "-> Heartbeat 12\n");
    ShowHeld();
    EXPECT_EQ(Shown(), before + "-> Heartbeat 12\n-> Heartbeat 13\n");
}

// What comes during a timed hold keeps its order: a command's own output
// after the board lines before it, shown at the timed show; and the lines
// queued before the port is closed, before its message.
TEST_F(ConsoleTimedHold, HeldLinesComeBeforeACommandsOutputAndBeforeThePortsClose)
{
    const QString before = Shown();
    const qint64 due = m_pClock->DueMs();
    ASSERT_TRUE(m_pty.Write("Tone receiver idle\r\n>"));
    LetTheReceiveThreadRead();
    Type("delay 0");
    EXPECT_EQ(Shown(), before + "-> Tone receiver idle\n0 ms later...\n");
    EXPECT_EQ(m_pClock->DueMs(), due);

    ShowHeld();
    ASSERT_TRUE(m_pClock->Waiting());
    ASSERT_TRUE(m_pty.Write("Heartbeat 9\r\n>"));
    LetTheReceiveThreadRead();
    Processor().RunCommand("close");
    EXPECT_TRUE(Shown().endsWith("0 ms later...\n-> Heartbeat 9\nCOM1 now closed.\n")) << Shown().toStdString();
    ShowHeld();
    ShowHeld();
    EXPECT_FALSE(m_pClock->Waiting());
}

// A console window closed during a timed hold and opened again before its
// show drops the lines held for the old window: the new one shows its
// banner, then the lines that come after it. A word held with them is
// stored.
TEST_F(ConsoleTimedHold, AWindowOpenedAgainDuringATimedHoldShowsOnlyTheLinesAfterItsBanner)
{
    ASSERT_TRUE(m_pty.Write("Heartbeat 10\r\n>wr 1234\r\n>"));
    LetTheReceiveThreadRead();
    m_pConsole->Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !m_pConsole->HasWindow(); }));
    m_pConsole->Open();
    const QString banner = "VXB2710 Debugger\n? for help\n";
    EXPECT_EQ(Shown(), banner);
    EXPECT_TRUE(PumpUntil([&] { return Register(2) == 0x1234; }));

    ShowHeld();
    EXPECT_EQ(Shown(), banner);
    ASSERT_TRUE(m_pty.Write("Heartbeat 11\r\n>"));
    EXPECT_TRUE(PumpUntil([&] { return Shown() == banner + "-> Heartbeat 11\n"; })) << Shown().toStdString();
}

// A flood during a timed hold does not wait for the show: the receive
// thread must not read far ahead of the console.
TEST_F(ConsoleTimedHold, AFloodDuringATimedHoldIsDeliveredWithoutWaitingForTheShow)
{
    std::string flood;
    for (int n = 0; n < 200; ++n)
        flood += "Flood line " + std::to_string(n) + " of the board's traffic\r\n";
    ASSERT_TRUE(m_pty.Write(flood));
    EXPECT_TRUE(PumpUntil([&] { return Shown().endsWith("-> Flood line 199 of the board's traffic\n"); }));
}

// With the console's window closed, board lines go nowhere and wake
// nothing; a register word is stored all the same, and a window opened
// again shows its banner and then only the lines that come after it.
TEST_F(ConsoleTest, BoardLinesWithTheWindowClosedWakeNothingAndOnlyLaterLinesShowWhenItOpens)
{
    m_pConsole->Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !m_pConsole->HasWindow(); }));
    const auto letTheReceiveThreadRead = [&] {
        ASSERT_TRUE(PumpUntil([&] { return m_pty.Unread() == 0; }));
        testsupport::PumpFor(std::chrono::milliseconds(200));
    };
    {
        CViewEventCount events(m_pView.get());
        for (const char* line : {"Keypad scan: no key down\r\n>", "Tone receiver idle\r\n>", "Heartbeat 7\r\n>"})
            ASSERT_TRUE(m_pty.Write(line));
        letTheReceiveThreadRead();
        EXPECT_EQ(events.m_nEvents, 0);
    }
    ASSERT_TRUE(m_pty.Write("Heartbeat 8\r\n>wr 1234\r\n>"));
    EXPECT_TRUE(PumpUntil([&] { return Register(2) == 0x1234; }));
    letTheReceiveThreadRead();

    m_pConsole->Open();
    const QString banner = "VXB2710 Debugger\n? for help\n";
    EXPECT_EQ(PaneText(), banner);
    ASSERT_TRUE(m_pty.Write("Heartbeat 9\r\n>"));
    EXPECT_TRUE(PumpUntil([&] { return PaneText() == banner + "-> Heartbeat 9\n"; })) << PaneText().toStdString();
}
}

namespace
{
// Board lines of more than one receive burst, written while a show is held.
// Written at once they are a flood: when it ends the console shows them
// without waiting for its hold. Written one at a time, the receive thread
// emptying the device between them, they wait for the held show.
TEST_F(ConsoleHeldShow, AFloodsLastLinesShowAtItsEndAndPacedLinesWaitForTheHold)
{
    struct SCase
    {
        const char* pszName;
        bool bPaced;
        bool bShownAtEnd;
    };
    // The flood's lines are short, so that the console, not the writer, is
    // what the receive thread waits for, and the device never runs empty
    // before the flood's end.
    const SCase cases[] = {
        {"a flood", false, true},
        {"paced lines", true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<std::string> lines;
        std::string flood;
        for (int i = 0; flood.size() <= 2 * CRS232::kMaxBurstBytes; ++i)
        {
            char line[96];
            if (c.bPaced)
                std::snprintf(line, sizeof line, "Tone receiver %05d idle, keypad scan: no key down, level %03d dB", i,
                              i % 97);
            else
                std::snprintf(line, sizeof line, "t%05d", i);
            lines.emplace_back(line);
            flood += lines.back() + "\r\n";
        }
        QString tail;
        for (std::size_t i = lines.size() - 20; i < lines.size(); ++i)
            tail += QString::fromStdString("-> " + lines[i] + "\n");

        const qint64 dueMs = m_pClock->DueMs();
        // Held lines are not painted: the pane paints when it shows them.
        const int printed = 0;
        CShowLog log(m_pConsole->OutputEdit()->viewport(), *m_pClock, printed);
        // Not on this thread: the console takes the lines here meanwhile.
        bool written = false;
        std::atomic<bool> finished = false;
        std::thread writer([&] {
            if (!c.bPaced)
                written = m_pty.Write(flood);
            else
                for (const std::string& line : lines)
                {
                    written = m_pty.Write(line + "\r\n");
                    if (!written)
                        break;
                    while (m_pty.Unread() > 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            finished = true;
        });
        const bool wrote = PumpUntil([&] { return finished.load(); }, 60000);
        writer.join();
        ASSERT_TRUE(wrote && written);
        LetTheReceiveThreadRead();
        if (c.bShownAtEnd)
            EXPECT_TRUE(PumpUntil([&] { return !log.m_aShows.empty(); }));
        else
            EXPECT_TRUE(log.m_aShows.empty());
        // The show's timed call is the one asked before the lines came.
        EXPECT_TRUE(m_pClock->Waiting());
        EXPECT_EQ(m_pClock->DueMs(), dueMs);

        ShowHeld();
        EXPECT_TRUE(PumpUntil([&] { return !log.m_aShows.empty(); }));
        EXPECT_TRUE(PaneText().endsWith(tail)) << PaneText().right(400).toStdString();
        HoldAShow("between cases");
    }
}
}
