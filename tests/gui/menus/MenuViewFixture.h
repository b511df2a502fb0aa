#pragma once

// A signal-flow view with its menu bar on the offscreen platform: the real
// processor, the platform services faked (message boxes and file dialogs
// recorded), and no port behind COM1 to COM4 unless a test puts one there.

#include "engine/EngineFakes.h"

#include "panel/MainMenu.h"
#include "panel/SFView.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menutest
{
constexpr int kDeadlineMs = 10000;

// Handles events until the condition holds or the deadline passes.
inline bool PumpUntil(const std::function<bool()>& condition, int deadlineMs = kDeadlineMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Everything posted so far, and what that posts in turn, is handled.
inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class CMenuViewFixture : public ::testing::Test
{
protected:
    // com[n] is the device behind COM(n+1); COM1 is the one opened at start.
    explicit CMenuViewFixture(std::vector<std::string> devices = {})
    {
        devices.resize(4);
        for (int n = 0; n < 4; ++n)
        {
            const std::string device = devices[n].empty() ? "/nonexistent/vxb-menus-test" : devices[n];
            m_apEnv.push_back(std::make_unique<CScopedEnv>("VXB2710_COM" + std::to_string(n + 1), device));
        }
        m_platform.m_mapSettings["Comm/Port"] = 1;
    }

    void SetUp() override
    {
        m_pMenu = new CMainMenu(&m_menuBar);
        m_pView = std::make_unique<CVX2710SFView>(&m_platform);
        m_pView->SetMenu(m_pMenu);
        // As the main window routes them.
        QObject::connect(m_pMenu, &CMainMenu::Command, m_pView.get(), &CVX2710SFView::OnCommand);
        m_pView->show();
        m_pView->OnInitialUpdate();
        Pump();
    }
    void TearDown() override { m_pView.reset(); }

    CCommandProcessor& Processor() { return m_pView->GetProcessor(); }
    int Get(const std::string& field) { return Processor().GetBitfield(field, 1); }
    bool Marked(int id) const
    {
        QAction* pAction = m_pMenu->Action(id);
        EXPECT_NE(pAction, nullptr) << "no item " << id;
        return pAction && pAction->isChecked();
    }
    // The items of the list that carry a mark.
    std::vector<int> MarkedOf(const std::vector<int>& ids) const
    {
        std::vector<int> marked;
        for (int id : ids)
        {
            if (Marked(id))
                marked.push_back(id);
        }
        return marked;
    }
    std::vector<int> Registers()
    {
        std::vector<int> words;
        for (int r = 0; r < 6; ++r)
        {
            int word = 0;
            Processor().GetRegister(r, word, 1);
            words.push_back(word);
        }
        return words;
    }

    std::vector<std::unique_ptr<CScopedEnv>> m_apEnv;
    CFakePlatform m_platform;
    QMenuBar m_menuBar;
    CMainMenu* m_pMenu = nullptr; // owned by the menu bar
    std::unique_ptr<CVX2710SFView> m_pView;
};
}
