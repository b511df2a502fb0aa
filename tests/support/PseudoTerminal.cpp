/*
 * Opens a pseudo-terminal pair and plays the device on its master side. Two ways of reading share
 * that master: Read returns just what it took itself, while ReadFor, ReadUntil and TakeUntil
 * gather into m_strReceived, where bytes stay until taken or cleared. Bytes fetched by one way are
 * gone for the other, so a test that mixes them must mind the order.
 */
#include "support/PseudoTerminal.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

CPseudoTerminal::CPseudoTerminal(ESlave slave)
{
    m_fdMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (m_fdMaster < 0 || ::grantpt(m_fdMaster) != 0 || ::unlockpt(m_fdMaster) != 0 ||
        ::ptsname_r(m_fdMaster, name, sizeof name) != 0)
    {
        // The destructor does not run for a constructor that throws, so the master has to be
        // closed here.
        CloseMaster();
        throw std::runtime_error("no pseudo-terminal");
    }
    m_strSlave = name;
    if (slave == ESlave::Free)
        return;
    m_fdSlave = ::open(m_strSlave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    // Raw mode turns off echo and translation; otherwise the terminal would send the test's own
    // bytes back to it and turn "\r" into "\n".
    if (m_fdSlave >= 0 && ::tcgetattr(m_fdSlave, &tio) == 0)
    {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fdSlave, TCSANOW, &tio);
    }
}

CPseudoTerminal::~CPseudoTerminal()
{
    if (m_fdSlave >= 0)
        ::close(m_fdSlave);
    CloseMaster();
}

// Replaces any earlier value in this process's environment, which children started later usually
// inherit.
void CPseudoTerminal::ExportAs(int port) const
{
    ::setenv(("VXB2710_COM" + std::to_string(port)).c_str(), m_strSlave.c_str(), 1);
}

void CPseudoTerminal::CloseMaster()
{
    if (m_fdMaster >= 0)
        ::close(m_fdMaster);
    // Makes a second call harmless, such as the destructor's after a test has closed the master.
    m_fdMaster = -1;
}

int CPseudoTerminal::Unread() const
{
    int count = 0;
    // FIONREAD on the slave gives the bytes queued for its reader; without a held slave the answer
    // is 0.
    return m_fdSlave >= 0 && ::ioctl(m_fdSlave, FIONREAD, &count) == 0 ? count : 0;
}

bool CPseudoTerminal::Write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        // write may accept only part of the text, so the loop goes on from what was taken.
        const ssize_t n = ::write(m_fdMaster, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string CPseudoTerminal::Read(std::size_t count, std::chrono::milliseconds limit)
{
    std::string data;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (data.size() < count)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{m_fdMaster, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        // Never asks for more than is still wanted; the surplus stays in the terminal for the next
        // read.
        const ssize_t n = ::read(m_fdMaster, buffer, std::min(sizeof buffer, count - data.size()));
        if (n <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

std::string CPseudoTerminal::ReadUntil(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks through bytes kept from earlier calls first, so a text that came before returns at
    // once. The result is the whole buffer whether or not the text was found, and the caller has
    // to check.
    while (m_strReceived.find(text) == std::string::npos)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        ReadFor(left.count() < 50 ? left.count() : 50);
    }
    return m_strReceived;
}

std::string CPseudoTerminal::ReadFor(long milliseconds)
{
    // One poll and at most one read of 4096 bytes: it returns as soon as something came, so a
    // caller that wants more has to loop as ReadUntil does.
    pollfd pfd{m_fdMaster, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(milliseconds)) > 0 && (pfd.revents & POLLIN))
    {
        char buffer[4096];
        const ssize_t n = ::read(m_fdMaster, buffer, sizeof buffer);
        if (n > 0)
            m_strReceived.append(buffer, static_cast<std::size_t>(n));
    }
    return m_strReceived;
}

bool CPseudoTerminal::TakeUntil(char end, std::string& taken, std::chrono::milliseconds timeout)
{
    // With "ab;cd" received and ';' as end, taken becomes "ab" and "cd" stays for the next call.
    // On time-out both taken and the buffer's bytes are left as they are.
    const std::size_t at = ReadUntil(std::string(1, end), timeout).find(end);
    if (at == std::string::npos)
        return false;
    taken = m_strReceived.substr(0, at);
    m_strReceived.erase(0, at + 1);
    return true;
}
