#pragma once

#include <QFont>
#include <QPointer>
#include <QStringList>

#include <string>

class CCommandProcessor;
class CVX2710SFView;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The debugger console. The object lives as long as the view and keeps the
// history and the font; its window is created on demand and destroyed when
// closed.
class CDebuggerDlg
{
public:
    CDebuggerDlg(CCommandProcessor* pProcessor, CVX2710SFView* pView);
    ~CDebuggerDlg();

    // Create the window with the view as parent, or focus it when it exists.
    void Open();
    bool HasWindow() const;
    int PrintText(int newline, const std::string& text);

    // The window and its two edit controls (null while there is no window).
    QDialog* Window() const;
    QLineEdit* InputEdit() const;
    QPlainTextEdit* OutputEdit() const;
};
