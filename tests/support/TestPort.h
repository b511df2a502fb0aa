#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The PC's end of the line: the slave side opened raw, as the serial layer
// does.
class CTestPort
{
public:
    explicit CTestPort(const std::string& strPath);
    ~CTestPort();
    CTestPort(const CTestPort&) = delete;
    CTestPort& operator=(const CTestPort&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    int GetFd() const { return m_nFd; }
    void Close();
    // Drops what has arrived and not been read, as the serial layer does
    // after opening.
    void Flush();
    bool Send(const std::string& str);
    // Reads until done(received) holds, the line hangs up or the deadline
    // passes; returns everything received in this call.
    std::string ReadUntil(const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads through the n-th prompt ('>' at the end of what has arrived).
    std::string ReadAnswer(int nPrompts = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Sends line and a carriage return and reads the answer.
    std::string Command(const std::string& line);
    std::string ReadBytes(std::size_t nBytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True once the other side has hung up.
    bool IsHungUp() const { return m_bHungUp; }

private:
    int m_nFd = -1;
    bool m_bHungUp = false;
};

// The lines of an answer, split at "\r\n", without the prompt.
std::vector<std::string> AnswerLines(const std::string& strAnswer);
