#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The console lines a fake window or host was given, callable from any
// thread. Lines printed without a line break keep the mark "<no newline>".
// Bounded with KeepAtMost, it keeps only the first lines and counts the
// rest, so a flood costs no memory here.
class CLineRecord
{
public:
    // Keeps the first nLines lines, each cut to nLength characters.
    void KeepAtMost(std::size_t nLines, std::size_t nLength);
    void Add(const std::string& text, int newline);
    // Lines given Watch are counted whatever is kept.
    void Watch(const std::string& text);
    int Seen(const std::string& text) const;

    std::vector<std::string> Lines() const;
    std::string Last() const;
    std::size_t Count() const;
    std::size_t Bytes() const;
    std::size_t Longest() const;
    // Lines printed without a line break.
    std::size_t Unended() const;
    // Waits up to the time-out for a kept line equal to text.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::size_t m_nKeptLines = std::numeric_limits<std::size_t>::max();
    std::size_t m_nKeptLength = std::string::npos;
    std::vector<std::string> m_astrLines;
    std::string m_strLast;
    std::map<std::string, int> m_mapWatched;
    std::size_t m_nCount = 0;
    std::size_t m_nBytes = 0;
    std::size_t m_nLongest = 0;
    std::size_t m_nUnended = 0;
};
