#pragma once

// A signal-flow view on the offscreen platform with the real processor,
// platform services faked, and COM1 behind a pseudo-terminal or nowhere.

#include "engine/EngineFakes.h"

#include "panel/SFView.h"
#include "registers/RegisterBank.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace paneltest
{
constexpr int kDeadlineMs = 10000;

// The text a control shows: label text, group-box caption, button text.
inline std::string Text(QWidget* pWidget)
{
    if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        return pLabel->text().toStdString();
    if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
        return pGroup->title().toStdString();
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        return pButton->text().toStdString();
    return std::string();
}

inline bool IsChecked(QWidget* pWidget)
{
    auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
    return pButton && pButton->isChecked();
}

// Everything posted so far, and what that posts in turn, is handled.
inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A view whose COM1 is the given device (a path that does not exist: no
// port). The view is shown and has had its initial update and first refresh.
class CViewFixture : public ::testing::Test
{
protected:
    explicit CViewFixture(const std::string& com1 = "/nonexistent/vxb-panel-test")
        : m_env("VXB2710_COM1", com1)
    {
        m_platform.m_mapSettings["Comm/Port"] = 1;
    }

    void SetUp() override
    {
        m_pView = std::make_unique<CVX2710SFView>(&m_platform);
        m_pView->show();
        m_pView->OnInitialUpdate();
        Pump();
    }
    void TearDown() override { m_pView.reset(); }

    QWidget* Control(int id) const
    {
        QWidget* pWidget = m_pView->Control(id);
        EXPECT_NE(pWidget, nullptr) << "no control " << id;
        return pWidget;
    }
    std::string TextOf(int id) const { return Text(Control(id)); }
    int Get(const std::string& field) { return m_pView->GetProcessor().GetBitfield(field, 1); }
    int Register(int index)
    {
        int word = 0;
        m_pView->GetProcessor().GetRegister(index, word, 1);
        return word;
    }

    CScopedEnv m_env;
    CFakePlatform m_platform;
    std::unique_ptr<CVX2710SFView> m_pView;
};

// Constructed before the view fixture, which needs the device's name.
struct SPtyHolder
{
    CPseudoTerminal m_pty;
};

// A view with COM1 open on a pseudo-terminal; the test plays the board.
class CWiredViewFixture : protected SPtyHolder, public CViewFixture
{
protected:
    CWiredViewFixture() : CViewFixture(m_pty.SlavePath()) {}

    void SetUp() override
    {
        CViewFixture::SetUp();
        ASSERT_EQ(m_pView->GetProcessor().GetRememberedPort(), 1);
        m_pty.ClearReceived();
    }

    // What the program wrote to the port, once it holds text.
    std::string WaitForWire(const std::string& text) { return m_pty.ReadUntil(text); }
    // What the program wrote to the port within a short while.
    std::string WireNow() { return m_pty.ReadFor(50); }

    // The board answers "rd" with the six words.
    void BoardReadBack(const std::vector<std::string>& words)
    {
        std::string lines = "rd\r\n";
        for (const std::string& word : words)
            lines += word + "\r\n";
        lines += ">\r\nok\r\n";
        m_pty.Write(lines);
    }
};
}
