// The run progress in the menu bar's corner, on the real main window with the
// real virtual board behind COM1: what the label showed at each of its
// paints during runs from the console, from File › Load Setup and from an
// undo of a setup load, that board lines and input wait until the run has
// ended, and that the label is gone after every run, also a failing one.

#include "support/BoardProcess.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/Pump.h"

#include "app/ConnectionIndicator.h"
#include "app/MainFrame.h"
#include "app/MenuBarCorner.h"
#include "app/RunProgress.h"
#include "console/ControlIds.h"
#include "console/DebuggerDlg.h"
#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"
#include "panel/SFView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using testsupport::WriteFile;

namespace
{
// One paint of the label, with what the rest of the program looked like then.
struct SPaint
{
    std::string strText;
    bool bFits = false;      // the whole text inside the label, the label inside the menu bar
    int nEchoes = 0;         // script lines echoed on the console so far
    bool bBoardLine = false; // a board line ("-> ...") on the console
    int nViewPaints = 0;     // paints of the panel so far in this run
    int nAECD = 0;           // the field that a click posted during the run toggles
};

// Records every paint of the label and counts the panel's.
class CPaintRecorder : public QObject
{
public:
    CPaintRecorder(CMainFrame& frame, QLabel& label) : m_frame(frame), m_label(label)
    {
        label.installEventFilter(this);
        frame.GetView()->installEventFilter(this);
    }

    std::function<void(const SPaint&)> m_fnOnPaint;
    std::vector<SPaint> m_aPaints;
    int m_nViewPaints = 0;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Paint)
            return false;
        if (pWatched == m_frame.GetView())
        {
            ++m_nViewPaints;
            return false;
        }
        SPaint paint;
        paint.strText = m_label.text().toStdString();
        // Laid out in the corner, which it has to itself (nothing else
        // there can change meanwhile), clear of the menus.
        const QMenuBar* pMenuBar = m_frame.menuBar();
        const QWidget* pCorner = m_frame.GetCorner();
        int menusEnd = 0;
        for (QAction* pAction : pMenuBar->actions())
            menusEnd = std::max(menusEnd, pMenuBar->actionGeometry(pAction).right());
        paint.bFits =
            m_label.isVisible() && m_label.fontMetrics().horizontalAdvance(m_label.text()) <= m_label.width() &&
            pCorner->rect().contains(m_label.geometry()) && pCorner->findChild<CConnectionIndicator*>()->isHidden() &&
            pMenuBar->rect().contains(pCorner->geometry()) && pCorner->x() > menusEnd;
        const QString console = Console();
        paint.nEchoes = static_cast<int>(console.count(QStringLiteral(".txt> ")));
        paint.bBoardLine = console.contains(QStringLiteral("-> "));
        paint.nViewPaints = m_nViewPaints;
        paint.nAECD = m_frame.GetView()->GetProcessor().GetBitfield("AECD", 1);
        m_aPaints.push_back(paint);
        if (m_fnOnPaint)
            m_fnOnPaint(paint);
        return false;
    }

public:
    QString Console() const
    {
        const CDebuggerDlg* pConsole = m_frame.GetView()->GetDebuggerDlg();
        return pConsole && pConsole->OutputEdit() ? pConsole->OutputEdit()->toPlainText() : QString();
    }

    // The texts painted, in order, without the repeats of the whole-window
    // paint at a run's start and the empty label before its first line.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const SPaint& paint : m_aPaints)
        {
            if (!paint.strText.empty() && (texts.empty() || texts.back() != paint.strText))
                texts.push_back(paint.strText);
        }
        return texts;
    }

private:
    CMainFrame& m_frame;
    QLabel& m_label;
};

class RunProgressTest : public ::testing::Test
{
protected:
    RunProgressTest()
        : m_link((m_dir.Path() / "board").string())
        , m_com1("VXB2710_COM1", m_link)
        , m_board(std::vector<std::string>{"--link", m_link})
    {
        m_platform.m_mapSettings["Comm/Port"] = 1;
        // "delay" waits for real, so that the board's answers arrive during the run.
        m_platform.m_bSleepForReal = true;
    }

    void SetUp() override
    {
        ASSERT_FALSE(m_board.GetSlavePath().empty());
        m_pFrame = new CMainFrame(&m_platform, QStringLiteral("Control Panel"));
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pLabel = m_pFrame->GetCorner()->findChild<CRunProgress*>();
        ASSERT_NE(m_pLabel, nullptr);
        ASSERT_EQ(Processor().GetScriptProgress(), m_pLabel);
        m_pFrame->GetView()->OpenConsole();
        ASSERT_NE(m_pFrame->GetView()->GetDebuggerDlg()->InputEdit(), nullptr);
        m_pRecorder = std::make_unique<CPaintRecorder>(*m_pFrame, *m_pLabel);
        // The port is open and start-up's traffic is over.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return Processor().GetBoardLink()->GetStatus().bOpen; }));
        testsupport::Pump();
    }

    void TearDown() override
    {
        m_pRecorder.reset();
        delete m_pFrame.data();
    }

    CCommandProcessor& Processor() { return m_pFrame->GetView()->GetProcessor(); }

    void Type(const std::string& line)
    {
        QLineEdit* pInput = m_pFrame->GetView()->GetDebuggerDlg()->InputEdit();
        QTest::keyClicks(pInput, QString::fromStdString(line));
        QTest::keyClick(pInput, Qt::Key_Return);
    }

    // The label gone and the corner as before, at once and once the event
    // loop has run.
    bool Gone()
    {
        const auto gone = [this] {
            return m_pLabel->isHidden() && m_pLabel->text().isEmpty() &&
                   m_pFrame->GetCorner()->findChild<CConnectionIndicator*>()->isVisible();
        };
        const bool now = gone();
        testsupport::Pump();
        return now && gone();
    }

    CTempDir m_dir;
    std::string m_link;
    CScopedEnv m_com1;
    CBoardProcess m_board;
    CFakePlatform m_platform;
    QPointer<CMainFrame> m_pFrame;
    CRunProgress* m_pLabel = nullptr;
    std::unique_ptr<CPaintRecorder> m_pRecorder;
};

TEST_F(RunProgressTest, ConsoleRunShowsEachLineBeforeItRunsAndHoldsBoardLinesAndInput)
{
    WriteFile("p.txt", "ver\ndelay 300\n\n// the board has answered by now\nhardware 1\n");
    // A click on the AECD box, queued while the run is busy: it must wait too.
    m_pRecorder->m_fnOnPaint = [this, posted = false](const SPaint&) mutable {
        if (posted)
            return;
        posted = true;
        QWidget* pBox = m_pFrame->GetView()->Control(kIdAecdBox);
        const QPointF centre = QPointF(pBox->rect().center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QCoreApplication::postEvent(
                pBox,
                new QMouseEvent(type, centre, pBox->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        }
    };
    const int aecd = Processor().GetBitfield("AECD", 1);
    Type("script p.txt");

    EXPECT_EQ(m_pRecorder->Texts(),
              (std::vector<std::string>{"p.txt: 1 of 4", "p.txt: 2 of 4", "p.txt: 3 of 4", "p.txt: 4 of 4"}));
    int line = 0;
    for (const SPaint& paint : m_pRecorder->m_aPaints)
    {
        SCOPED_TRACE(paint.strText);
        if (paint.strText.empty())
            continue;
        EXPECT_TRUE(paint.bFits);
        EXPECT_FALSE(paint.bBoardLine);
        EXPECT_EQ(paint.nAECD, aecd);
        // Painted before its line ran: the lines before it are echoed, it is not.
        line = std::stoi(paint.strText.substr(std::string("p.txt: ").size()));
        EXPECT_EQ(paint.nEchoes, line - 1);
    }
    EXPECT_EQ(line, 4);
    EXPECT_TRUE(Gone());

    // The board's answer to "ver" and the click come after the run.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pRecorder->Console().contains(QStringLiteral("-> ")); }));
    const QString console = m_pRecorder->Console();
    EXPECT_GT(console.indexOf(QStringLiteral("-> ")),
              console.indexOf(QStringLiteral("Script \"p.txt\" complete.  Logged to \"p.txt.log\".")));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Processor().GetBitfield("AECD", 1) != aecd; }));
}

TEST_F(RunProgressTest, LoadSetupPaintsTheWindowOnceThenEachLineAndUndoShowsItsWrites)
{
    // Three registers differ from their power-up words.
    WriteFile("tuned.txt", "wr a500\ndelay 20\nwr 2b02\ndelay 20\nwr 0014\ndelay 20\n");
    m_platform.m_astrDialogPaths.push_back((m_dir.Path() / "tuned.txt").string());
    const int viewPaintsBefore = m_pRecorder->m_nViewPaints;
    m_pFrame->OnCommand(kCommandLoadSetup);

    std::vector<std::string> expected;
    for (int line = 1; line <= 6; ++line)
        expected.push_back("tuned.txt: " + std::to_string(line) + " of 6");
    EXPECT_EQ(m_pRecorder->Texts(), expected);
    for (const SPaint& paint : m_pRecorder->m_aPaints)
    {
        SCOPED_TRACE(paint.strText);
        EXPECT_FALSE(paint.bBoardLine);
        if (paint.strText.empty())
            continue;
        EXPECT_TRUE(paint.bFits);
        // The panel was painted once before the first line, and not again.
        EXPECT_EQ(paint.nViewPaints, viewPaintsBefore + 1);
    }
    EXPECT_EQ(m_pRecorder->m_nViewPaints, viewPaintsBefore + 1);
    EXPECT_TRUE(Gone());

    // The undo of the load writes the three words back, paced, as a run.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        int word = 0;
        Processor().GetRegister(2, word, 1);
        return word == 0x0014;
    }));
    m_pRecorder->m_aPaints.clear();
    m_pFrame->OnCommand(kCommandUndo);
    EXPECT_EQ(m_pRecorder->Texts(), (std::vector<std::string>{"Undo: 1 of 3", "Undo: 2 of 3", "Undo: 3 of 3"}));
    EXPECT_TRUE(Gone());
}

TEST_F(RunProgressTest, NestedRunsShowTheInnerOneAndTheLabelGoesAfterFailures)
{
    WriteFile("outer.txt", "bogus\nscript inner.txt\nscript missing.txt\n  \n");
    WriteFile("inner.txt", "ver\nset Nope 1\n");
    Type("script outer.txt");
    EXPECT_EQ(
        m_pRecorder->Texts(),
        (std::vector<std::string>{"outer.txt: 1 of 4", "outer.txt: 2 of 4", "inner.txt: 1 of 2", "inner.txt: 2 of 2",
                                  "outer.txt: 2 of 4", "outer.txt: 3 of 4", "outer.txt: 4 of 4"}));
    for (const SPaint& paint : m_pRecorder->m_aPaints)
    {
        EXPECT_TRUE(paint.strText.empty() || paint.bFits) << paint.strText;
    }
    EXPECT_TRUE(Gone());

    // A script that cannot be opened never shows the label.
    m_pRecorder->m_aPaints.clear();
    Type("script missing.txt");
    EXPECT_TRUE(m_pRecorder->m_aPaints.empty());
    EXPECT_TRUE(Gone());
    EXPECT_TRUE(m_pRecorder->Console().contains(
        QStringLiteral("Error - Unable to open \"missing.txt\" as script file.  Aborting script.")));
}
}
