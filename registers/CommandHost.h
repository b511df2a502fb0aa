#pragma once

#include <string>

class INotifyWindow;

// Owner interface through which the register bank and the board link call
// back into the command processor. The base part holds the notify window and
// implements NotifyRefresh; the processor implements the other four.
class CCommandHost
{
public:
    explicit CCommandHost(INotifyWindow* pNotifyWindow) : m_pNotifyWindow(pNotifyWindow) {}

    // Ask for a redraw of every display of register values; returns at once.
    virtual void NotifyRefresh(int context);
    // Show one line on the console.
    virtual void Print(const std::string& text, int newline) = 0;
    // Run one command line; the line is trimmed in place. 1 executed, 0 not.
    virtual int Execute(std::string& line, std::string& reply) = 0;
    // Ask the chip for a register.
    virtual int ReadRegister(int device, int reg, unsigned char* bytes, int length, int context) = 0;
    // Write a register word to the chip, bytes[0] being the high byte.
    virtual int WriteRegister(int device, int reg, unsigned char* bytes, int length, int context) = 0;

protected:
    // Not deleted through this interface.
    ~CCommandHost() = default;

    INotifyWindow* m_pNotifyWindow;
};
