/*
 * Tests the program at two levels. ShellTest runs the application object inside the test process
 * and looks at its widgets, while ProgramTest starts the built program as a child and judges it by
 * exit code, error output, written files and the bytes that reach a port. Both put
 * pseudo-terminals behind COM1 and COM2 through environment variables, which must be set before
 * the program starts. The settings are prepared first as well, and the stored port is read back
 * only after the window or the child has gone. The first kind shares one settings store, emptied
 * before each test; the second has a private configuration folder.
 */
#include "support/ViewFixture.h"

#include "app/AboutDlg.h"
#include "app/ColourScheme.h"
#include "app/MainFrame.h"
#include "app/VXB2710App.h"
#include "console/DebuggerDlg.h"
#include "panel/MainMenu.h"
#include "panel/PanelForm.h"
#include "regdialog/RegisterDlg.h"

#include "Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <optional>

using testsupport::PumpUntil;

namespace
{
// The names are spelled out, so the tests hold the program to this place in the store. They match
// the path ProgramTest uses: the organisation is the folder, the application the .conf file.
QSettings Store()
{
    return QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("VXB2710"));
}

// The whole program in this process, with the real settings store of the
// test's private configuration folder, emptied first.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is emptied before the application starts, or the port stored by the test
        // before would be taken up.
        Store().clear();
        m_pApp = std::make_unique<CVXB2710App>();
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pFrame = m_pApp->GetMainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    }

    // The application goes while the pseudo-terminals and their variables still exist, since
    // members are destroyed after TearDown.
    void TearDown() override { m_pApp.reset(); }

    // Goes through m_pFrame, which turns null once the window is deleted, so it must not be called
    // after a test has closed the frame.
    CVX2710SFView* View() const { return m_pFrame->GetView(); }

    CTempDir m_dir;
    // The pseudo-terminals stand before the variables, whose initialisers read their paths.
    CPseudoTerminal m_com1;
    CPseudoTerminal m_com2;
    CScopedEnv m_env1{"VXB2710_COM1", m_com1.SlavePath()};
    CScopedEnv m_env2{"VXB2710_COM2", m_com2.SlavePath()};
    std::unique_ptr<CVXB2710App> m_pApp;
    // Becomes null by itself when the frame is deleted; the closing tests wait for just that.
    QPointer<CMainFrame> m_pFrame;
};

TEST_F(ShellTest, MainWindowIsCaptionedMenuAndViewOnly)
{
    EXPECT_EQ(m_pFrame->windowTitle(), "Control Panel - VXB2710");
    EXPECT_EQ(m_pFrame->centralWidget(), View());
    EXPECT_TRUE(m_pFrame->findChildren<QToolBar*>().isEmpty());
    EXPECT_TRUE(m_pFrame->findChildren<QStatusBar*>().isEmpty());
    EXPECT_FALSE(m_pFrame->menuBar()->actions().isEmpty());
    EXPECT_EQ(View()->size(), View()->sizeHint());
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(m_pFrame->minimumSize(), m_pFrame->maximumSize());
    EXPECT_FALSE(m_pFrame->windowIcon().isNull());
}

TEST_F(ShellTest, WindowIconIsRenderedFromTheSvgAtEveryThemeSize)
{
    const QIcon icon = QApplication::windowIcon();
    // The list is compared as a whole, so a missing size, an extra one or another order fails.
    EXPECT_EQ(icon.availableSizes(),
              (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    // The tile's blue fills the middle of the left edge; the corner stays clear.
    const QImage image = icon.pixmap(64, 64).toImage();
    EXPECT_EQ(image.pixelColor(4, 32), QColor(0x30, 0x8c, 0xc6));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(ShellTest, FirstStartWithoutSettingsOpensCom1AndPrintsNothing)
{
    // The store is empty here, so the 1 is the program's own default.
    EXPECT_EQ(View()->GetProcessor().GetRememberedPort(), 1);
    View()->GetProcessor().RunCommand("ver");
    EXPECT_NE(m_com1.ReadUntil("ver\r").find("ver\r"), std::string::npos);
    View()->OpenConsole();
    // The text is compared in full, so a message about a missing setting or the opened port would
    // fail the test. Nothing answers "ver" on the pseudo-terminal, so no reply shows up either.
    EXPECT_EQ(View()->GetDebuggerDlg()->OutputEdit()->toPlainText(), "VXB2710 Debugger\n? for help\n");
}

TEST_F(ShellTest, AboutBoxShowsTheVersionAndClosesWithEnterOrEscape)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
    {
        QString title;
        QString version;
        QString versionTip;
        bool okIsDefault = false;
        QTimer probe;
        // Triggering About returns only after the box has closed, so the box is examined and
        // closed from a timer that runs in its event loop.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            // The box may not be up yet; the next tick, 10 ms later, looks again.
            if (!about)
                return;
            // Stopped before the key is sent, so no later tick handles a box that is already
            // closing.
            probe.stop();
            // The values are copied out and checked after the box has gone. If it never gave them,
            // they keep their initial values and the checks fail.
            title = about->windowTitle();
            version = about->VersionLabel()->text();
            versionTip = about->VersionLabel()->toolTip();
            okIsDefault = about->OkButton()->isDefault();
            QTest::keyClick(about, key);
        });
        // Has to run before the trigger, which blocks until the key closes the box.
        probe.start(10);
        m_pFrame->GetMenu()->Action(CMainFrame::kCommandAbout)->trigger();
        EXPECT_EQ(title, "About VXB2710");
        EXPECT_EQ(version, "VXB2710.exe v1.0");
        // The label keeps a fixed text, and the program's real version is in its tool tip.
        EXPECT_EQ(versionTip, QStringLiteral("Version ") + QLatin1String(kProgramVersion));
        EXPECT_TRUE(okIsDefault);
    }
}

TEST_F(ShellTest, AcceleratorsReachTheView)
{
    struct SCase
    {
        QKeySequence key;
        const char* pszSent;
    };
    const SCase cases[] = {{QKeySequence(Qt::CTRL | Qt::Key_R), "r\r"}, {QKeySequence(Qt::CTRL | Qt::Key_S), "rd\r"}};
    // Qt delivers shortcuts to the active window, so the keys wait until the frame is active.
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    for (const SCase& c : cases)
    {
        // Earlier bytes could pass for the answer: a "ver\r" sent before contains the "r\r"
        // expected from Ctrl+R.
        m_com1.ClearReceived();
        QTest::keySequence(m_pFrame, c.key);
        EXPECT_NE(m_com1.ReadUntil(c.pszSent).find(c.pszSent), std::string::npos) << c.key.toString().toStdString();
    }
    QTest::keyClick(m_pFrame, Qt::Key_F2);
    EXPECT_TRUE(View()->GetRegisterDlg()->HasWindow());
    // F3 has no handler.
    QTest::keyClick(m_pFrame, Qt::Key_F3);
}

namespace
{
// The room a button's style leaves for its text.
QRect TextRoom(const QAbstractButton& button)
{
    // A check box shares its width with the check mark, so the style is asked for the part beside
    // it. Other buttons are measured as push buttons, whose frame and margins are taken off.
    if (const auto* box = qobject_cast<const QCheckBox*>(&button))
    {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

// How far the ink of the text reaches from where it starts.
int TextWidth(const QWidget& widget, QString text)
{
    // The sign marks the shortcut letter and is not drawn, so it must not count towards the width.
    text.remove(QLatin1Char('&'));
    // right() is the last inked column counted from the start of the text at 0, so one is added to
    // get a width: column 41 means 42 columns. A gap before the first letter is included.
    return widget.fontMetrics().tightBoundingRect(text).right() + 1;
}
}

// Every text of the panel, the console and the register details fits its
// control at the platform's fonts and check marks.
TEST_F(ShellTest, NoTextIsCutOff)
{
    // Both windows are opened first, because invisible controls are skipped below and would be
    // left unchecked.
    View()->OpenConsole();
    View()->OpenRegisterDialog();
    const QWidget* windows[] = {View(), View()->GetDebuggerDlg()->Window(), View()->GetRegisterDlg()->Window()};
    for (const QWidget* window : windows)
    {
        ASSERT_NE(window, nullptr);
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        {
            // With room for 40 columns, a text of 41 still passes and one of 42 fails. Labels
            // further down get no such extra column.
            if (button->isVisible())
            {
                // The last column of ink may touch the edge.
                EXPECT_LE(TextWidth(*button, button->text()), TextRoom(*button).width() + 1)
                    << button->text().toStdString();
            }
        }
        for (const QLabel* label : window->findChildren<QLabel*>())
        {
            if (label->isVisible())
            {
                EXPECT_LE(TextWidth(*label, label->text()), label->contentsRect().width())
                    << label->text().toStdString();
            }
        }
    }
}

TEST_F(ShellTest, ExitStoresTheRememberedPort)
{
    // Port 2 differs from the default 1, so a stored 2 can only come from this run.
    View()->GetProcessor().RunCommand("open 2");
    ASSERT_EQ(View()->GetProcessor().GetRememberedPort(), 2);
    View()->OpenConsole();
    View()->OpenRegisterDialog();
    m_pFrame->GetMenu()->Action(CMainFrame::kCommandExit)->trigger();
    // The frame is deleted from the event loop, so events are pumped until the pointer is null,
    // and the store is read after that.
    ASSERT_TRUE(PumpUntil([&] { return m_pFrame.isNull(); }));
    EXPECT_EQ(Store().value("Comm/Port").toInt(), 2);
}

TEST_F(ShellTest, CloseBoxStoresTheRememberedPortToo)
{
    View()->GetProcessor().RunCommand("open 2");
    // Takes the way of the window's close box instead of the menu, with the same result expected.
    m_pFrame->close();
    ASSERT_TRUE(PumpUntil([&] { return m_pFrame.isNull(); }));
    EXPECT_EQ(Store().value("Comm/Port").toInt(), 2);
}

TEST_F(ShellTest, EndRequestDismissesAModalBoxAndStoresThePort)
{
    View()->GetProcessor().RunCommand("open 2");
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()))
        {
            probe.stop();
            // Called from inside the About box's own event loop, as a request to end could arrive
            // while a box is open.
            m_pFrame->OnEndRequest();
        }
    });
    probe.start(10);
    // Returns only when the box has gone. If the end request did not dismiss it, the test would
    // stay here.
    m_pFrame->GetMenu()->Action(CMainFrame::kCommandAbout)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return m_pFrame.isNull(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Store().value("Comm/Port").toInt(), 2);
}

// The built program as a child, with its own settings and working folder.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // This is where QSettings in the child looks under XDG_CONFIG_HOME: a folder for the
        // organisation and a file for the application.
        QSettings settings(m_home.filePath("Local AppWizard-Generated Applications/VXB2710.conf"),
                           QSettings::IniFormat);
        settings.setValue("Comm/Port", 1);
        // Written out now, since another process is going to read the file.
        settings.sync();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VXB2710_COM1", QString::fromStdString(m_com1.SlavePath()));
        env.insert("VXB2710_COM2", QString::fromStdString(m_com2.SlavePath()));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_home.path());
        // The child's error output appears among the test's own, which helps to explain a failure.
        // A test that reads it has to switch to separate channels.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        // The child is still running if Run timed out. Waiting after the kill makes sure it has
        // ended before its folder is removed.
        if (m_process.state() != QProcess::NotRunning)
        {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Runs the program to its end; the exit code, or none after a crash or
    // time-out.
    std::optional<int> Run(const QStringList& arguments)
    {
        m_process.start(VXB_PROGRAM, arguments);
        // A start that fails ends up here as well. An empty optional equals no number, so a
        // comparison with any exit code fails.
        if (!m_process.waitForFinished(60000) || m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }

    int StoredPort() const
    {
        // A new object reads the file as the child left it. A missing key gives 0, which differs
        // from both ports used here.
        QSettings settings(m_home.filePath("Local AppWizard-Generated Applications/VXB2710.conf"),
                           QSettings::IniFormat);
        return settings.value("Comm/Port").toInt();
    }

    // The process is declared last and so destroyed first, before the pseudo-terminals and the
    // folder it works with.
    QTemporaryDir m_home;
    CPseudoTerminal m_com1;
    CPseudoTerminal m_com2;
    QProcess m_process;
};

TEST_F(ProgramTest, QuitEndsWithoutStoringThePort)
{
    EXPECT_EQ(Run({"--type", "open 2", "--type", "ver", "--type", "quit"}), 0);
    // The lines really ran: COM2 was opened and got the command.
    EXPECT_NE(m_com2.ReadUntil("ver\r", std::chrono::milliseconds(2000)).find("ver\r"), std::string::npos);
    // The 1 comes from SetUp: the run had opened port 2, but "quit" left the stored value alone.
    EXPECT_EQ(StoredPort(), 1);
}

// A setup file opened from the desktop: loaded as File > Load Setup loads a
// chosen file, spaces in its name and all, once the panel has painted.
TEST_F(ProgramTest, LoadsTheSetupFileNamedOnTheCommandLine)
{
    const QString setup = m_home.filePath("lab setup.txt");
    QFile file(setup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("wr 1234\n");
    // Closing writes the buffered line to disk before the child reads the file.
    file.close();
    QProcessEnvironment env = m_process.processEnvironment();
    // Without this the windowed program would stay in its event loop until Run gives up after 60
    // seconds.
    env.insert("VXB2710_EXIT_AFTER_PAINT", "1");
    m_process.setProcessEnvironment(env);

    EXPECT_EQ(Run({setup}), 0);
    EXPECT_NE(m_com1.ReadUntil("wr 1234\r").find("wr 1234\r"), std::string::npos);
    // The log's name is the whole file name with .log added, here "lab setup.txt.log", in the same
    // folder.
    QFile log(setup + ".log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("> wr 1234\n"));
}

TEST_F(ProgramTest, SetupFileThatCannotBeOpenedEndsBeforeAnyWindow)
{
    // A folder exists and so needs a reason of its own, unlike a missing file.
    ASSERT_TRUE(QDir(m_home.path()).mkdir("folder"));
    struct SCase
    {
        QString strArg;
        const char* pszWhy;
    };
    const SCase cases[] = {{m_home.filePath("missing.txt"), "No such file or directory"},
                           {m_home.filePath("folder"), "it is a folder"},
                           {QString(), "No such file or directory"}};
    // Replaces the forwarding chosen in SetUp, which would leave nothing to read here.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.strArg.toStdString());
        EXPECT_EQ(Run({c.strArg}), 1);
        const QString err = QString::fromLocal8Bit(m_process.readAllStandardError());
        // The message has to be the very first output, so a warning printed ahead of it fails too.
        EXPECT_TRUE(err.startsWith("vxb2710: cannot open setup file \"" + c.strArg + "\": ")) << err.toStdString();
        EXPECT_TRUE(err.contains(c.pszWhy)) << err.toStdString();
        EXPECT_TRUE(m_process.readAllStandardOutput().isEmpty());
    }
    // Ended before start-up: no serial log, no port opened, nothing stored.
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("rs232err.txt")));
    // Takes what has arrived already without waiting, as the child has ended.
    EXPECT_EQ(m_com1.ReadFor(0), "");
}

TEST_F(ProgramTest, ScreenshotModeWritesItsPictures)
{
    // The folder is not created here; the program has to do that.
    const QString dir = m_home.filePath("shots");
    EXPECT_EQ(Run({"--screenshot", dir}), 0);
    for (const char* name : {"panel.png", "console.png", "registers.png", "about.png"})
    {
        // The image is null if the file is missing as well as if it cannot be decoded.
        const QImage image(QDir(dir).filePath(name));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 200) << name;
    }
    EXPECT_NE(m_com1.ReadUntil("ver\r").find("ver\r"), std::string::npos);
}

// Scaled by two and on a dark palette the pictures still show every diagram
// line: the receive and transmit lines at the left edge, in the line colour
// and not in the background's.
TEST_F(ProgramTest, ScaledAndDarkScreenshotsShowTheDiagramLines)
{
    // This form is built just for its geometry and never shown. Its positions are in unscaled
    // pixels and are multiplied by the scale below.
    QWidget host;
    const CPanelForm form(&host);
    const auto centreY = [&](int id) {
        const QRect r = form.Control(id)->geometry();
        // Half of twice the top plus the height: top 20 and height 16 give 28, where
        // QRect::center() would give 27, as its bottom is the last row inside.
        return (r.top() + r.top() + r.height()) / 2;
    };
    // The check stops 8 pixels before this control's left edge.
    const int lineEnd = form.Control(1116)->geometry().left() - 8;
    const QColor darkText = DarkPalette().color(QPalette::Active, QPalette::WindowText);
    struct SCase
    {
        const char* pszName;
        QStringList palette;
        int nScale;
        QColor line;
    };
    const SCase cases[] = {
        {"scaled", {}, 2, QColor(0, 0, 0)},
        {"dark", {"--palette", "dark"}, 1, darkText},
        {"dark-scaled", {"--palette", "dark"}, 2, darkText},
    };
    for (const SCase& c : cases)
    {
        // The environment carries over from case to case, so the scale is set each time; the
        // "dark" case puts the 2 of the case before back to 1.
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert("QT_SCALE_FACTOR", QString::number(c.nScale));
        m_process.setProcessEnvironment(env);
        const QString dir = m_home.filePath(c.pszName);
        ASSERT_EQ(Run(c.palette + QStringList{"--screenshot", dir}), 0) << c.pszName;
        const QImage image(QDir(dir).filePath("panel.png"));
        ASSERT_FALSE(image.isNull()) << c.pszName;
        EXPECT_EQ(image.width(), form.FormSize().width() * c.nScale) << c.pszName;
        // The menu bar is above the panel.
        const int menuBar = image.height() / c.nScale - form.FormSize().height();
        ASSERT_GT(menuBar, 0) << c.pszName;
        for (int id : {103, 104})
        {
            // With a menu bar of 30, a line centred at 100 in the form lies at row 260 of a
            // picture scaled by two. The columns below go up by the scale too, one sample for each
            // unscaled pixel.
            const int y = (menuBar + centreY(id)) * c.nScale;
            // Taken four unscaled pixels above the line. If it had the line's colour, finding that
            // colour along the row would prove nothing.
            const QColor background = image.pixelColor(2, y - 4 * c.nScale);
            EXPECT_NE(background, c.line) << c.pszName;
            // The transmit line ends in its arrowhead two pixels from the edge.
            for (int x = 3 * c.nScale; x < lineEnd * c.nScale; x += c.nScale)
                ASSERT_EQ(image.pixelColor(x, y), c.line) << c.pszName << " " << id << " at " << x;
        }
    }
}
}
