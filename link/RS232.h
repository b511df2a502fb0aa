#pragma once

#include "PortStatus.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

enum class EBurstWait : unsigned char;

// One serial port of the PC: opened as COMn with fixed line settings, written
// in blocks on the caller's thread and read on a receive thread that hands
// every received byte to OnReceive. Activity and errors go to the serial log
// "rs232err.txt" (see SerialLog.h).
class CRS232
{
public:
    CRS232();
    ~CRS232();
    CRS232(const CRS232&) = delete;
    CRS232& operator=(const CRS232&) = delete;

    // Receive hook, called on the receive thread with 1 to 127 bytes.
    virtual void OnReceive(const char* data, int count);
    // Called on the receive thread before a run of OnReceive calls, and after
    // it once the end burst hook has returned.
    virtual void OnReceiveBurstBegin() {}
    virtual void OnReceiveBurstEnd() {}
    // Asked on the receive thread at the end of a run of a trickle: whether
    // the end burst hook must return only once the run's console lines are
    // shown, as OnReceiveBurstEnd needs them shown first. Runs of a flood
    // always wait, and as soon as can be, so that we never read far ahead of
    // the console.
    virtual bool BurstNeedsShown() const { return true; }
    // Asked on the receive thread after a pass of a trickle: the bytes so far
    // end where the far end waits for a command, so no more are due soon.
    virtual bool AtAnswerEnd() const { return false; }

    int InitIOEvents();
    int OpenConnection(int port);
    int SetupConnection();
    int CloseConnection();
    int GetPortNumber();
    int WriteBlock(const char* data, unsigned count);
    unsigned ReadBlock(char* buffer, unsigned max);
    static unsigned CommWatchThread(void* pPort);

    // Called repeatedly on the closing thread while CloseConnection waits for
    // the receive thread, so that work the receive thread is waiting on (a
    // console line for the UI thread) can be done meanwhile, and once when it
    // has ended, so that the lines it queued are shown before the close
    // returns.
    void SetCloseWaitHook(std::function<void()> hook);

    // Called on the receive thread around each run of received bytes handed
    // to OnReceive (at most kMaxBurstBytes each), so that its console lines
    // can be delivered together. The end hook is told what it must wait for
    // (see BurstNeedsShown). Set before the port is opened.
    void SetReceiveBurstHooks(std::function<void()> begin, std::function<void(EBurstWait wait)> end);
    static constexpr unsigned kMaxBurstBytes = 64 * 1024;

    // The device behind COMn: the environment variable VXB2710_COM<n>, else
    // the lookup installed here (the "Device<n>" setting), else /dev/ttyS<n-1>.
    static std::string DevicePath(int port);
    enum class EDeviceSource
    {
        Environment,
        Lookup,
        Default,
    };
    static EDeviceSource DeviceSource(int port, std::string& path);
    static std::string DeviceVariable(int port);
    static void SetDeviceLookup(std::function<std::string(int port)> lookup);

    // The connection as displays show it; any thread.
    SPortStatus GetStatus() const;
    // Told on the thread that changed the status (an open or close, the
    // device going, a write failing or working again, the board read back),
    // once per change and never per received line. It must return at once.
    void SetStatusListener(std::function<void()> listener);

    // After the device was lost: opens it again under the same path and
    // restarts the receive thread. 0, with the lost port kept as it is, when
    // the port is not in that state or the device cannot be opened yet.
    int Reconnect();

    // How long a write of `count` bytes may take before it is given up, in
    // milliseconds: 1000 plus (19200 / baud rate) per byte.
    long long WriteTimeout(unsigned count) const;

protected:
    // Called on the opening thread once the device is set up, before the
    // receive thread starts.
    virtual void OnOpened() {}
    // The board link has read every register back since the open.
    void SetBoardRead();

    int m_hComm = -1;
    std::uint8_t m_nPort = 1;
    std::uint8_t m_nByteSize = 8;
    std::uint8_t m_nFlowCtrl = 0;
    std::uint8_t m_nParity = 0;
    std::uint8_t m_nStopBits = 0;
    // Read by the receive thread once per pass of its loop.
    std::atomic<int> m_bConnected{0};
    std::unique_ptr<std::thread> m_pThread;
    std::uint32_t m_dwBaudRate = 9600;

    // Wakes the receive thread's poll() when the port is closed (an eventfd).
    int m_hWakeEvent = -1;
    // Set by the receive thread when the device went away (adapter pulled,
    // far end of a pseudo-terminal closed); writes then fail at once.
    std::atomic<bool> m_bDeviceLost{false};

private:
    // The device opened and locked for our use; -1 with errno set.
    static int OpenDevice(const std::string& path);
    // OpenConnection from step 4 on, with the device already open.
    int StartConnection(int port, const std::string& path, int fd);
    void FailOpen(int port, const std::string& path, const std::string& reason);
    void NoteWrite(bool ok);
    // Applies `change` to the status; the listener hears of it when it
    // changed anything.
    void UpdateStatus(const std::function<void(SPortStatus&)>& change);
    void CloseDevice();
    void RunWatchThread();
    void BeginBurst();
    void EndBurst(EBurstWait wait);
    EBurstWait TrickleWait() const;
    // One pass of the receive loop: reads what waits and hands it on between
    // the burst hooks. Returns the bytes delivered.
    unsigned DeliverWaiting();
    // The device said readable but had nothing: a hang-up or an error shows
    // here. True when the device is gone.
    bool ReadAfterEmptyWake();
    // After a pass of a trickle: sleeps until a few more characters could
    // have arrived (GatherTime), or until the wake event (the port is being
    // closed).
    void WaitToGather();
    std::chrono::microseconds GatherTime() const;

    std::mutex m_mxThread;
    std::condition_variable m_cvThread;
    bool m_bThreadEnded = true;
    std::function<void()> m_fnCloseWaitHook;
    std::function<void()> m_fnBurstBegin;
    std::function<void(EBurstWait)> m_fnBurstEnd;
    // Receive thread only: ReadBlock takes up to this much from the device
    // at a time and hands it out in its callers' chunks, one system call
    // per 4 KiB instead of per 127 bytes. Empty whenever the thread waits.
    std::array<char, 4096> m_aReadAhead{};
    unsigned m_nAheadPos = 0;
    unsigned m_nAheadLen = 0;
    // The last fill took every byte that was waiting.
    bool m_bAheadTookAll = false;

    mutable std::mutex m_mxStatus;
    SPortStatus m_status;
    std::function<void()> m_fnStatusListener;
    // Mirrors m_status.bWriteFailed, so that a working write costs no lock.
    std::atomic<bool> m_bWriteFailed{false};
};
