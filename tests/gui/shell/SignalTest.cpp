// The program as a process against the virtual board, ended by the signals
// a desktop session, a closing terminal and kill send: each ends the run as
// File > Exit does, closing the port and storing it.

#include "support/BoardProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace
{
using namespace std::chrono_literals;

struct SMode
{
    const char* pszName;
    bool bBatch;
};

const SMode kModes[] = {{"windowed", false}, {"batch", true}};

struct SSignal
{
    int n;
    int nStatus;
};

const SSignal kSignals[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};

// Whether the process still has signal n pending, not yet taken by a
// handler (the ShdPnd mask of /proc/<pid>/status).
bool IsPending(qint64 pid, int n)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
    {
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (n - 1)) & 1;
    }
    return false;
}

// COM1, the stored port, leads nowhere; the board is COM2, opened by the
// run itself, so only an orderly end stores 2.
class SignalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_FALSE(m_board.GetSlavePath().empty());
        SettingsFile().setValue("Comm/Port", 1);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VXB2710_COM1", m_home.filePath("absent"));
        env.insert("VXB2710_COM2", QString::fromStdString(m_board.GetSlavePath()));
        // The variable that once typed console lines does nothing now: were
        // it read, the windowed runs would quit without storing.
        env.insert("VXB2710_CONSOLE_INPUT", "quit");
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_home.path());
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }

    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning)
        {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QSettings SettingsFile() const
    {
        return QSettings(m_home.filePath("Local AppWizard-Generated Applications/VXB2710.conf"), QSettings::IniFormat);
    }

    int StoredPort() const { return SettingsFile().value("Comm/Port").toInt(); }

    // Starts the program, which opens COM2 and then waits: the windowed
    // program in its event loop, batch mode in a script of the given lines.
    bool StartOnCom2(const SMode& mode, const QString& script = QStringLiteral("open 2\n"))
    {
        if (mode.bBatch)
        {
            QFile file(m_home.filePath("s.txt"));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(script.toUtf8());
            file.close();
            m_process.start(VXB_PROGRAM, {"--settle", "60000", "--batch", "s.txt"});
        }
        else
            m_process.start(VXB_PROGRAM, {"--type", "open 2"});
        return m_process.waitForStarted(30000) && m_board.ReadLine(30s) == "opened";
    }

    // The exit status, or none after a crash or time-out.
    std::optional<int> WaitForEnd()
    {
        if (!m_process.waitForFinished(30000) || m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }

    QTemporaryDir m_home;
    CBoardProcess m_board{{"--report-opens"}};
    QProcess m_process;
};

TEST_F(SignalTest, EachSignalClosesThePortAndStoresIt)
{
    for (const SMode& mode : kModes)
    {
        for (const SSignal& signal : kSignals)
        {
            SCOPED_TRACE(std::string(mode.pszName) + " signal " + std::to_string(signal.n));
            SettingsFile().setValue("Comm/Port", 1);
            ASSERT_TRUE(StartOnCom2(mode));
            ::kill(static_cast<pid_t>(m_process.processId()), signal.n);
            EXPECT_EQ(WaitForEnd(), signal.nStatus);
            EXPECT_EQ(m_board.ReadLine(), "closed");
            EXPECT_EQ(StoredPort(), 2);
            // The serial layer went down through its destructor.
            QFile log(m_home.filePath("rs232err.txt"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_TRUE(log.readAll().endsWith("CRS232::~CRS232() complete.\n"));
            // Nothing of the signal on standard output: batch mode prints
            // exactly the script's lines.
            const QByteArray out = m_process.readAllStandardOutput();
            if (mode.bBatch)
                EXPECT_EQ(out.toStdString(),
                          "s.txt> open 2\nOpened COM2\nScript \"s.txt\" complete.  Logged to \"s.txt.log\".\n");
            else
                EXPECT_EQ(out.toStdString(), "");
        }
    }
}

TEST_F(SignalTest, SecondSignalEndsAtOnce)
{
    // The first signal waits for the script's "delay" to end; the second
    // does not, and the port is not stored.
    const SMode& batch = kModes[1];
    ASSERT_TRUE(StartOnCom2(batch, QStringLiteral("open 2\ndelay 600000\n")));
    const auto pid = static_cast<pid_t>(m_process.processId());
    ::kill(pid, SIGTERM);
    // Two signals pending at once are taken in any order.
    const QDeadlineTimer deadline(30000);
    while (IsPending(pid, SIGTERM) && !deadline.hasExpired())
        QThread::msleep(1);
    ::kill(pid, SIGINT);
    EXPECT_EQ(WaitForEnd(), 130);
    EXPECT_EQ(m_board.ReadLine(), "closed");
    EXPECT_EQ(StoredPort(), 1);
}
}
