/*
 * Notes the calls made on it in lists and answers them with preset values, so a test can check
 * afterwards what was asked. Printed lines go to two places: the line record, which has its own
 * lock, and the event list, where they stand among the refresh marks. The other lists and the
 * preset answers share m_mutex.
 */
#include "support/RecordingHost.h"

#include <cstdio>

void CRecordingHost::KeepAtMost(std::size_t nLines, std::size_t nLength)
{
    {
        // The block ends before the line record is called, so the two locks are not held together;
        // Print and Clear keep to this as well.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nKept = nLines;
    }
    // The length applies to the line record only; events keep their full text.
    m_prints.KeepAtMost(nLines, nLength);
}

void CRecordingHost::SetHardwarePresent(bool bPresent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bHardwarePresent = bPresent;
}

void CRecordingHost::SetWriteStatus(int nStatus)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nWriteStatus = nStatus;
}

void CRecordingHost::NotifyRefresh(int context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted beyond the bound: with a bound of 0, three requests give a count of 3 and empty
    // lists.
    ++m_nRefreshes;
    if (m_anRefreshes.size() < m_nKept)
        m_anRefreshes.push_back(context);
    if (m_astrEvents.size() < m_nKept)
        m_astrEvents.push_back("refresh");
}

void CRecordingHost::Print(const std::string& text, int newline)
{
    // The line reaches Prints before Events, so a test that waited for it in Prints may not find
    // it in Events yet.
    m_prints.Add(text, newline);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_astrEvents.size() < m_nKept)
        m_astrEvents.push_back(newline ? text : text + "<no newline>");
}

int CRecordingHost::Execute(std::string& line, std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // KeepAtMost does not bound this list, nor the reads and writes.
    m_astrExecuted.push_back(line);
    // The reply depends on the flag alone, whatever the line says.
    reply = m_bHardwarePresent ? "1" : "0";
    return 1;
}

int CRecordingHost::ReadRegister(int, int reg, unsigned char*, int, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the register number is noted; the caller's buffer is left untouched.
    m_anReads.push_back(reg);
    return 0;
}

int CRecordingHost::WriteRegister(int, int, unsigned char* bytes, int length, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Two bytes form one word, high byte first: 0x12 and 0x34 give "wr 1234". Writes of other
    // lengths get the status but leave no entry.
    if (length == 2)
    {
        char line[16];
        std::snprintf(line, sizeof line, "wr %04x", bytes[0] * 256 + bytes[1]);
        m_astrWrites.push_back(line);
    }
    return m_nWriteStatus;
}

std::vector<std::string> CRecordingHost::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_astrEvents;
}

std::vector<int> CRecordingHost::Refreshes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_anRefreshes;
}

std::size_t CRecordingHost::RefreshCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nRefreshes;
}

std::vector<std::string> CRecordingHost::Executed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_astrExecuted;
}

std::vector<int> CRecordingHost::Reads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_anReads;
}

std::vector<std::string> CRecordingHost::Writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_astrWrites;
}

void CRecordingHost::Clear()
{
    // Empties the records only: the bounds, the write status and the hardware answer stay as set.
    m_prints.Clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_astrEvents.clear();
    m_anRefreshes.clear();
    m_nRefreshes = 0;
    m_astrExecuted.clear();
    m_anReads.clear();
    m_astrWrites.clear();
}
