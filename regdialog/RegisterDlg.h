#pragma once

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
    CRegisterDlg(CCommandProcessor* pProcessor, CVX2710SFView* pView);
    ~CRegisterDlg();

    // Create the window with the view as parent, or focus it when it exists.
    void Open();
    bool HasWindow() const;
    void RefreshRegisters();

    // The window, check box 1003..1074 and word text 1075..1080 (null while
    // there is no window).
    QDialog* Window() const;
    QCheckBox* BitBox(int id) const;
    QLabel* WordLabel(int id) const;
};
