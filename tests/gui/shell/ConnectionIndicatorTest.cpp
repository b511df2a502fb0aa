// The connection indicator in the menu bar's corner, on the real main window
// with the real virtual board behind COM1: it follows the port through open,
// read-back, "close", a write to the closed port, a failed open and a lost
// device, whatever changed it.

#include "support/BoardProcess.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/Pump.h"

#include "app/ConnectionIndicator.h"
#include "app/MainFrame.h"
#include "app/MenuBarCorner.h"
#include "console/DebuggerDlg.h"
#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"
#include "panel/MainMenu.h"
#include "panel/SFView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
// The board's stable name is a link that it makes itself, as udev makes
// /dev/serial/by-id; COM2 leads nowhere.
class ConnectionIndicatorTest : public ::testing::Test
{
protected:
    explicit ConnectionIndicatorTest(std::vector<std::string> boardArgs = {})
        : m_link((m_dir.Path() / "board").string())
        , m_com1("VXB2710_COM1", m_link)
        , m_com2("VXB2710_COM2", (m_dir.Path() / "absent").string())
    {
        boardArgs.insert(boardArgs.end(), {"--link", m_link});
        m_pBoard = std::make_unique<CBoardProcess>(boardArgs);
        m_platform.m_mapSettings["Comm/Port"] = 1;
    }

    void SetUp() override
    {
        ASSERT_FALSE(m_pBoard->GetSlavePath().empty());
        m_pFrame = new CMainFrame(&m_platform, QStringLiteral("Control Panel"));
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pIndicator = m_pFrame->GetCorner()->findChild<CConnectionIndicator*>();
        ASSERT_NE(m_pIndicator, nullptr);
    }

    void TearDown() override { delete m_pFrame.data(); }

    CCommandProcessor& Processor() { return m_pFrame->GetView()->GetProcessor(); }
    QString Text() const { return m_pIndicator->text(); }
    EConnectionLevel Level() const { return m_pIndicator->Shown().eLevel; }
    QString Named() const
    {
        const std::filesystem::path slave = m_pBoard->GetSlavePath();
        return QStringLiteral("COM1 ") + QString::fromStdString(slave.lexically_relative("/dev").string());
    }
    bool Marked(int id) const { return m_pFrame->GetMenu()->Action(id)->isChecked(); }

    CTempDir m_dir;
    std::string m_link;
    CScopedEnv m_com1, m_com2;
    std::unique_ptr<CBoardProcess> m_pBoard;
    CFakePlatform m_platform;
    QPointer<CMainFrame> m_pFrame;
    CConnectionIndicator* m_pIndicator = nullptr;
};

const QString kNotRead = QStringLiteral("panel not read from the board: Synchronize (Ctrl+S)");

TEST_F(ConnectionIndicatorTest, FollowsThePortWhateverChangedIt)
{
    // Opened at start-up, but the panel shows power-up defaults.
    EXPECT_EQ(Text(), Named() + QStringLiteral(": open, ") + kNotRead);
    EXPECT_EQ(Level(), EConnectionLevel::Warning);
    EXPECT_TRUE(m_pIndicator->toolTip().contains(QString::fromStdString(m_link)));

    // Synchronize: the board answers with all six words.
    m_pFrame->OnCommand(1130);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Text() == Named() + QStringLiteral(": open"); }))
        << Text().toStdString();
    EXPECT_EQ(Level(), EConnectionLevel::Good);

    // Commands on the GUI thread show at once, without the event loop.
    Processor().RunCommand("close");
    EXPECT_EQ(Text(), QStringLiteral("COM1: not open"));
    EXPECT_EQ(Level(), EConnectionLevel::Off);
    EXPECT_FALSE(Marked(32771));
    Processor().RunCommand("set RVol 5");
    EXPECT_EQ(Text(), QStringLiteral("COM1: not open, last write failed"));
    EXPECT_EQ(Level(), EConnectionLevel::Bad);

    Processor().RunCommand("open 2");
    EXPECT_EQ(Text(), QStringLiteral("COM2: not open, last write failed"));
    EXPECT_TRUE(m_pIndicator->toolTip().startsWith(QStringLiteral("Unable to open COM2 (%1): No such device")
                                                       .arg(QString::fromStdString(m_dir.Path() / "absent"))))
        << m_pIndicator->toolTip().toStdString();

    // The Port menu: a new connection, not read again yet.
    m_pFrame->GetMenu()->Action(32771)->trigger();
    EXPECT_EQ(Text(), Named() + QStringLiteral(": open, ") + kNotRead);
    EXPECT_TRUE(Marked(32771));
}

TEST_F(ConnectionIndicatorTest, OpensTheCornerMenu)
{
    EXPECT_EQ(m_pIndicator->menu(), m_pFrame->GetCorner()->Menu());
    EXPECT_EQ(m_pIndicator->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(m_pFrame->menuBar()->cornerWidget(Qt::TopRightCorner), m_pFrame->GetCorner());
    // The five menus of the bar are untouched.
    EXPECT_EQ(m_pFrame->menuBar()->actions().size(), 5);
}

// The corner takes only the room the menus leave: with the longest words
// and at the scales a desktop uses, every menu stays on the bar (none in the
// overflow button) and the indicator elides what does not fit.
TEST_F(ConnectionIndicatorTest, LeavesEveryMenuOnTheBar)
{
    QMenuBar* bar = m_pFrame->menuBar();
    ASSERT_EQ(Text(), Named() + QStringLiteral(": open, ") + kNotRead);
    for (const int pointSize : {0, 12, 16})
    {
        if (pointSize > 0)
        {
            QFont font = bar->font();
            font.setPointSize(pointSize);
            bar->setFont(font);
            m_pIndicator->setFont(font);
        }
        QTest::qWait(0);
        const QRect corner = m_pFrame->GetCorner()->geometry();
        for (QAction* menu : bar->actions())
        {
            const QRect place = bar->actionGeometry(menu);
            EXPECT_FALSE(place.isEmpty()) << menu->text().toStdString() << " at " << pointSize;
            EXPECT_LE(place.right(), corner.left()) << menu->text().toStdString() << " at " << pointSize;
        }
        const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(overflow == nullptr || !overflow->isVisible()) << pointSize;
        EXPECT_GE(m_pIndicator->width(), m_pIndicator->minimumSizeHint().width()) << pointSize;
        // Elided only where drawn: the words themselves stay whole.
        EXPECT_EQ(Text(), Named() + QStringLiteral(": open, ") + kNotRead);
    }
}

class LostDeviceTest : public ConnectionIndicatorTest
{
protected:
    LostDeviceTest() : ConnectionIndicatorTest({"--hangup-after", "1"}) {}
};

TEST_F(LostDeviceTest, ShowsTheDeviceLostByTheReceiveThread)
{
    Processor().RunCommand("ver");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Text() == Named() + QStringLiteral(": device lost"); }))
        << Text().toStdString();
    EXPECT_EQ(Level(), EConnectionLevel::Bad);
    // The port is still the program's, waiting for its device.
    EXPECT_TRUE(Marked(32771));
}

TEST_F(LostDeviceTest, ReopensWhenTheBoardIsBackUnderTheSameName)
{
    m_pFrame->GetView()->OpenConsole();
    Processor().RunCommand("ver");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Text() == Named() + QStringLiteral(": device lost"); }));
    ASSERT_GE(m_pBoard->WaitExit(std::chrono::seconds(10)), 0);

    // The board is back on a new pseudo-terminal, under the same name.
    m_pBoard = std::make_unique<CBoardProcess>(std::vector<std::string>{"--link", m_link});
    ASSERT_FALSE(m_pBoard->GetSlavePath().empty());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Text() == Named() + QStringLiteral(": open, ") + kNotRead; }))
        << Text().toStdString();
    EXPECT_TRUE(Marked(32771));

    // Said once on the console, and the port works.
    const QString reopened = QStringLiteral("COM1 reopened: %1 is back.").arg(QString::fromStdString(m_link));
    Processor().RunCommand("rd");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Level() == EConnectionLevel::Good; })) << Text().toStdString();
    EXPECT_EQ(m_pFrame->GetView()->GetDebuggerDlg()->OutputEdit()->toPlainText().count(reopened), 1);
    EXPECT_EQ(Processor().GetRememberedPort(), 1);
}
}
