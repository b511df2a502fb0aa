/*
 * Drives the windowed program from a timer. Start opens the windows, and each OnTick then waits
 * for the console output to settle before it types the next line. Once the last line has settled
 * too, a session with a folder saves its pictures and closes the main window, while one without a
 * folder only stops its timer. RunScreenshot builds the application around such a session and
 * turns a failed picture into exit status 1.
 */
#include "Screenshot.h"

#include "AboutDlg.h"
#include "MainFrame.h"
#include "VXB2710App.h"

#include "console/DebuggerDlg.h"
#include "link/SerialLog.h"
#include "panel/SFView.h"
#include "regdialog/RegisterDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include <cstdio>

namespace
{
// At 50 ms a tick, quiet means 6 x 50 = 300 ms without new text, and the longest wait for one line
// is 60 x 50 = 3 seconds.
constexpr int kTickMs = 50;
// The console counts as quiet after this many ticks without new text; a
// line is typed at the latest after kMaxTicks.
constexpr int kQuietTicks = 6;
constexpr int kMaxTicks = 60;
}

CScriptedSession::CScriptedSession(CMainFrame* pFrame, const QStringList& lines, const QString& screenshotDir)
    : m_pFrame(pFrame), m_astrLines(lines), m_strDir(screenshotDir)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CScriptedSession::OnTick);
}

void CScriptedSession::Start()
{
    CVX2710SFView* view = m_pFrame->GetView();
    if (!m_strDir.isEmpty())
        view->OpenRegisterDialog();
    view->OpenConsole();
    m_timer.start();
}

bool CScriptedSession::Succeeded() const
{
    return m_bSucceeded;
}

void CScriptedSession::OnTick()
{
    // The QPointer turns null once the frame is deleted, so a window closed early ends the session
    // here instead of being used below.
    if (!m_pFrame)
    {
        m_timer.stop();
        return;
    }
    CDebuggerDlg* console = m_pFrame->GetView()->GetDebuggerDlg();
    const int length = console->OutputLength();
    // The last length starts at -1, so the first tick counts as new text even when the console is
    // empty.
    m_nQuietTicks = length == m_nLastLength ? m_nQuietTicks + 1 : 0;
    m_nLastLength = length;
    // The tick count rises only while the console is not yet quiet. Output that never pauses still
    // gets the next line at the 60th tick.
    if (m_nQuietTicks < kQuietTicks && ++m_nTicks < kMaxTicks)
        return;
    m_nQuietTicks = 0;
    m_nTicks = 0;

    if (m_nNext < m_astrLines.size())
    {
        TypeLine(m_astrLines[m_nNext++]);
        return;
    }
    // Reached one full wait after the last line was typed, so its answer has had time to appear
    // before the pictures are taken.
    m_timer.stop();
    if (!m_strDir.isEmpty())
    {
        SaveScreenshots();
        m_pFrame->close();
    }
}

void CScriptedSession::TypeLine(const QString& line)
{
    CDebuggerDlg* console = m_pFrame->GetView()->GetDebuggerDlg();
    QLineEdit* input = console->InputEdit();
    if (!input)
        return;
    input->setText(line);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(input, &press);
    // The key press may run a command that takes the input field away, so the release is sent only
    // while the console still has one.
    if (console->InputEdit())
        QCoreApplication::sendEvent(input, &release);
}

void CScriptedSession::SaveScreenshots()
{
    CVX2710SFView* view = m_pFrame->GetView();
    bool ok = Save(m_pFrame, QStringLiteral("panel.png"));
    // Save stands left of && so that a failed picture does not keep the later ones from being
    // tried.
    ok = Save(view->GetDebuggerDlg()->Window(), QStringLiteral("console.png")) && ok;
    ok = Save(view->GetRegisterDlg()->Window(), QStringLiteral("registers.png")) && ok;
    CAboutDlg about(m_pFrame);
    ok = Save(&about, QStringLiteral("about.png")) && ok;
    m_bSucceeded = ok;
}

bool CScriptedSession::Save(QWidget* pWidget, const QString& name)
{
    const QString path = QDir(m_strDir).filePath(name);
    if (pWidget && pWidget->grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "vxb2710: cannot write %s\n", QFile::encodeName(path).constData());
    return false;
}

int RunScreenshot(const char* dir, int argc, char** argv)
{
    CSerialLog::Start();
    int status = 1;
    {
        QApplication app(argc, argv);
        const QString folder = QFile::decodeName(dir);
        if (!QDir().mkpath(folder))
            std::fprintf(stderr, "vxb2710: cannot create the folder %s\n", dir);
        else
        {
            CVXB2710App theApp;
            theApp.InitInstance();
            CScriptedSession session(theApp.GetMainFrame(),
                                     {QStringLiteral("?"), QStringLiteral("get RVol"), QStringLiteral("ver")}, folder);
            session.Start();
            status = theApp.Run();
            if (!session.Succeeded())
                status = 1;
        }
    }
    // The log stops only after the block above has destroyed the session, the program object and
    // the QApplication.
    CSerialLog::Stop();
    return status;
}
