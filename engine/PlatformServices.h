#pragma once

#include <cstdint>
#include <string>

// The general services the command engine takes from the platform. The
// desktop program implements them on Qt (app/), tests with simple fakes.
class IPlatformServices
{
public:
    // Per-user settings store ("Comm"/"Port").
    virtual int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& entry, int value) = 0;
    // Text entries of the settings sections of our own.
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultValue) = 0;
    virtual void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) = 0;
    // Millisecond tick counter, unsigned 32 bits, wrapping.
    virtual std::uint32_t GetTickCount() = 0;
    // Sleep about this long; the "delay" command sleeps until the tick counter
    // reaches its end instead of spinning.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // The information beep for a failed script line.
    virtual void MessageBeep() = 0;
    // Modal box with an OK button and a warning icon; returns after OK.
    virtual void PauseBox(const std::string& text) = 0;
    // Standard open-file dialog; an empty path after Cancel.
    virtual std::string OpenFileDialog() = 0;
    // End the event loop as soon as control returns to it.
    virtual void PostQuit() = 0;
    // Standard save-file dialog that asks before replacing an existing file;
    // an empty path after Cancel.
    virtual std::string SaveFileDialog() = 0;
    // Modal box with the given text and an OK button, the application's title
    // as caption.
    virtual void MessageBox(const std::string& text) = 0;

protected:
    ~IPlatformServices() = default;
};
