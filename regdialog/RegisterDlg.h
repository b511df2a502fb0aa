#pragma once

#include "console/ControlIds.h"
#include "console/ToolWindow.h"
#include "engine/SetupReader.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CCommandProcessor;
class CDifferenceMarks;
class QCheckBox;
class QDialog;
class QLabel;
class QPoint;
class QRect;
class QWidget;

// The register-details window: every bit of the six registers as a check
// box, and each word in hexadecimal. The object lives as long as the view;
// its window is created on demand and destroyed when closed.
class CRegisterDlg
{
public:
    static constexpr int kRegisters = 6;
    static constexpr int kBitsPerRegister = 12;
    static constexpr int kFirstBoxId = kIdFirstBitBox;
    static constexpr int kFirstWordId = kIdFirstWordText;

    // One check box: register bit nBit stands for bit nBitInField of a field.
    struct SBitBox
    {
        int nId;
        int nRegister;
        int nBit;
        std::string strField;
        int nBitInField;
        std::string strLabel;
    };

    // pParent is the window's parent; the window's undo and redo keys go to
    // command with their command numbers.
    CRegisterDlg(CCommandProcessor* pProcessor, QWidget* pParent, std::function<void(int id)> command = {});
    ~CRegisterDlg();
    CRegisterDlg(const CRegisterDlg&) = delete;
    CRegisterDlg& operator=(const CRegisterDlg&) = delete;

    // The tool tips of a bit box (register, bit) and of a word (register),
    // asked for when a tip is about to show.
    using BitTip = std::function<std::string(int reg, int bit)>;
    using WordTip = std::function<std::string(int reg)>;
    void SetToolTips(BitTip bitTip, WordTip wordTip);

    // Create the window, or focus it when it exists.
    void Open();
    bool HasWindow() const;
    // Keeps the open window's place now, as its end would.
    void RememberPlace() const;
    void RefreshRegisters();
    // The register bits that differ from the reference, by register; null
    // for no marks. Kept for a window opened later.
    void SetDifferingBits(const SetupWords* pBits);
    // The marks beside the bit boxes, one group per box in the order of
    // BitBoxes(); null while there is no window.
    CDifferenceMarks* DifferenceMarks() const;

    // The window, a check box by id (kFirstBoxId on) and a word text by id
    // (kFirstWordId on); null while there is no window.
    QDialog* Window() const;
    QCheckBox* BitBox(int id) const;
    QLabel* WordLabel(int id) const;

    // The 72 boxes by id, derived from the register table.
    static const std::vector<SBitBox>& BitBoxes();

private:
    CToolWindow* CreateWindow();
    void OnInitDialog();
    void OnBitClicked(const SBitBox& box);
    void OnWindowDestroyed();
    // The tip of the box or word at a point of the window.
    std::string TipAt(const QPoint& pos, QRect& rect) const;
    void ShowDifferences();

    CCommandProcessor* m_pProcessor;
    QWidget* m_pParent;
    std::function<void(int id)> m_command;
    BitTip m_bitTip;
    WordTip m_wordTip;
    std::array<QCheckBox*, kRegisters * kBitsPerRegister> m_apBoxes{};
    std::array<QLabel*, kRegisters> m_apWords{};
    CDifferenceMarks* m_pMarks = nullptr;
    bool m_bMarks = false;
    SetupWords m_anDifferingBits{};
    // Last, so the window goes first: it reports its end to the members above.
    CToolWindowSlot m_window;
};
