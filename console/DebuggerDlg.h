#pragma once

#include "ShowCadence.h"
#include "ToolWindow.h"

#include <QFont>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCharFormat>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCommandProcessor;
class CHistoryEdit;
class QDialog;
class QLineEdit;
class QObject;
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
    // While prints keep coming the pane is painted at most this often at
    // first, and less often the longer they keep coming.
    static constexpr int kPaintIntervalMs = CShowCadence::kShortestHoldMs;
    // A hold of more than this many screens of lines (a flood, a script's
    // output) paints the pane whole; the board's steady traffic, a few
    // screens per hold at most, paints only the text area.
    static constexpr int kWholeScreens = 16;
    // With ETrim::AtShow, prints wait for the next show until they are this
    // many characters, and the lines the bound pushes out until the pane
    // with them is this many characters past its bound.
    static constexpr int kTrimGroup = 4096;

    // When a print, and the lines it pushes out past the bound, reach the
    // document.
    enum class ETrim
    {
        // At once: the document holds the bounded text with the print.
        Now,
        // Together with the other prints of a hold, when the pane is next
        // shown (or kTrimGroup is reached): the text shown is the same, with
        // one edit for many lines.
        AtShow,
    };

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
    int PrintText(int newline, const std::string& text, ETrim trim = ETrim::Now);

    // The window and its two edit controls (null while there is no window).
    // The output pane's document holds every print by the time it is
    // returned.
    QDialog* Window() const;
    QLineEdit* InputEdit() const;
    QPlainTextEdit* OutputEdit() const;

    // Characters in the output pane, each line break counted as the two
    // characters "\r\n", lines pushed out but not yet removed left out; 0
    // while there is no window.
    int OutputLength() const;
    const std::vector<std::string>& History() const;
    int HistoryPos() const;

    // The clock the pane's shows are timed by (the system's unless a test
    // drives its own).
    void SetShowClock(std::unique_ptr<CShowClock> pClock);
    // Told with true as a window is about to be made, before it prints
    // anything, and with false once it has gone.
    void SetWindowListener(std::function<void(bool open)> listener);
    // Shows the held prints now, without waiting for the running hold; the
    // holds go on from this show.
    void ShowHeldNow();

private:
    friend class CDebuggerWindow;

    CToolWindow* CreateWindow();
    void OnEnter();
    void RunLine(std::string& line);
    void OnHistory(int key);
    void OnSize(int width, int height);
    void OnForwardedCommand(int id);
    void OnWindowDestroyed();
    void PushOutFirstLine();
    void RemovePushedOut();
    void RemoveText(int from, int to);
    // Puts the held prints into the document, in one edit.
    void InsertPending() const;
    void CountOutput();
    void MoveCaretToEnd();
    void BeginHold();
    void QueueShow();
    void OnShowDue();
    // The next show in waitMs, with the prints held until then.
    void HoldShow(int waitMs);
    void ShowHeld();
    int RemovedHeight();
    // Where the block's row begins in the pane showing its end.
    int RowTop(int blockNumber) const;
    // Whether the layouts of block and the blocks after it keep their
    // shaped text once laid out or drawn.
    static void KeepShapes(QTextBlock block, bool keep);
    // A paint of a widget of the window, seen by its event filter.
    void OnPaint(const QObject* pObject);

    QPlainTextEdit* m_edOutput = nullptr;
    CHistoryEdit* m_edInput = nullptr;
    int m_nHistoryPos = 0;
    std::vector<std::string> m_astrHistory;
    // Lines entered and not yet run; more than one only while a line runs.
    std::deque<std::string> m_astrEntered;
    bool m_bRunning = false;
    QFont m_font;
    QRawFont m_paneFont;
    QTextCharFormat m_textFormat;
    QWidget* m_pParent;
    std::function<void(int id)> m_command;
    std::function<void(bool open)> m_windowListener;
    CCommandProcessor* m_pProcessor;
    int m_nOutputChars = 0;
    // Lines at the top the bound has pushed out, which the document still
    // holds (ETrim::AtShow), and their characters.
    int m_nPushedLines = 0;
    int m_nPushedChars = 0;
    // The line the bound pushes out next, while the document is as it was
    // when it was found (invalid otherwise).
    QTextBlock m_nextPushed;
    // Prints held for the document (ETrim::AtShow), as the pane shows them,
    // and their characters. They belong to the pane's text already:
    // reading the pane puts them in.
    mutable QString m_strPending;
    mutable int m_nPendingChars = 0;
    // Prints since the pane was last shown: the pane learns of them, and
    // paints them, once per hold.
    bool m_bHeld = false;
    // The hold has more lines than the pane shows: every row changes, and
    // the pane is painted whole at its end.
    bool m_bHeldWhole = false;
    bool m_bShowQueued = false;
    bool m_bHoldTimer = false;
    // Something painted the pane during the hold, from text it had not been
    // told of; the rows it painted cannot be scrolled into place.
    bool m_bPaintedInHold = false;
    int m_nHeldLines = 0;
    // Whole rows the pane showed when the hold began.
    int m_nPaneRows = 0;
    // The block the hold's first print went into, and the blocks removed
    // from the top since.
    int m_nHeldFirstBlock = 0;
    int m_nHeldRemoved = 0;
    // The height of the pane's rows for the font it had when measured (0
    // before that, -1 when not whole pixels).
    QFont m_rowFont;
    int m_nRowHeight = 0;
    std::unique_ptr<CShowClock> m_pClock = CShowClock::System();
    CShowCadence m_cadence;
    // Last, so the window goes first: it reports its end to the members above.
    CToolWindowSlot m_window;
};
