#include "DebuggerDlg.h"

#include "ControlIds.h"
#include "DialogUnits.h"
#include "HistoryEdit.h"
#include "PaneScrollBar.h"

#include "engine/CommandProcessor.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace
{
const char kBanner[] = "VXB2710 Debugger\r\n? for help\r\n";

// Characters in the pane, each line break counted as "\r\n".
int PaneLength(const QTextDocument& document)
{
    return document.characterCount() - 1 + document.blockCount() - 1;
}

// The code point of the UTF-8 sequence at text[i], and its length; 0 when
// no well-formed sequence starts there (overlong forms and surrogates
// included).
int DecodeUtf8(const std::string& text, std::size_t i, char32_t& code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    int length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3, code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4, code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (i + static_cast<std::size_t>(length) > text.size())
        return 0;
    for (int k = 1; k < length; ++k)
    {
        const unsigned next = byte(i + static_cast<std::size_t>(k));
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

// Printable ASCII or a tab: shown as itself.
bool IsPlain(char ch)
{
    return (ch >= 0x20 && ch < 0x7f) || ch == '\t';
}

void AppendEscaped(const std::string& text, std::size_t from, std::size_t length, QString& shown)
{
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t k = from; k < from + length; ++k)
    {
        const auto b = static_cast<unsigned char>(text[k]);
        shown += QLatin1String("\\x");
        shown += QLatin1Char(kHex[b >> 4]);
        shown += QLatin1Char(kHex[b & 0xF]);
    }
}

// Console text is UTF-8. Line breaks ("\r\n", or a lone "\n") become blocks
// of the pane and count as the two characters of "\r\n". A carriage return
// at the very end is dropped: the board link leaves one on every command it
// sends, and it carries nothing worth showing. Text the pane's own font can
// draw shows as itself, tabs included; every other byte (control
// characters, bytes that are not UTF-8, characters of other fonts, line and
// paragraph separators) shows as \xNN. So a stray byte from the board can
// neither break the pane's lines nor vanish, and random bytes never make
// the pane look for other fonts or fill glyph caches with their characters.
int ToPaneText(const std::string& text, int newline, const QRawFont& font, QString& shown)
{
    int count = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;)
    {
        // Board lines are mostly printable ASCII, which shows as itself: a
        // run of it is appended at once rather than character by character.
        std::size_t plain = i;
        while (plain < size && IsPlain(text[plain]))
            ++plain;
        if (plain > i)
        {
            shown += QLatin1String(text.data() + i, static_cast<qsizetype>(plain - i));
            count += static_cast<int>(plain - i);
            i = plain;
            continue;
        }
        const char ch = text[i];
        if (ch == '\n' || (ch == '\r' && i + 1 < size && text[i + 1] == '\n'))
        {
            i += ch == '\r' ? 2 : 1;
            shown += QLatin1Char('\n');
            count += 2;
            continue;
        }
        if (ch == '\r' && i + 1 == size)
            break;
        char32_t code = 0;
        const int length = static_cast<unsigned char>(ch) >= 0x80 ? DecodeUtf8(text, i, code) : 0;
        if (length > 0 && QChar::isPrint(code) && code != 0x2028 && code != 0x2029 && font.supportsCharacter(code))
        {
            if (QChar::requiresSurrogates(code))
            {
                shown += QChar(QChar::highSurrogate(code));
                shown += QChar(QChar::lowSurrogate(code));
                count += 2;
            }
            else
            {
                shown += QChar(static_cast<char16_t>(code));
                ++count;
            }
            i += static_cast<std::size_t>(length);
            continue;
        }
        const std::size_t escaped = length > 0 ? static_cast<std::size_t>(length) : 1;
        AppendEscaped(text, i, escaped, shown);
        count += 4 * static_cast<int>(escaped);
        i += escaped;
    }
    if (newline)
    {
        shown += QLatin1Char('\n');
        count += 2;
    }
    return count;
}
}

// The console's window: a small tool window over the main window. Enter
// anywhere in it runs the entry field's line.
class CDebuggerWindow : public CToolWindow
{
public:
    CDebuggerWindow(CDebuggerDlg& dlg, QWidget* pParent)
        : CToolWindow(pParent, Qt::Tool, [&dlg] { dlg.OnWindowDestroyed(); }), m_dlg(dlg)
    {
    }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_dlg.OnPaint(pObject);
        return CToolWindow::eventFilter(pObject, pEvent);
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)
        {
            m_dlg.OnEnter();
            return;
        }
        CToolWindow::keyPressEvent(pEvent);
    }

    void resizeEvent(QResizeEvent* pEvent) override
    {
        QDialog::resizeEvent(pEvent);
        m_dlg.OnSize(width(), height());
    }

private:
    CDebuggerDlg& m_dlg;
};

CDebuggerDlg::CDebuggerDlg(CCommandProcessor* pProcessor, QWidget* pParent, std::function<void(int id)> command)
    : m_font(QStringLiteral("Courier New"), 9)
    , m_pParent(pParent)
    , m_command(std::move(command))
    , m_pProcessor(pProcessor)
{
    // Console text needs no ligatures or kerning; without shaping each line
    // is laid out in a fraction of the time.
    m_font.setStyleHint(QFont::TypeWriter, QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferNoShaping));
    m_window.SetPlacement(CWindowPlacement(QStringLiteral("Console"), true));
}

CDebuggerDlg::~CDebuggerDlg() = default;

void CDebuggerDlg::Open()
{
    if (m_window.CreateOrFocus([this] { return CreateWindow(); }))
        PrintText(0, kBanner);
}

CToolWindow* CDebuggerDlg::CreateWindow()
{
    if (m_windowListener)
        m_windowListener(true);
    auto* window = new CDebuggerWindow(*this, m_pParent);
    window->setWindowTitle(QStringLiteral("Debugger Window"));
    const CDialogUnits units(CDialogUnits::SansSerif8());

    m_edInput = new CHistoryEdit(window);
    m_edInput->setObjectName(QString::number(kIdConsoleInput));
    m_edInput->setGeometry(units.Rect(7, 7, 319, 14));
    m_edInput->setFont(m_font);
    QObject::connect(
        m_edInput, &CHistoryEdit::HistoryKey, window, [this](int key) { OnHistory(key); }, Qt::QueuedConnection);

    m_edOutput = new QPlainTextEdit(window);
    m_edOutput->setObjectName(QString::number(kIdConsoleOutput));
    m_edOutput->setGeometry(units.Rect(7, 24, 319, 164));
    m_edOutput->setFont(m_font);
    // The font the pane's text is drawn with, without the fallbacks Qt
    // would search for characters it lacks.
    m_paneFont = QRawFont::fromFont(m_edOutput->font());
    m_edOutput->setReadOnly(true);
    m_edOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edOutput->setVerticalScrollBar(new CPaneScrollBar(Qt::Vertical));
    m_edOutput->setHorizontalScrollBar(new CPaneScrollBar(Qt::Horizontal));
    m_edOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Nothing printed can be undone, and an undo stack would grow without
    // bound.
    m_edOutput->setUndoRedoEnabled(false);
    m_edOutput->viewport()->installEventFilter(window);
    // All of the pane's text has the one format; insertText(text) would
    // look it up at every print.
    m_textFormat = QTextCursor(m_edOutput->document()).charFormat();
    m_textFormat.clearProperty(QTextFormat::ObjectType);
    // Whatever edits the document, the line found for the bound is looked
    // up anew.
    QObject::connect(m_edOutput->document(), &QTextDocument::contentsChange, m_edOutput,
                     [this] { m_nextPushed = QTextBlock(); });

    // F2 opens the register details from here too: the command goes on to
    // the view, posted like the accelerator's command.
    auto* f2Shortcut = new QShortcut(QKeySequence(Qt::Key_F2), window);
    f2Shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(f2Shortcut, &QShortcut::activated, window,
                     [this] { OnForwardedCommand(kCommandRegisterDialogKey); });

    window->SetFocusControl(m_edInput);
    m_nOutputChars = 0;
    m_nPushedLines = 0;
    m_nPushedChars = 0;
    m_nextPushed = QTextBlock();
    m_strPending.clear();
    m_nPendingChars = 0;
    m_bHeld = false;
    m_bHeldWhole = false;
    m_bShowQueued = false;
    m_bHoldTimer = false;
    m_nRowHeight = 0;
    m_cadence = {};
    window->resize(units.X(333), units.Y(195));
    return window;
}

void CDebuggerDlg::RememberPlace() const
{
    m_window.RememberPlace();
}

bool CDebuggerDlg::HasWindow() const
{
    return m_window.HasWindow();
}

int CDebuggerDlg::PrintText(int newline, const std::string& text, ETrim trim)
{
    if (!m_window.HasWindow() || !m_edOutput)
        return 0;

    BeginHold();
    // One line per print keeps the pane near its bound as long as prints
    // are no longer than the lines they push out. Long prints after many
    // short lines would still let it grow, so past twice the bound more
    // lines go.
    if (m_nOutputChars > kMaxOutput)
        PushOutFirstLine();
    while (m_nOutputChars > kHardLimit)
        PushOutFirstLine();
    // Each edit of the document costs as much again in what it tells the
    // pane, so the prints of a stream go in together, and the lines they
    // push out leave together, before the document would outgrow the pane.
    m_nPendingChars += ToPaneText(text, newline, m_paneFont, m_strPending);
    if (trim == ETrim::Now || PaneLength(*m_edOutput->document()) + m_nPendingChars > kMaxOutput + kTrimGroup)
        RemovePushedOut();
    if (trim == ETrim::Now || m_nPendingChars > kTrimGroup)
        InsertPending();
    CountOutput();
    MoveCaretToEnd();
    QueueShow();
    return 0;
}

void CDebuggerDlg::InsertPending() const
{
    if (m_strPending.isEmpty() || !m_edOutput)
        return;
    QTextDocument* document = m_edOutput->document();
    // A selection the user made stays as it is; the insertion would carry
    // its end along when that is the end of the text. A caret at the end
    // follows the text, as it does a print of its own.
    const QTextCursor caret = m_edOutput->textCursor();
    const int anchor = caret.anchor();
    const int position = caret.position();
    // Taken out first: a listener of the document may read the pane.
    const QString text = std::exchange(m_strPending, QString());
    m_nPendingChars = 0;
    QTextCursor cursor(document);
    // Placed, not moved, and in an edit block: a moving cursor lays out the
    // line it lands on, which the pane does again anyway.
    cursor.beginEditBlock();
    cursor.setPosition(document->characterCount() - 1);
    cursor.insertText(text, m_textFormat);
    cursor.endEditBlock();
    QTextCursor moved = m_edOutput->textCursor();
    if (anchor != position && (moved.anchor() != anchor || moved.position() != position))
    {
        moved.setPosition(anchor);
        moved.setPosition(position, QTextCursor::KeepAnchor);
        m_edOutput->setTextCursor(moved);
    }
}

void CDebuggerDlg::CountOutput()
{
    // The held lines' characters are counted as the document will count
    // them: every character that could make a line break is shown as code.
    m_nOutputChars = PaneLength(*m_edOutput->document()) - m_nPushedChars + m_nPendingChars;
}

QDialog* CDebuggerDlg::Window() const
{
    return m_window.Window();
}

QLineEdit* CDebuggerDlg::InputEdit() const
{
    return m_window.HasWindow() ? m_edInput : nullptr;
}

QPlainTextEdit* CDebuggerDlg::OutputEdit() const
{
    if (!m_window.HasWindow())
        return nullptr;
    InsertPending();
    return m_edOutput;
}

int CDebuggerDlg::OutputLength() const
{
    return m_window.HasWindow() ? m_nOutputChars : 0;
}

void CDebuggerDlg::SetShowClock(std::unique_ptr<CShowClock> pClock)
{
    m_pClock = std::move(pClock);
    m_cadence = {};
}

void CDebuggerDlg::SetWindowListener(std::function<void(bool open)> listener)
{
    m_windowListener = std::move(listener);
}

const std::vector<std::string>& CDebuggerDlg::History() const
{
    return m_astrHistory;
}

int CDebuggerDlg::HistoryPos() const
{
    return m_nHistoryPos;
}

void CDebuggerDlg::OnEnter()
{
    if (!m_edInput)
        return;
    // The entry is emptied as its line is taken: keys typed while the line
    // runs, which a script's box lets in, stay there for the next line.
    m_astrEntered.push_back(m_edInput->text().toUtf8().toStdString());
    m_edInput->clear();
    // A line entered while another runs waits for it, so that lines run one
    // after the other, each once.
    if (m_bRunning)
        return;
    m_bRunning = true;
    while (!m_astrEntered.empty() && m_edInput)
    {
        std::string line = std::move(m_astrEntered.front());
        m_astrEntered.pop_front();
        RunLine(line);
    }
    // Lines entered into a window that has gone since are not run.
    m_astrEntered.clear();
    m_bRunning = false;
}

void CDebuggerDlg::RunLine(std::string& line)
{
    std::string reply;
    {
        // A line that changes settings ("set", "wr", "r", a script...) is
        // one undo step; one that changes nothing leaves no step.
        CUndoStep step(*m_pProcessor);
        m_pProcessor->Execute(line, reply);
    }

    // Kept as Execute left it: trimmed, and with the carriage return of a
    // line that went to the board.
    m_astrHistory.push_back(line);
    if (static_cast<int>(m_astrHistory.size()) > kMaxHistory)
        m_astrHistory.erase(m_astrHistory.begin());
    m_nHistoryPos = static_cast<int>(m_astrHistory.size());
}

void CDebuggerDlg::OnHistory(int key)
{
    if (m_astrHistory.empty() || !m_edInput)
        return;
    const int newest = static_cast<int>(m_astrHistory.size()) - 1;
    if (key == Qt::Key_Up)
        m_nHistoryPos = std::max(m_nHistoryPos - 1, 0);
    else if (key == Qt::Key_Down)
        m_nHistoryPos = std::min(m_nHistoryPos + 1, newest);
    else
        return;
    m_edInput->setText(QString::fromStdString(m_astrHistory[static_cast<std::size_t>(m_nHistoryPos)]));
}

void CDebuggerDlg::OnSize(int width, int height)
{
    if (!m_edInput || !m_edOutput)
        return;
    const QRect input = m_edInput->geometry();
    const int left = input.left();
    const int top = input.top();
    const int bottom = input.top() + input.height();
    m_edInput->resize(std::max(0, width - 2 * left), input.height());
    m_edOutput->resize(std::max(0, width - 2 * left), std::max(0, height - 2 * top - bottom));
}

void CDebuggerDlg::OnForwardedCommand(int id)
{
    if (!m_pParent || !m_command)
        return;
    // Posted, like the accelerator's command; dropped if the parent goes first.
    QMetaObject::invokeMethod(
        m_pParent, [command = m_command, id] { command(id); }, Qt::QueuedConnection);
}

void CDebuggerDlg::OnWindowDestroyed()
{
    m_edInput = nullptr;
    m_edOutput = nullptr;
    m_nOutputChars = 0;
    m_nPushedLines = 0;
    m_nPushedChars = 0;
    m_nextPushed = QTextBlock();
    // The held lines go with the window's text.
    m_strPending.clear();
    m_nPendingChars = 0;
    if (m_windowListener)
        m_windowListener(false);
}

void CDebuggerDlg::MoveCaretToEnd()
{
    // The caret follows insertions at its own place, so it only needs moving
    // when the user put it elsewhere.
    QTextCursor caret = m_edOutput->textCursor();
    if (!caret.atEnd() || caret.hasSelection())
    {
        caret.movePosition(QTextCursor::End);
        m_edOutput->setTextCursor(caret);
    }
}

void CDebuggerDlg::BeginHold()
{
    // The pane fits its scroll bars to the text after every change, laying
    // the new line out once more, and repaints all of its rows when a line
    // goes at the top. So it hears of the held prints once, when they are
    // shown; the text itself is in the document at once.
    if (!m_bHeld)
    {
        m_bHeld = true;
        m_bHeldWhole = false;
        m_bPaintedInHold = false;
        m_nHeldLines = 0;
        m_nHeldRemoved = 0;
        m_nHeldFirstBlock = m_edOutput->document()->blockCount() - 1;
        m_nPaneRows = m_edOutput->viewport()->height() / std::max(1, m_edOutput->fontMetrics().lineSpacing());
        m_edOutput->document()->documentLayout()->blockSignals(true);
    }
    // A hold of several screens of lines (a flood read at once, a script's
    // output) is painted whole at its end, and nothing of the pane before:
    // Qt would paint the whole window on every pass of the event loop that
    // has an update pending.
    if (!m_bHeldWhole && ++m_nHeldLines > kWholeScreens * m_nPaneRows)
    {
        m_bHeldWhole = true;
        m_edOutput->setUpdatesEnabled(false);
    }
}

void CDebuggerDlg::QueueShow()
{
    // Once the prints of this pass of the event loop are in.
    if (m_bShowQueued || m_bHoldTimer)
        return;
    m_bShowQueued = true;
    QMetaObject::invokeMethod(
        m_edOutput,
        [this] {
            m_bShowQueued = false;
            OnShowDue();
        },
        Qt::QueuedConnection);
}

void CDebuggerDlg::OnShowDue()
{
    const int wait = m_cadence.Wait(m_pClock->NowMs());
    if (wait == 0)
        ShowHeld();
    else
        HoldShow(wait);
}

void CDebuggerDlg::HoldShow(int waitMs)
{
    m_bHoldTimer = true;
    m_pClock->CallAfter(waitMs, m_edOutput, [this] {
        m_bHoldTimer = false;
        // Nothing printed during a hold the last show began: a quiet spell,
        // so the next print shows at once.
        if (!m_bHeld)
            return;
        ShowHeld();
        // While prints keep coming the next show is due a hold from this
        // one: timed from here, the clock knows it before the next print,
        // which so need not wake the GUI thread only to start the hold.
        if (m_cadence.HoldsLongest() && m_edOutput)
            HoldShow(m_cadence.Wait(m_pClock->NowMs()));
    });
}

int CDebuggerDlg::RemovedHeight()
{
    // Every line is one row of the one font, so all rows are as high as the
    // first; -1 when the rows are not whole pixels and cannot be scrolled.
    // Measured once per font: a removal clears the layout of the new first
    // block, and laying it out again only to measure it cost as much as
    // laying out a shown line.
    if (m_nHeldRemoved == 0)
        return 0;
    const QTextBlock first = m_edOutput->document()->firstBlock();
    if (!first.next().isValid())
        return -1;
    if (m_nRowHeight == 0 || m_rowFont != m_edOutput->font())
    {
        const qreal row = m_edOutput->document()->documentLayout()->blockBoundingRect(first).height();
        m_rowFont = m_edOutput->font();
        m_nRowHeight = row > 0 && row == static_cast<qreal>(static_cast<int>(row)) ? static_cast<int>(row) : -1;
    }
    if (m_nRowHeight < 0)
        return -1;
    return m_nHeldRemoved * m_nRowHeight;
}

void CDebuggerDlg::ShowHeldNow()
{
    // A timed show still waiting finds nothing held, or what came since.
    ShowHeld();
}

void CDebuggerDlg::ShowHeld()
{
    if (!m_bHeld || !m_edOutput)
        return;
    InsertPending();
    RemovePushedOut();
    m_bHeld = false;
    m_cadence.Shown(m_pClock->NowMs());
    QPlainTextEdit* pane = m_edOutput;
    QWidget* viewport = pane->viewport();
    QScrollBar* bar = pane->verticalScrollBar();
    QAbstractTextDocumentLayout* layout = pane->document()->documentLayout();
    // The lines removed from the top moved the text up under the pane's
    // rows; its pixels follow, so only the rows the new lines went into
    // are painted. That holds while the pane showed the end and painted
    // nothing of the held text.
    const int removed = RemovedHeight();
    // When the held lines fill the pane, every row is new and there are no
    // pixels worth moving.
    const int firstBlock = std::max(0, m_nHeldFirstBlock - m_nHeldRemoved);
    const bool fillsPane = pane->document()->blockCount() - firstBlock >= m_nPaneRows;
    const bool rowsOnly =
        !m_bHeldWhole && !m_bPaintedInHold && !fillsPane && removed >= 0 && bar->value() == bar->maximum();
    layout->blockSignals(false);
    if (rowsOnly && removed > 0)
        viewport->scroll(0, -removed);
    auto* vertical = qobject_cast<CPaneScrollBar*>(bar);
    auto* horizontal = qobject_cast<CPaneScrollBar*>(pane->horizontalScrollBar());
    vertical->HoldRepaint();
    horizontal->HoldRepaint();
    // The rows a show paints at once (the new rows at the bottom, or every
    // row when the held lines fill the pane) are laid out in fitting the
    // bars and drawn right after: their layouts keep the shaped text for the
    // draw, which would shape them again, and let it go when drawn. Not
    // where the draw may not come (a window not on screen): kept text would
    // outlive a change of the font.
    const QWindow* window = pane->window()->windowHandle();
    const int rows = viewport->height() / std::max(1, pane->fontMetrics().lineSpacing());
    QTextBlock firstKept;
    if (window && window->isExposed())
        firstKept = pane->document()->findBlockByNumber(
            std::max(rowsOnly ? firstBlock : 0, pane->document()->blockCount() - rows));
    KeepShapes(firstKept, true);
    // The one size change the pane heard nothing of: the scroll bars are
    // fitted once.
    emit layout->documentSizeChanged(layout->documentSize());
    if (m_bHeldWhole)
        pane->setUpdatesEnabled(true);
    // Scrolling to the end moves the pixels of the rows that stay.
    horizontal->setValue(0);
    bar->setValue(bar->maximum());
    vertical->EndHoldRepaint();
    horizontal->EndHoldRepaint();
    KeepShapes(firstKept, false);
    // Painted here rather than at a later pass, which could come after the
    // next print has moved the text again.
    if (m_bHeldWhole)
    {
        pane->repaint();
        return;
    }
    if (!rowsOnly)
    {
        viewport->repaint();
        return;
    }
    const int top = RowTop(firstBlock);
    viewport->repaint(QRect(0, top, viewport->width(), viewport->height() - top));
}

int CDebuggerDlg::RowTop(int blockNumber) const
{
    // Down from the first line shown, the bar's value, whose top is the
    // pane's top (the document's margin below it at the start). Lines do not
    // wrap, and rows are whole pixels. Placing a cursor there instead would
    // shape the line once more.
    const QTextDocument* document = m_edOutput->document();
    const int firstShown = m_edOutput->verticalScrollBar()->value();
    QTextBlock block = document->findBlockByLineNumber(firstShown);
    qreal top = firstShown == 0 ? document->documentMargin() : 0;
    for (; block.isValid() && block.blockNumber() < blockNumber; block = block.next())
        top += document->documentLayout()->blockBoundingRect(block).height();
    return static_cast<int>(top);
}

void CDebuggerDlg::KeepShapes(QTextBlock block, bool keep)
{
    for (; block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(keep);
}

void CDebuggerDlg::OnPaint(const QObject* pObject)
{
    if (m_bHeld && m_edOutput && pObject == m_edOutput->viewport())
        m_bPaintedInHold = true;
}

void CDebuggerDlg::PushOutFirstLine()
{
    // Lines are pushed out one after the other: the next is the one after
    // the last, unless the document has changed since.
    if (!m_nextPushed.isValid())
        m_nextPushed = m_edOutput->document()->findBlockByNumber(m_nPushedLines);
    QTextBlock line = m_nextPushed;
    QTextBlock next = line.next();
    // The held prints may end this line.
    if (!next.isValid() && !m_strPending.isEmpty())
    {
        InsertPending();
        line = m_edOutput->document()->findBlockByNumber(m_nPushedLines);
        next = line.next();
    }
    if (next.isValid())
    {
        // Its text and its line break.
        const int chars = line.length() + 1;
        ++m_nPushedLines;
        m_nPushedChars += chars;
        m_nOutputChars -= chars;
        m_nextPushed = next;
        return;
    }
    // The last line has no line break to go with it: the lines above go,
    // and then its text.
    RemovePushedOut();
    const QTextBlock last = m_edOutput->document()->firstBlock();
    RemoveText(last.position(), last.position() + last.length() - 1);
    CountOutput();
}

void CDebuggerDlg::RemovePushedOut()
{
    if (m_nPushedLines == 0)
        return;
    RemoveText(0, m_edOutput->document()->findBlockByNumber(m_nPushedLines).position());
    m_nHeldRemoved += m_nPushedLines;
    m_nPushedLines = 0;
    m_nPushedChars = 0;
    CountOutput();
}

void CDebuggerDlg::RemoveText(int from, int to)
{
    // Positions rather than cursor moves, in an edit block: a moving cursor
    // lays out every line it lands on, and these are about to go.
    QTextCursor cursor(m_edOutput->document());
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}
