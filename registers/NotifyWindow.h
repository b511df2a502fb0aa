#pragma once

#include <string>

// What the end of a burst of console lines waits for (EndPrintBurst).
enum class EBurstWait : unsigned char
{
    // Nothing: the lines follow in order.
    None,
    // Every line of the burst delivered. While the console's next show is
    // due anyway, the lines are delivered with it (within one hold) rather
    // than waking the user-interface thread for them.
    Shown,
    // Every line of the burst delivered, as soon as the user-interface
    // thread can.
    ShownSoon,
    // A burst of no lines after a flood (the board has gone quiet after
    // more than one burst of bytes that waited to be read): every line
    // before it delivered, and the console then shows its held lines at
    // once instead of at the end of its running hold. Windows that show
    // nothing treat it as ShownSoon.
    FloodEnd,
};

// The window that receives the command engine's two notifications. On the
// desktop this is the signal-flow view; in batch mode the terminal driver.
class INotifyWindow
{
public:
    // Queue a refresh of every display of register values and return at once.
    // May be called from any thread.
    virtual void PostRefresh(int wparam) = 0;

    // Deliver one console line on the user-interface thread and return only
    // when it has been handled. May be called from any thread. Lines sent
    // while the window does not exist are dropped.
    virtual void SendPrint(const std::string& text, int newline) = 0;

    // Called on the user-interface thread while it blocks on another thread
    // that may itself be waiting in SendPrint (closing the port waits for the
    // receive thread): deliver those waiting lines now so neither side hangs.
    virtual void ServicePendingPrints() = 0;

    // A burst of console lines from the calling thread. Between the two,
    // SendPrint from a thread other than the user-interface thread may return
    // once its line is queued (it still waits while the queue is full);
    // EndPrintBurst returns as the wait says. Bursts may nest. Windows
    // without a queue need do nothing.
    virtual void BeginPrintBurst() {}
    virtual void EndPrintBurst(EBurstWait /*wait*/) {}

protected:
    ~INotifyWindow() = default;
};
