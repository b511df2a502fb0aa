/*
 * Gathers console lines and their totals behind one mutex that each method takes, so lines may be
 * added on one thread and examined on another. Add updates the totals whatever the bounds; the
 * bounds limit only the stored list, which Lines returns and WaitForLine searches. Watch has to
 * come before the lines it should count, because Add counts only texts already in the map.
 */
#include "support/LineRecord.h"

#include <algorithm>
#include <thread>

// Affects later calls of Add only: lines already stored are neither dropped nor cut.
void CLineRecord::KeepAtMost(std::size_t nLines, std::size_t nLength)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nKeptLines = nLines;
    m_nKeptLength = nLength;
}

void CLineRecord::Add(const std::string& text, int newline)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nCount;
    m_nBytes += text.size();
    m_nLongest = std::max(m_nLongest, text.size());
    if (!newline)
        ++m_nUnended;
    // The mark goes on after the cut. With a kept length of 3, "abcdef" is stored as "abc", or as
    // "abc<no newline>" when it had no line break.
    if (m_astrLines.size() < m_nKeptLines)
        m_astrLines.push_back(newline ? text.substr(0, m_nKeptLength) : text.substr(0, m_nKeptLength) + "<no newline>");
    m_strLast = text;
    // Compares the full text, before the cut and without the mark.
    if (auto it = m_mapWatched.find(text); it != m_mapWatched.end())
        ++it->second;
}

void CLineRecord::Watch(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Watching a text again keeps its count, as emplace leaves an existing entry alone.
    m_mapWatched.emplace(text, 0);
}

int CLineRecord::Seen(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapWatched.find(text);
    return it == m_mapWatched.end() ? 0 : it->second;
}

std::vector<std::string> CLineRecord::Lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_astrLines;
}

std::string CLineRecord::Last() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLast;
}

std::size_t CLineRecord::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCount;
}

std::size_t CLineRecord::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nBytes;
}

std::size_t CLineRecord::Longest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLongest;
}

std::size_t CLineRecord::Unended() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nUnended;
}

bool CLineRecord::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        {
            // Held for the search only, so that Add can get in while this thread sleeps.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (std::find(m_astrLines.begin(), m_astrLines.end(), text) != m_astrLines.end())
                return true;
        }
        // Tested after the search, so even a zero time-out looks once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CLineRecord::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_astrLines.clear();
    m_strLast.clear();
    m_nCount = 0;
    m_nBytes = 0;
    m_nLongest = 0;
    m_nUnended = 0;
    // The texts stay watched and the bounds stay set; only the counts restart.
    for (auto& watched : m_mapWatched)
        watched.second = 0;
}
