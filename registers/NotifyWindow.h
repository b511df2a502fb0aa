#pragma once

#include <string>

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

protected:
    ~INotifyWindow() = default;
};
