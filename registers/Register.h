#pragma once

#include <atomic>
#include <string>

// One chip register: its number, cached word, default word and description.
class CRegister
{
public:
    CRegister(int number, int defaultWord, std::string description)
        : m_nNumber(number), m_nDefaultWord(defaultWord), m_strDescription(std::move(description))
    {
    }

    // The cached word is the one datum two threads share: the serial receive
    // thread stores words read back from the board while the GUI thread reads
    // and rewrites them. An atomic int makes every load and store whole and
    // race-free without a lock; a read-modify-write of a bitfield on the GUI
    // thread can still be overtaken by a board store in between, exactly as
    // with plain word stores, so neither side sees anything different.
    int GetWord() const { return m_nWord.load(); }
    void SetWord(int word) { m_nWord.store(word); }

    int GetNumber() const { return m_nNumber; }
    int GetDefaultWord() const { return m_nDefaultWord; }
    const std::string& GetDescription() const { return m_strDescription; }

private:
    int m_nNumber;
    std::atomic<int> m_nWord{0};
    int m_nDefaultWord;
    std::string m_strDescription;
};
