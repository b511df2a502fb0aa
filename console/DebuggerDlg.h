#pragma once

#include "ToolWindow.h"

#include <QFont>
#include <QRawFont>

#include <functional>
#include <string>
#include <vector>

class CCommandProcessor;
class CHistoryEdit;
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
    // Entered lines kept for Up and Down.
    static constexpr int kMaxHistory = 11;
    // Beyond this many characters each print first drops the oldest line.
    static constexpr int kMaxOutput = 32767;
    // Never more than this many before a print, whatever the prints' sizes.
    static constexpr int kHardLimit = 2 * kMaxOutput;
    // While prints keep coming the pane is painted at most this often.
    static constexpr int kPaintIntervalMs = 16;

    // pParent is the window's parent; command takes the commands the console
    // hands on to it (F2), posted.
    CDebuggerDlg(CCommandProcessor* pProcessor, QWidget* pParent, std::function<void(int id)> command = {});
    ~CDebuggerDlg();
    CDebuggerDlg(const CDebuggerDlg&) = delete;
    CDebuggerDlg& operator=(const CDebuggerDlg&) = delete;

    // Create the window, or focus it when it exists.
    void Open();
    bool HasWindow() const;
    // Keeps the open window's place now, as its end would.
    void RememberPlace() const;
    int PrintText(int newline, const std::string& text);

    // The window and its two edit controls (null while there is no window).
    QDialog* Window() const;
    QLineEdit* InputEdit() const;
    QPlainTextEdit* OutputEdit() const;

    // Characters in the output pane, each line break counted as the two
    // characters "\r\n"; 0 while there is no window.
    int OutputLength() const;
    const std::vector<std::string>& History() const;
    int HistoryPos() const;

private:
    friend class CDebuggerWindow;

    CToolWindow* CreateWindow();
    void OnEnter();
    void OnHistory(int key);
    void OnSize(int width, int height);
    void OnForwardedCommand(int id);
    void OnWindowDestroyed();
    void RemoveFirstLine();
    void ShowEnd();
    void HoldPaint();

    QPlainTextEdit* m_edOutput = nullptr;
    CHistoryEdit* m_edInput = nullptr;
    int m_nHistoryPos = 0;
    std::vector<std::string> m_astrHistory;
    QFont m_font;
    QRawFont m_paneFont;
    QWidget* m_pParent;
    std::function<void(int id)> m_command;
    CCommandProcessor* m_pProcessor;
    int m_nOutputChars = 0;
    bool m_bScrollPending = false;
    bool m_bPaintHeld = false;
    // Last, so the window goes first: it reports its end to the members above.
    CToolWindowSlot m_window;
};
