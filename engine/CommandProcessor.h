#pragma once

#include "registers/CommandHost.h"

#include <memory>
#include <string>
#include <vector>

class CBoardLink;
class CRegisterBank;
class IPlatformServices;

// The single entry point of the command language: runs built-in commands,
// sends every other command of its table to the board, and owns the register
// bank and the board link.
class CCommandProcessor : public CCommandHost
{
public:
    CCommandProcessor(INotifyWindow* pNotifyWindow, IPlatformServices* pPlatform);
    virtual ~CCommandProcessor();
    CCommandProcessor(const CCommandProcessor&) = delete;
    CCommandProcessor& operator=(const CCommandProcessor&) = delete;

    void Print(const std::string& text, int newline) override;
    int Execute(std::string& line, std::string& reply) override;
    int ReadRegister(int device, int reg, unsigned char* bytes, int length, int context) override;
    int WriteRegister(int device, int reg, unsigned char* bytes, int length, int context) override;

    std::string RunCommand(const std::string& line);
    void AddCommand(const std::string& name, const std::string& description, const std::string& usage);
    int FindCommand(const std::string& name) const;
    std::string ErrorText(int code) const;

    // Register-bank forwarders.
    int SetBitfield(const std::string& name, int value, int noWrite);
    int GetBitfield(const std::string& name, int cached);
    void ToggleBitfield(const std::string& name, int bit);
    int GetChangedBitfield(const std::string& name, int& value, int cached);
    void ClearChanged();
    void RefreshAll();
    int GetRegister(int index, int& value, int cached);

    // For the owner of the processor and for tests.
    CBoardLink* GetBoardLink() const;
    CRegisterBank* GetBank() const;
    int GetRememberedPort() const;
    int IsHardwareAbsent() const;
    int GetCommandCount() const;
    // Row i of the command table (0-based); empty strings outside it.
    std::string GetCommandName(int i) const;
    std::string GetCommandDescription(int i) const;
    std::string GetCommandUsage(int i) const;
};
