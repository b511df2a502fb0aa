#pragma once

#include "UndoHistory.h"

#include "registers/CommandHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBoardLink;
class CRegisterBank;
class CTokenList;
class IPlatformServices;
class IScriptProgress;

// The single entry point of the command language: runs built-in commands,
// sends every other command of its table to the board, and owns the register
// bank and the board link.
class CCommandProcessor : public CCommandHost
{
public:
    // Where the remembered port is kept between runs.
    static constexpr const char* kSettingsSection = "Comm";
    static constexpr const char* kSettingsPort = "Port";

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
    int BitfieldIndex(const std::string& name) const;
    int GetChangedBitfieldAt(int index, int& value);
    void ClearChanged();
    void RefreshAll();
    int GetRegister(int index, int& value, int cached);

    // Undo and redo of chip settings. A step is open around one user action
    // (nested pairs make one step). A scroll step is open from a slider's
    // first move to the end of that scroll; any other step, and an undo or
    // redo, closes it first.
    void BeginStep();
    void EndStep();
    void BeginScrollStep();
    void EndScrollStep();
    // Undoes the newest step (redoes the newest undone one): the words go to
    // the board as "wr" lines through the bank, so every display follows and
    // the hardware flag holds. Several words are paced like a setup file and
    // shown as a run. False when there was nothing to do, or while an action
    // is still running (a script's "pause").
    bool Undo();
    bool Redo();

    // Where script runs and paced undos show their progress; may be null.
    void SetScriptProgress(IScriptProgress* pProgress);
    IScriptProgress* GetScriptProgress() const;

    // For the owner of the processor and for tests.
    CBoardLink* GetBoardLink() const;
    CRegisterBank* GetBank() const;
    int GetRememberedPort() const;
    // Writes the remembered port to the settings, as the end of the run
    // does (the destructor), for an end that skips the destructor.
    void StoreRememberedPort() const;
    int IsHardwareAbsent() const;
    int GetCommandCount() const;
    // Row i of the command table (0-based); empty strings outside it.
    std::string GetCommandName(int i) const;
    std::string GetCommandDescription(int i) const;
    std::string GetCommandUsage(int i) const;

private:
    // The built-ins: each gets the line's words and the table row of its name.
    int ListCommands(const CTokenList& words, int index, std::string& reply);
    int Hardware(const CTokenList& words, int index, std::string& reply);
    int Open(const CTokenList& words, int index, std::string& reply);
    int Close(const CTokenList& words, int index, std::string& reply);
    int Delay(const CTokenList& words, int index, std::string& reply);
    int Pause(const CTokenList& words, int index, std::string& reply);
    int Quit(const CTokenList& words, int index, std::string& reply);
    int Get(const CTokenList& words, int index, std::string& reply);
    int Set(const CTokenList& words, int index, std::string& reply);
    int Script(const CTokenList& words, int index, std::string& reply);
    int UsageError(int index, std::string& reply);
    void PrintRow(int index);
    // The bank's SetBitfield, recorded in an open step.
    int SetBitfieldRecorded(const std::string& name, int& value, int noWrite);
    void OpenStep();
    void CloseStep();
    bool ApplyStep(bool undo);
    // Sleeps until the tick counter has advanced by milliseconds.
    void Wait(int milliseconds);

    IPlatformServices* m_pPlatform;
    int m_nPort = 1;
    std::unique_ptr<CBoardLink> m_pBoardLink;
    std::unique_ptr<CRegisterBank> m_pBank;
    int m_bHardwareAbsent = 0;
    std::vector<std::string> m_astrNames;
    std::vector<std::string> m_astrDescriptions;
    std::vector<std::string> m_astrUsages;
    CUndoHistory m_undo;
    int m_nStepDepth = 0;
    bool m_bScrollStep = false;
    IScriptProgress* m_pProgress = nullptr;
};

// One user action that may change chip settings: one undo step.
class CUndoStep
{
public:
    explicit CUndoStep(CCommandProcessor& processor) : m_processor(processor) { m_processor.BeginStep(); }
    ~CUndoStep() { m_processor.EndStep(); }
    CUndoStep(const CUndoStep&) = delete;
    CUndoStep& operator=(const CUndoStep&) = delete;

private:
    CCommandProcessor& m_processor;
};
