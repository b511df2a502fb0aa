#pragma once

// A view with its processor on a pseudo-terminal behind COM1, for the
// console and register-details tests.

#include "engine/EngineFakes.h"

#include "panel/SFView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Pumps events until the condition holds or the time-out passes.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

class CViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pView = std::make_unique<CVX2710SFView>(&m_platform);
        m_pView->OnInitialUpdate();
        m_pView->show();
    }

    void TearDown() override
    {
        m_pView.reset();
    }

    // What the board received, once text is among it.
    bool BoardReceives(const std::string& text)
    {
        return m_pty.ReadUntil(text).find(text) != std::string::npos;
    }

    // Writes as the board would, serving the GUI thread while the pseudo-
    // terminal is full: the receive thread waits for it with each line.
    void BoardSends(const std::string& text)
    {
        const int fd = m_pty.MasterFd();
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        std::size_t done = 0;
        QDeadlineTimer deadline(20000);
        while (done < text.size() && !deadline.hasExpired())
        {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ::fcntl(fd, F_SETFL, flags);
        ASSERT_EQ(done, text.size());
    }

    CTempDir m_dir;
    CPseudoTerminal m_pty;
    CScopedEnv m_com1{"VXB2710_COM1", m_pty.SlavePath()};
    CFakePlatform m_platform;
    std::unique_ptr<CVX2710SFView> m_pView;
};
