#pragma once

// A signal-flow view on the offscreen platform with the real processor, the
// platform services faked (message boxes and file dialogs recorded), a fresh
// working folder, and no port behind COM1 to COM4 unless a test puts one
// there; with a menu bar routed to the view as the main window routes it,
// where the test asks for one.

#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/PseudoTerminal.h"
#include "support/Pump.h"

#include "panel/MainMenu.h"
#include "panel/SFView.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class QPoint;
class QSlider;
class QWidget;

namespace testsupport
{
// The text a control shows: label text, group-box caption, button text.
std::string Text(QWidget* pWidget);
bool IsChecked(QWidget* pWidget);
// Where the slider draws its thumb, in its own coordinates.
QPoint SliderHandleCentre(QSlider* pSlider);
}

class CViewFixture : public ::testing::Test
{
protected:
    enum class EMenu
    {
        None,
        Routed
    };

    // devices[n] is the device behind COM(n+1); COM1 is the one opened at
    // start. The view is shown and has had its initial update and first
    // refresh once SetUp has run.
    explicit CViewFixture(std::vector<std::string> devices = {}, EMenu menu = EMenu::None);

    void SetUp() override;
    void TearDown() override;

    CCommandProcessor& Processor() { return m_pView->GetProcessor(); }
    QWidget* Control(int id) const;
    std::string TextOf(int id) const { return testsupport::Text(Control(id)); }
    int Get(const std::string& field) { return Processor().GetBitfield(field, 1); }
    int Register(int index);
    std::vector<int> Registers();
    // Menu items (EMenu::Routed only).
    bool Marked(int id) const;
    // The items of the list that carry a mark.
    std::vector<int> MarkedOf(const std::vector<int>& ids) const;
    // The items among first..last that carry a mark (ids without an item
    // are passed over).
    std::vector<int> MarkedIn(int first, int last) const;

    CTempDir m_dir;
    std::vector<std::unique_ptr<CScopedEnv>> m_apEnv;
    CFakePlatform m_platform;
    EMenu m_menuRouting;
    QMenuBar m_menuBar;
    CMainMenu* m_pMenu = nullptr; // owned by the menu bar
    std::unique_ptr<CVX2710SFView> m_pView;
};

// The view with its menu bar.
class CMenuViewFixture : public CViewFixture
{
protected:
    explicit CMenuViewFixture(std::vector<std::string> devices = {}) : CViewFixture(std::move(devices), EMenu::Routed)
    {
    }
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
    explicit CWiredViewFixture(EMenu menu = EMenu::None) : CViewFixture({m_pty.SlavePath()}, menu) {}

    void SetUp() override;

    // What the program wrote to the port, once it holds text.
    std::string WaitForWire(const std::string& text) { return m_pty.ReadUntil(text); }
    // Whether the board received text within the deadline.
    bool BoardReceives(const std::string& text) { return WaitForWire(text).find(text) != std::string::npos; }
    // What the program wrote to the port within a short while.
    std::string WireNow() { return m_pty.ReadFor(50); }

    // Writes as the board would, serving the GUI thread while the pseudo-
    // terminal is full: the receive thread waits for it with each line.
    void BoardSends(const std::string& text);
    // The board answers "rd" with the six words.
    void BoardReadBack(const std::vector<std::string>& words);
};
