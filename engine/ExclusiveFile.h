#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A text file held for exclusive use while it is open: no other open of it
// that asks for the same (this program's, or another program's that locks
// its files) succeeds until it is closed. Line ends are the platform's
// ("\n"); reads are buffered, writes go straight to the file.
class CExclusiveFile
{
public:
    enum class ReadResult
    {
        Line,      // a whole line, without its line feed (nor a CR before it)
        Truncated, // a line longer than kMaxLine: its first kMaxLine bytes
        End,       // no more lines
        Error,     // the file could not be read
    };

    static constexpr std::size_t kMaxLine = 1 << 20;

    CExclusiveFile() = default;
    ~CExclusiveFile();
    CExclusiveFile(const CExclusiveFile&) = delete;
    CExclusiveFile& operator=(const CExclusiveFile&) = delete;

    // An existing file that is not a folder or a device.
    bool OpenForReading(const std::string& path);
    // Created, or emptied once it is held; the file is left untouched when
    // it cannot be held.
    bool CreateForWriting(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }

    // The next line; a last line without a line feed is a line too. A line
    // ends at a line feed; a carriage return just before it is not part of
    // the line, one at the end of the file is.
    ReadResult ReadLine(std::string& line);
    // Back to the first line; false when the file cannot seek.
    bool Rewind();
    bool Write(const std::string& text);
    void Close();

private:
    bool Fill();

    int m_fd = -1;
    std::vector<char> m_achBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nLength = 0;
    bool m_bEnd = false;
    bool m_bError = false;
};

// Writes all of text to the descriptor, going on after interrupted and
// partial writes. False when a write fails.
bool WriteWhole(int fd, std::string_view text);
