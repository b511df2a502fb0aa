#pragma once

#include "board/BoardOptions.h"
#include "board/FloodSource.h"
#include "board/LineFaults.h"
#include "board/VirtualBoard.h"

#include <chrono>
#include <cstdint>
#include <string>

// Serves the virtual board on a pseudo-terminal: the PC program opens the
// slave side as its serial port, the board reads and writes the master side.
class CPtyServer
{
public:
    explicit CPtyServer(const SBoardOptions& options);
    ~CPtyServer();
    CPtyServer(const CPtyServer&) = delete;
    CPtyServer& operator=(const CPtyServer&) = delete;

    // Creates the pseudo-terminal and the link; false with a reason on failure.
    bool Open(std::string& strError);
    const std::string& GetSlavePath() const { return m_strSlavePath; }

    // Serves until nStopFd becomes readable, nStdinFd (when not -1) ends, or
    // the line is hung up; returns the exit status.
    int Run(int nStopFd, int nStdinFd);

private:
    using Clock = std::chrono::steady_clock;

    bool IsConnected() const { return m_nOpeners > 0 || m_nWatch < 0; }
    std::size_t Pending() const { return m_strOut.size() - m_nOutPos; }
    void HandleWatchEvents();
    void OnLastClose();
    void Report(const char* pszEvent);
    // A line on standard output for whoever started the board.
    void Say(const char* pszEvent);
    bool ReadMaster();
    void Record(const char* pData, std::size_t nSize);
    void TopUpFlood();
    // Milliseconds until the flood may start for the PC that opened the
    // port; -1 when it need not wait.
    int FloodStartWait(Clock::time_point now) const;
    void Enqueue(const std::string& str);
    void EnqueueAnswer(const std::string& str, Clock::time_point now);
    void ReleaseHeld(Clock::time_point now);
    bool WriteMaster();
    std::size_t NextLine() const;
    std::size_t Allowance(Clock::time_point now);
    int PollTimeout(Clock::time_point now);
    int PacedTimeout(Clock::time_point now);
    bool HangupDone(Clock::time_point now);
    // Everything written has been read on the slave side, not only written.
    bool Delivered(Clock::time_point now);
    void CloseLine();
    void RemoveLink();

    SBoardOptions m_options;
    CVirtualBoard m_board;
    CLineFaults m_faults;
    CFloodSource m_flood;
    std::uint64_t m_nFloodLeft;
    bool m_bFloodSent = false;
    // Sent and not yet all read by the PC that got it ("flood read" to come).
    bool m_bFloodUnread = false;

    // The file every received byte goes to, -1 when none.
    int m_nRecord = -1;
    int m_nMaster = -1;
    // The board's own descriptor of the slave. It keeps the terminal alive
    // while no program has it open (else the master reports hang-up until the
    // next open) and lets the board reset the line after each close. It is
    // never read: that would steal the PC's bytes.
    int m_nSlave = -1;
    // inotify on the slave device tells opens and closes by other processes.
    int m_nNotify = -1;
    int m_nWatch = -1;
    int m_nOpeners = 0;
    // The PC's open, and whether it has purged its input since.
    Clock::time_point m_openedAt;
    bool m_bPurged = false;
    std::string m_strSlavePath;
    bool m_bLinkMade = false;

    std::string m_strOut;
    std::size_t m_nOutPos = 0;

    // Pacing: bytes sent since m_epoch, which restarts when the queue fills
    // after being empty.
    Clock::time_point m_epoch;
    std::uint64_t m_nSentSinceEpoch = 0;
    Clock::time_point m_lastWrite;

    // --split-answers: the second part of an answer, sent at m_heldDue.
    std::string m_strHeld;
    Clock::time_point m_heldDue;

    bool m_bHangingUp = false;
    Clock::time_point m_hangupDeadline;
};
