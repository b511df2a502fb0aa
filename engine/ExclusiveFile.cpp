#include "ExclusiveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::size_t kBufferSize = 64 * 1024;

// O_NONBLOCK keeps a FIFO or device from hanging the open; we clear it again
// once the file is ours.
int OpenLocked(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}
}

CExclusiveFile::~CExclusiveFile()
{
    Close();
}

bool CExclusiveFile::OpenForReading(const std::string& path)
{
    Close();
    const int fd = OpenLocked(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_achBuffer.resize(kBufferSize);
    return true;
}

bool CExclusiveFile::CreateForWriting(const std::string& path)
{
    Close();
    // Not O_TRUNC: a file held by someone else, our own script among them,
    // must not lose its content before we know it is ours.
    const int fd = OpenLocked(path, O_WRONLY | O_CREAT);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0))
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool CExclusiveFile::Fill()
{
    if (m_bEnd || m_bError)
        return false;
    for (;;)
    {
        const ssize_t n = ::read(m_fd, m_achBuffer.data(), m_achBuffer.size());
        if (n > 0)
        {
            m_nPos = 0;
            m_nLength = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            m_bError = true;
        else
            m_bEnd = true;
        return false;
    }
}

CExclusiveFile::ReadResult CExclusiveFile::ReadLine(std::string& line)
{
    line.clear();
    if (m_fd < 0)
        return ReadResult::Error;
    // One byte beyond the bound is kept, so that a line of exactly kMaxLine
    // characters still fits with the carriage return of its CR LF end.
    constexpr std::size_t kKeep = kMaxLine + 1;
    bool any = false;
    bool truncated = false;
    bool fed = false;
    for (;;)
    {
        if (m_nPos >= m_nLength && !Fill())
        {
            if (m_bError)
                return ReadResult::Error;
            if (!any)
                return ReadResult::End;
            break;
        }
        any = true;
        const char* begin = m_achBuffer.data() + m_nPos;
        const char* feed = static_cast<const char*>(std::memchr(begin, '\n', m_nLength - m_nPos));
        const std::size_t take = feed ? static_cast<std::size_t>(feed - begin) : m_nLength - m_nPos;
        const std::size_t room = kKeep - line.size();
        if (take > room)
            truncated = true;
        line.append(begin, take < room ? take : room);
        m_nPos += take;
        if (feed)
        {
            ++m_nPos;
            fed = true;
            break;
        }
    }
    // Only a carriage return just before the line feed ends the line with
    // it; one at the very end of the file is part of the last line.
    if (fed && !truncated && !line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxLine)
    {
        truncated = true;
        line.resize(kMaxLine);
    }
    return truncated ? ReadResult::Truncated : ReadResult::Line;
}

bool CExclusiveFile::Rewind()
{
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    m_nPos = m_nLength = 0;
    m_bEnd = m_bError = false;
    return true;
}

bool CExclusiveFile::Write(const std::string& text)
{
    return m_fd >= 0 && WriteWhole(m_fd, text);
}

bool WriteWhole(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void CExclusiveFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_achBuffer.clear();
    m_nPos = m_nLength = 0;
    m_bEnd = m_bError = false;
}
