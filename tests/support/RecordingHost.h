#pragma once

#include "support/LineRecord.h"

#include "registers/CommandHost.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The owner of a register bank or board link, recording what they ask of it;
// callable from any thread. Events() holds, in order, each printed line and
// "refresh" for each refresh request. Execute answers "hardware" with
// SetHardwarePresent's answer; a register write is recorded as its "wr"
// line and answered with SetWriteStatus's status.
class CRecordingHost : public CCommandHost
{
public:
    CRecordingHost() : CCommandHost(nullptr) {}

    // Bounds the events and the printed lines kept (CLineRecord::KeepAtMost).
    void KeepAtMost(std::size_t nLines, std::size_t nLength);
    void SetHardwarePresent(bool bPresent);
    void SetWriteStatus(int nStatus);

    void NotifyRefresh(int context) override;
    void Print(const std::string& text, int newline) override;
    int Execute(std::string& line, std::string& reply) override;
    int ReadRegister(int, int reg, unsigned char*, int, int) override;
    int WriteRegister(int, int, unsigned char* bytes, int length, int) override;

    std::vector<std::string> Events() const;
    // The contexts of the refresh requests kept, and how many came.
    std::vector<int> Refreshes() const;
    std::size_t RefreshCount() const;
    std::vector<std::string> Executed() const;
    std::vector<int> Reads() const;
    std::vector<std::string> Writes() const;
    CLineRecord& Prints() { return m_prints; }
    const CLineRecord& Prints() const { return m_prints; }
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::size_t m_nKept = static_cast<std::size_t>(-1);
    std::vector<std::string> m_astrEvents;
    std::vector<int> m_anRefreshes;
    std::size_t m_nRefreshes = 0;
    std::vector<std::string> m_astrExecuted;
    std::vector<int> m_anReads;
    std::vector<std::string> m_astrWrites;
    int m_nWriteStatus = 0;
    bool m_bHardwarePresent = true;
    CLineRecord m_prints;
};
