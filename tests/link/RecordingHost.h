/*
 * Stands in for the board link's owner and keeps what it is told as a list of strings that tests
 * compare, under a mutex because the receive thread may add to it meanwhile.
 */
#pragma once

#include "registers/CommandHost.h"

#include <mutex>
#include <string>
#include <vector>

// Records what the board link hands its owner, in order: "-> ..." for each
// printed line, "refresh" for each refresh request.
class CRecordingHost : public CCommandHost
{
public:
    CRecordingHost() : CCommandHost(nullptr) {}

    void NotifyRefresh(int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back("refresh");
    }
    void Print(const std::string& text, int newline) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A print without a newline gets a visible mark, so it cannot pass for a whole line.
        m_events.push_back(newline ? text : text + "<no newline>");
    }
    int Execute(std::string&, std::string&) override { return 0; }
    int ReadRegister(int, int, unsigned char*, int, int) override { return 0; }
    int WriteRegister(int, int, unsigned char*, int, int) override { return 0; }

    // Returns a copy, so the caller can compare it while further events arrive.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};
