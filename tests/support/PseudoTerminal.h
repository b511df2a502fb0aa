#pragma once

#include <chrono>
#include <string>

#include "support/WaitFor.h"

// A pseudo-terminal: the program under test opens the slave as a COM port,
// the test reads and writes the master as the board would.
class CPseudoTerminal
{
public:
    // Held: the slave stays open here too, so the master never sees a
    // hang-up between the program's close and its next open. The serial
    // layer's own tests take Free to see the hang-ups themselves.
    enum class ESlave
    {
        Held,
        Free
    };
    explicit CPseudoTerminal(ESlave slave = ESlave::Held);
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool Ok() const { return m_fdMaster >= 0 && !m_strSlave.empty(); }
    const std::string& SlavePath() const { return m_strSlave; }
    int MasterFd() const { return m_fdMaster; }
    // Makes the slave the device behind COM<port> (VXB2710_COM<port>).
    void ExportAs(int port) const;
    void CloseMaster();

    // Writes all of text; false when the master fails.
    [[nodiscard]] bool Write(const std::string& text);
    // Bytes written that the program has not read yet (ESlave::Held only).
    int Unread() const;

    // Reads until count bytes came or the limit passed; returns what this
    // call read, beside what the Received calls below keep.
    std::string Read(std::size_t count, std::chrono::milliseconds limit = testsupport::kDeadline);

    // Everything received so far plus what arrives until text is among it or
    // the time-out passes.
    std::string ReadUntil(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Everything received so far plus what arrives within the given time.
    std::string ReadFor(long milliseconds);
    void ClearReceived() { m_strReceived.clear(); }
    // Waits until end is among the received bytes, then takes what came
    // before it (and end itself) out of them; false on time-out.
    bool TakeUntil(char end, std::string& taken, std::chrono::milliseconds timeout);

private:
    int m_fdMaster = -1;
    int m_fdSlave = -1;
    std::string m_strSlave;
    std::string m_strReceived;
};
