/*
 * Answers platform calls from data a test sets up and keeps what the caller did in public members.
 * A test fills the settings, dialog paths and pause hook first, runs the code, then inspects the
 * counters and lists. Time is simulated through m_nTick, so code that sleeps normally finishes at
 * once. Both file dialogs draw on one queue, in the order they are called.
 */
#pragma once

#include "engine/PlatformServices.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Settings in a map, a tick counter that only Sleep advances, and a record of
// every interaction.
class CFakePlatform : public IPlatformServices
{
public:
    std::map<std::string, int> m_mapSettings;      // "section/entry"
    std::map<std::string, std::string> m_mapTexts; // "section/entry"
    std::uint32_t m_nTick = 1000;
    std::vector<std::uint32_t> m_anSleeps;
    int m_nBeeps = 0;
    int m_nQuits = 0;
    int m_nOpenDialogs = 0;
    std::vector<std::string> m_astrPauseTexts;
    std::vector<std::string> m_astrMessages;
    std::deque<std::string> m_astrDialogPaths; // answers of the file dialogs; "" (cancel) when empty
    // Runs inside PauseBox on the caller's thread; PauseBox returns when it does.
    std::function<void()> m_fnOnPause;
    // Sleep for real as well, for tests in which the board must have time
    // to answer while the UI thread is held.
    bool m_bSleepForReal = false;

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) override
    {
        // Numbers and texts live in separate maps, so an entry written as a string is not found
        // here and gives the default.
        auto it = m_mapSettings.find(section + "/" + entry);
        return it == m_mapSettings.end() ? defaultValue : it->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override
    {
        m_mapSettings[section + "/" + entry] = value;
    }
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue) override
    {
        auto it = m_mapTexts.find(section + "/" + entry);
        return it == m_mapTexts.end() ? defaultValue : it->second;
    }
    void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override
    {
        m_mapTexts[section + "/" + entry] = value;
    }
    std::uint32_t GetTickCount() override { return m_nTick; }
    void Sleep(std::uint32_t milliseconds) override
    {
        m_anSleeps.push_back(milliseconds);
        // Sleep(250) at tick 1000 leaves 1250; the unsigned counter wraps to 0 past its 32-bit
        // range.
        m_nTick += milliseconds;
        if (m_bSleepForReal)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    void MessageBeep() override { ++m_nBeeps; }
    void PauseBox(const std::string& text) override
    {
        // Recorded before the hook runs, so the hook can already see this text.
        m_astrPauseTexts.push_back(text);
        if (m_fnOnPause)
            m_fnOnPause();
    }
    std::string OpenFileDialog() override
    {
        ++m_nOpenDialogs;
        return NextPath();
    }
    void PostQuit() override { ++m_nQuits; }
    // Shares the queue with OpenFileDialog but does not add to m_nOpenDialogs.
    std::string SaveFileDialog() override { return NextPath(); }
    void MessageBox(const std::string& text) override { m_astrMessages.push_back(text); }

private:
    std::string NextPath()
    {
        // Running out of paths is no error: further dialogs act as cancelled.
        if (m_astrDialogPaths.empty())
            return std::string();
        std::string path = m_astrDialogPaths.front();
        m_astrDialogPaths.pop_front();
        return path;
    }
};
