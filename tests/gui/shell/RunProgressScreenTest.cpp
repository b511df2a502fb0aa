// The run progress on a real X server (Xvfb, xcb platform): while a run
// keeps the event loop away, what another X client sees of the main window
// is what the window draws now, with the label at the current line and no
// trace of the file dialog that closed just before the run.

#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/ProgramRun.h"
#include "support/Pump.h"
#include "support/QtTestEnvironment.h"

#include "app/MainFrame.h"
#include "app/MenuBarCorner.h"
#include "app/RunProgress.h"
#include "console/ControlIds.h"
#include "engine/CommandProcessor.h"
#include "panel/SFView.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::WriteFile;

namespace
{
// The file dialog stands in as a window of its own over the main window,
// shown and closed again before the run, as the real dialog is.
class CDialogPlatform : public CFakePlatform
{
public:
    std::function<void()> m_fnDialog;

    std::string OpenFileDialog() override
    {
        if (m_fnDialog)
            m_fnDialog();
        return CFakePlatform::OpenFileDialog();
    }
};

class RunProgressScreenTest : public ::testing::Test
{
protected:
    RunProgressScreenTest() : m_com1("VXB2710_COM1", (m_dir.Path() / "absent").string()) {}

    void SetUp() override
    {
        m_pFrame = new CMainFrame(&m_platform, QStringLiteral("Control Panel"));
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pLabel = m_pFrame->GetCorner()->findChild<CRunProgress*>();
        ASSERT_NE(m_pLabel, nullptr);
    }

    void TearDown() override { delete m_pFrame.data(); }

    // What another X client sees of the screen's rectangle.
    QImage Screen(const QRect& rect)
    {
        const std::string file = (m_dir.Path() / ("grab" + std::to_string(m_nGrabs++) + ".png")).string();
        CChildProcess::SOptions options;
        options.args = {VXB_SCREEN_GRAB,
                        std::to_string(rect.x()),
                        std::to_string(rect.y()),
                        std::to_string(rect.width()),
                        std::to_string(rect.height()),
                        file};
        options.bStdinNull = true;
        const SProgramRun run = RunProgram(options);
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }

    QRect OnScreen() const { return QRect(m_pFrame->mapToGlobal(QPoint(0, 0)), m_pFrame->size()); }

    // The window as it draws itself now.
    QImage Drawn() const { return m_pFrame->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    CTempDir m_dir;
    CScopedEnv m_com1;
    CDialogPlatform m_platform;
    QPointer<CMainFrame> m_pFrame;
    CRunProgress* m_pLabel = nullptr;
    int m_nGrabs = 0;
};

TEST_F(RunProgressScreenTest, TheScreenShowsTheWindowAndTheCurrentLineDuringTheRun)
{
    WriteFile("s.txt", "pause\npause\n");
    m_platform.m_astrDialogPaths.push_back((m_dir.Path() / "s.txt").string());

    QWidget dialog;
    dialog.setWindowFlag(Qt::X11BypassWindowManagerHint);
    dialog.setAutoFillBackground(true);
    QPalette red = dialog.palette();
    red.setColor(QPalette::Window, Qt::red);
    dialog.setPalette(red);
    const QRect frame = OnScreen();
    dialog.setGeometry(frame.adjusted(frame.width() / 4, frame.height() / 4, -frame.width() / 4, -frame.height() / 4));
    bool dialogSeen = false;
    m_platform.m_fnDialog = [&] {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            const QImage centre = Screen(QRect(dialog.geometry().center(), QSize(4, 4)));
            return !centre.isNull() && centre.pixel(0, 0) == QColor(Qt::red).rgb();
        }));
        dialogSeen = true;
        dialog.hide();
    };

    std::vector<QImage> screens;
    std::vector<QImage> drawn;
    std::vector<std::string> texts;
    m_platform.m_fnOnPause = [&] {
        texts.push_back(m_pLabel->text().toStdString());
        screens.push_back(Screen(OnScreen()));
        drawn.push_back(Drawn());
    };
    m_pFrame->OnCommand(kCommandLoadSetup);

    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(texts, (std::vector<std::string>{"s.txt: 1 of 2", "s.txt: 2 of 2"}));
    ASSERT_EQ(screens.size(), 2u);
    for (std::size_t i = 0; i < screens.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(screens[i].size(), drawn[i].size());
        if (screens[i] != drawn[i])
        {
            screens[i].save(QString::fromStdString((m_dir.Path() / "failed-screen.png").string()));
            ADD_FAILURE() << "the screen differs from the window's own drawing";
        }
    }
    // The line number changed on the screen.
    EXPECT_NE(screens[0], screens[1]);
}
}

// Xvfb on a free display, picked by the server itself.
int main(int argc, char** argv)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 1;
    const pid_t server = ::fork();
    if (server == 0)
    {
        ::close(fds[0]);
        // Its probing of taken displays is noise.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    ::close(fds[0]);
    if (server < 0 || display.empty())
    {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int status = 1;
    {
        CQtTestEnvironment environment;
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return status;
}
