#pragma once

#include <QPointer>

#include <array>
#include <string>
#include <vector>

class CCommandProcessor;
class CVX2710SFView;
class QCheckBox;
class QDialog;
class QLabel;

// The register-details window: every bit of the six registers as a check
// box, and each word in hexadecimal. The object lives as long as the view;
// its window is created on demand and destroyed when closed.
class CRegisterDlg
{
public:
    static constexpr int kRegisters = 6;
    static constexpr int kBitsPerRegister = 12;
    static constexpr int kFirstBoxId = 1003;
    static constexpr int kFirstWordId = 1075;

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

    CRegisterDlg(CCommandProcessor* pProcessor, CVX2710SFView* pView);
    ~CRegisterDlg();
    CRegisterDlg(const CRegisterDlg&) = delete;
    CRegisterDlg& operator=(const CRegisterDlg&) = delete;

    // Create the window with the view as parent, or focus it when it exists.
    void Open();
    bool HasWindow() const;
    void RefreshRegisters();

    // The window, check box 1003..1074 and word text 1075..1080 (null while
    // there is no window).
    QDialog* Window() const;
    QCheckBox* BitBox(int id) const;
    QLabel* WordLabel(int id) const;

    // The 72 boxes by id, derived from the register table.
    static const std::vector<SBitBox>& BitBoxes();

private:
    friend class CRegisterWindow;

    void OnInitDialog();
    void OnBitClicked(const SBitBox& box);
    void OnWindowDestroyed();

    CCommandProcessor* m_pProcessor;
    CVX2710SFView* m_pParentView;
    QPointer<QDialog> m_pWindow;
    std::array<QCheckBox*, kRegisters * kBitsPerRegister> m_apBoxes{};
    std::array<QLabel*, kRegisters> m_apWords{};
};
