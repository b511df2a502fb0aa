#include "SFView.h"

#include "AccessibleButton.h"
#include "DiagramPainter.h"
#include "DisplayTable.h"
#include "FieldTips.h"
#include "MainMenu.h"
#include "MenuCommands.h"
#include "MenuTable.h"
#include "PanelCheckBox.h"
#include "PanelForm.h"
#include "PanelGroupBox.h"
#include "PanelSlider.h"

#include "console/ControlIds.h"
#include "console/DebuggerDlg.h"
#include "console/DifferenceMarks.h"
#include "link/BoardLink.h"
#include "regdialog/RegisterDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace
{
// The bank's refresh request: posted, so it is handled once the GUI thread is
// back in its event loop, whichever thread posted it.
QEvent::Type RefreshEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Wakes the GUI thread to deliver console lines queued by another thread. A
// plain posted event carries no data of ours across threads; the lines
// themselves travel in the print queue under its own lock.
QEvent::Type PrintWakeEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}

// The console's show clock, through which the view learns when the pane's
// next show is due: board lines queued until then need not wake the GUI
// thread one by one, as they are delivered into the pane just before it
// shows them. Lines that come while the pane shows wait for the next show
// when the console times one meanwhile; else the hold ends with the show,
// even when the console's window has gone, and then held tells the view.
class CPrintShowClock : public CShowClock
{
public:
    CPrintShowClock(CSyncPrintQueue* pQueue, QObject* pView, std::unique_ptr<CShowClock> pClock,
                    std::function<void()> held)
        : m_pQueue(pQueue), m_pView(pView), m_pClock(std::move(pClock)), m_held(std::move(held))
    {
    }

    qint64 NowMs() const override { return m_pClock->NowMs(); }

    // Whether a call waits that comes due within ms from now: its end runs
    // held then.
    bool CallWithin(qint64 ms) const
    {
        const qint64 now = NowMs();
        return std::any_of(m_pDues->begin(), m_pDues->end(), [&](qint64 due) { return due - now <= ms; });
    }

    void CallAfter(int waitMs, QObject* pContext, std::function<void()> due) override
    {
        m_pQueue->HoldWakes();
        ++*m_pnCalls;
        const qint64 dueMs = m_pClock->NowMs() + waitMs;
        m_pDues->push_back(dueMs);
        m_pClock->CallAfter(waitMs, m_pView,
                            [queue = m_pQueue, calls = m_pnCalls, context = QPointer<QObject>(pContext),
                             due = std::move(due), held = m_held, dues = m_pDues, dueMs] {
                                dues->erase(std::find(dues->begin(), dues->end(), dueMs));
                                queue->Service();
                                const unsigned asked = *calls;
                                if (context)
                                    due();
                                if (*calls == asked)
                                    queue->ServiceHeld();
                                held();
                            });
    }

private:
    CSyncPrintQueue* m_pQueue;
    QObject* m_pView;
    std::unique_ptr<CShowClock> m_pClock;
    std::function<void()> m_held;
    // When each waiting call is due; shared like the count.
    std::shared_ptr<std::vector<qint64>> m_pDues = std::make_shared<std::vector<qint64>>();
    // Calls asked for; shared with the calls waiting, which may outlive
    // the clock.
    std::shared_ptr<unsigned> m_pnCalls = std::make_shared<unsigned>(0);
};

namespace
{

// A board flood has ended and its lines are in the console: show them now.
QEvent::Type FloodEndEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A change of the port's status seen on another thread (the receive thread
// saw the device go): one posted event for any number of them.
QEvent::Type PortStatusEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

constexpr int kSliderMax = 15;

// The controls are the view's children: their geometry is in its client
// coordinates. Empty for an id without a control.
QRect ControlRect(const CVX2710SFView& view, int id)
{
    const QWidget* control = view.Control(id);
    return control ? control->geometry() : QRect();
}

// Sliders run 0..15 with v = 0 (+30 dB) at the right end.
int SliderPosition(int value)
{
    return kSliderMax - value;
}
}

CVX2710SFView::CVX2710SFView(IPlatformServices* pPlatform, QWidget* pParent)
    : QWidget(pParent)
    , m_printQueue([this](const std::string& text, int newline) { OnPrintLine(newline, text); },
                   [this] { QCoreApplication::postEvent(this, new QEvent(PrintWakeEventType())); })
    , m_processor(this, pPlatform)
    , m_pPlatform(pPlatform)
{
    m_pRegisterDlg = new CRegisterDlg(&m_processor, this, [this](int id) { OnCommand(id); });
    m_pDebuggerDlg = new CDebuggerDlg(&m_processor, this, [this](int id) { OnCommand(id); });
    SetShowClock(CShowClock::System());
    // Without the console's window a board line has nowhere to go: dropped
    // as it is sent, it wakes no thread. Lines queued for a window that has
    // gone are dropped before a new one shows its banner, not shown after it.
    m_printQueue.SetDropLines(true);
    m_pDebuggerDlg->SetWindowListener([this](bool open) {
        if (open)
            m_printQueue.Service();
        m_printQueue.SetDropLines(!open);
    });

    InstallAccessibleButtons();
    m_pForm = std::make_unique<CPanelForm>(this);
    DoDataExchange();
    ConnectControls();
    m_pTips = new CFieldTips(this, *m_pForm, [this](int reg) {
        int word = 0;
        m_processor.GetRegister(reg, word, 1);
        return word;
    });
    m_pRegisterDlg->SetToolTips([this](int reg, int bit) { return m_pTips->BitText(reg, bit); },
                                [this](int reg) { return m_pTips->WordText(reg); });
    m_processor.GetBoardLink()->SetStatusListener([this] { NotifyPortStatus(); });
    for (const SDisplayRow& row : DisplayTable())
    {
        m_anRowFields.push_back(m_processor.BitfieldIndex(row.pszField));
        m_abDiagramRows.push_back(std::any_of(kDiagramFields.begin(), kDiagramFields.end(), [&row](const char* field) {
            return std::strcmp(row.pszField, field) == 0;
        }));
    }
    BuildMarkAnchors();
    m_bWindowExists = true;
}

CVX2710SFView::~CVX2710SFView()
{
    // From here on the view takes no notifications, and a receive thread
    // waiting for a line to be shown is let go: closing the port below waits
    // for that thread.
    m_bWindowExists = false;
    m_printQueue.Shutdown();
    delete m_pRegisterDlg;
    m_pRegisterDlg = nullptr;
    delete m_pDebuggerDlg;
    m_pDebuggerDlg = nullptr;
}

void CVX2710SFView::DoDataExchange()
{
    m_sliderRVol = qobject_cast<QSlider*>(Control(kIdRVolSlider));
    m_sliderTVol = qobject_cast<QSlider*>(Control(kIdTVolSlider));
}

void CVX2710SFView::ConnectControls()
{
    // The controls act from the user's signals only (a box's Flipped,
    // clicked, activated, actionTriggered), so the refresh setting them never
    // writes back.
    for (const SPanelControlDef& def : PanelControlDefs())
    {
        QWidget* widget = Control(def.nId);
        if (!widget)
            continue;
        const std::string field = def.pszField ? def.pszField : "";
        switch (def.eKind)
        {
        case EPanelKind::EnableBox:
        case EPanelKind::FlagBox:
            // The model's bit flips, whatever the box shows.
            connect(qobject_cast<CPanelCheckBox*>(widget), &CPanelCheckBox::Flipped, this, [this, field] {
                CUndoStep step(m_processor);
                m_processor.ToggleBitfield(field, 0);
            });
            break;
        case EPanelKind::PushRadio:
            connect(qobject_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                    [this, field, value = def.nValue] {
                        CUndoStep step(m_processor);
                        m_processor.SetBitfield(field, value, 0);
                    });
            break;
        case EPanelKind::List:
            connect(qobject_cast<QComboBox*>(widget), &QComboBox::activated, this, [this, field](int index) {
                CUndoStep step(m_processor);
                m_processor.SetBitfield(field, index, 0);
            });
            break;
        case EPanelKind::Slider:
        {
            auto* slider = qobject_cast<CPanelSlider*>(widget);
            connect(slider, &QAbstractSlider::actionTriggered, this,
                    [this, slider, field = def.pszField] { OnHScroll(slider, field, false); });
            connect(slider, &CPanelSlider::ScrollEnded, this,
                    [this, slider, field = def.pszField] { OnHScroll(slider, field, true); });
            break;
        }
        case EPanelKind::Button:
            connect(qobject_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                    [this, id = def.nId] { OnCommand(id); });
            break;
        case EPanelKind::HiddenList:
        case EPanelKind::GroupBox:
        case EPanelKind::Label:
        case EPanelKind::Terminal:
        case EPanelKind::Frame:
            break;
        }
    }
}

void CVX2710SFView::OnInitialUpdate()
{
    if (m_bInitialUpdateDone)
        return;
    m_bInitialUpdateDone = true;
    for (QSlider* slider : {m_sliderRVol, m_sliderTVol})
    {
        slider->setRange(0, kSliderMax);
        // A page a fifth of the range, as track bars page by default.
        slider->setPageStep(3);
    }
    setFixedSize(m_pForm->FormSize());
    updateGeometry();
    m_processor.RefreshAll();
}

QSize CVX2710SFView::sizeHint() const
{
    return m_pForm->FormSize();
}

void CVX2710SFView::OnCommand(int id)
{
    // The plain commands the view handles: the panel's buttons, the File
    // setup items, the View items and F2.
    static const std::map<int, void (CVX2710SFView::*)()> commands = {
        {kCommandSynchronize, &CVX2710SFView::OnSynchronize},
        {kCommandReset, &CVX2710SFView::OnReset},
        {kCommandSaveSetup, &CVX2710SFView::OnSaveSetup},
        {kCommandLoadSetup, &CVX2710SFView::OnLoadSetup},
        {kCommandRegisterDialog, &CVX2710SFView::OpenRegisterDialog},
        {kCommandRegisterDialogKey, &CVX2710SFView::OpenRegisterDialog},
        {kCommandDebuggerDialog, &CVX2710SFView::OpenConsole},
        {kCommandUndo, &CVX2710SFView::OnEditUndo},
        {kCommandRedo, &CVX2710SFView::OnEditRedo},
    };
    if (const auto it = commands.find(id); it != commands.end())
    {
        (this->*it->second)();
        return;
    }
    // The Port and Regs items by their kind in the menu table.
    const SMenuItem* item = FindMenuItem(id);
    if (item && item->eKind == EMenuKind::Port)
        OnPortCom(item->nPort);
    else if (IsRegsNumber(id))
        OnRegsCommand(id);
}

void CVX2710SFView::SetMenu(CMainMenu* pMenu)
{
    m_pMenu = pMenu;
    if (pMenu && std::find(m_apTipMenus.begin(), m_apTipMenus.end(), pMenu) == m_apTipMenus.end())
    {
        m_apTipMenus.push_back(pMenu);
        m_pTips->WatchMenu(pMenu->RegsMenu());
    }
}

CFieldTips& CVX2710SFView::GetFieldTips() const
{
    return *m_pTips;
}

void CVX2710SFView::OpenConsole()
{
    m_pDebuggerDlg->Open();
}

void CVX2710SFView::OpenRegisterDialog()
{
    m_pRegisterDlg->Open();
}

void CVX2710SFView::StoreSettings()
{
    m_pDebuggerDlg->RememberPlace();
    m_pRegisterDlg->RememberPlace();
    m_processor.StoreRememberedPort();
}

CCommandProcessor& CVX2710SFView::GetProcessor()
{
    return m_processor;
}

CDebuggerDlg* CVX2710SFView::GetDebuggerDlg() const
{
    return m_pDebuggerDlg;
}

CRegisterDlg* CVX2710SFView::GetRegisterDlg() const
{
    return m_pRegisterDlg;
}

QWidget* CVX2710SFView::Control(int id) const
{
    return m_pForm ? m_pForm->Control(id) : nullptr;
}

void CVX2710SFView::PostRefresh(int)
{
    if (!m_bWindowExists)
        return;
    if (QThread::currentThread() != thread())
    {
        m_bRefreshFromBoard = true;
        // Pending first, then the console's call: the GUI thread clears that
        // before it looks for a pending refresh, so one of them sees it.
        if (!m_bRefreshPending.exchange(true) && !m_bRefreshWithShow)
            QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
        return;
    }
    // A change the running refresh finds while it reads is shown by it.
    if (m_bInRefresh)
        return;
    m_bRefreshAsked = true;
    // The held refresh is the pending one and no request of it is posted:
    // it runs now, with the latest state, board changes and all.
    if (m_bRefreshHeld || m_bRefreshWithShow)
    {
        m_bRefreshHeld = false;
        m_bRefreshPending = true;
        QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
        return;
    }
    if (!m_bRefreshPending.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
}

void CVX2710SFView::SetShowClock(std::unique_ptr<CShowClock> pClock)
{
    auto pShowClock =
        std::make_unique<CPrintShowClock>(&m_printQueue, this, std::move(pClock), [this] { OnConsoleHoldEnd(); });
    m_pShowClock = pShowClock.get();
    m_pDebuggerDlg->SetShowClock(std::move(pShowClock));
    // A board refresh that waited for a call of the clock before is posted.
    if (m_bRefreshWithShow.exchange(false) && m_bRefreshPending)
        QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
}

void CVX2710SFView::SendPrint(const std::string& text, int newline)
{
    if (m_bWindowExists)
        m_printQueue.Send(text, newline);
}

void CVX2710SFView::ServicePendingPrints()
{
    m_printQueue.Service();
}

void CVX2710SFView::BeginPrintBurst()
{
    m_printQueue.BeginBurst();
}

void CVX2710SFView::EndPrintBurst(EBurstWait wait)
{
    m_printQueue.EndBurst(wait);
    // Posted once the lines are delivered, so the show comes after them.
    if (wait == EBurstWait::FloodEnd)
        QCoreApplication::postEvent(this, new QEvent(FloodEndEventType()));
}

void CVX2710SFView::customEvent(QEvent* pEvent)
{
    if (pEvent->type() == RefreshEventType())
        OnRefreshRequest();
    else if (pEvent->type() == PrintWakeEventType())
        m_printQueue.Service();
    else if (pEvent->type() == FloodEndEventType())
        m_pDebuggerDlg->ShowHeldNow();
    else if (pEvent->type() == PortStatusEventType())
    {
        m_bPortStatusPosted = false;
        OnPortStatus();
    }
    else
        QWidget::customEvent(pEvent);
}

void CVX2710SFView::OnRefreshRequest()
{
    // A refresh has shown it since it was posted.
    if (!m_bRefreshPending)
        return;
    // Board lines refresh the panel as the console pane shows them: the
    // first change after a quiet spell at once; while lines keep coming the
    // refresh waits for the end of its hold and then shows the latest state,
    // unless the console has shown since the last refresh: the words of the
    // lines it showed come right after it, and their refresh goes with that
    // show rather than waking the GUI thread again. A hold that the
    // console's next show ends no sooner goes with that show. What the user
    // did on the panel shows at once.
    if (m_bRefreshFromBoard.exchange(false) && !m_bRefreshAsked && !m_bConsoleShown)
    {
        const int wait = m_refreshCadence.Wait(m_pRefreshClock->NowMs());
        if (wait > 0)
        {
            if (m_pShowClock->CallWithin(wait))
                m_bRefreshWithShow = true;
            else if (!m_bRefreshHeld)
            {
                m_bRefreshHeld = true;
                m_pRefreshClock->CallAfter(wait, this, [this, hold = ++m_nRefreshHold] {
                    // A refresh the GUI thread asked for may have run since.
                    if (m_bRefreshHeld && hold == m_nRefreshHold)
                        RunRefresh();
                });
            }
            return;
        }
    }
    RunRefresh();
}

void CVX2710SFView::OnConsoleHoldEnd()
{
    // Board refreshes from here on are posted again, and the one that
    // waited for this call runs with it.
    m_bRefreshWithShow = false;
    m_bConsoleShown = true;
    if (m_bRefreshPending)
        OnRefreshRequest();
}

void CVX2710SFView::RunRefresh()
{
    m_bRefreshHeld = false;
    m_bRefreshAsked = false;
    m_bConsoleShown = false;
    // Cleared before the flags are read: whatever is flagged from here on
    // asks for a refresh of its own.
    m_bRefreshPending = false;
    m_refreshCadence.Shown(m_pRefreshClock->NowMs());
    m_bInRefresh = true;
    OnRefresh();
    m_bInRefresh = false;
    // While board lines keep coming, the next board refresh is held for the
    // longest hold; when the console's next show comes no later, the
    // refresh waits for it without waking the GUI thread. A request that
    // came meanwhile counting on a show is posted after all.
    const bool withShow = m_refreshCadence.HoldsLongest() && m_pShowClock->CallWithin(CShowCadence::kLongestHoldMs);
    if (m_bRefreshWithShow.exchange(withShow) && !withShow && m_bRefreshPending)
        QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
}

void CVX2710SFView::OnRefresh()
{
    RefreshPanel();
    if (m_pRegisterDlg->HasWindow())
        m_pRegisterDlg->RefreshRegisters();
    m_processor.ClearChanged();
}

void CVX2710SFView::RefreshPanel()
{
    const std::vector<SDisplayRow>& rows = DisplayTable();
    bool diagramChanged = false;
    std::vector<int> values(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        int& value = values[i];
        if (!m_processor.GetChangedBitfieldAt(m_anRowFields[i], value))
            continue;
        ApplyDisplayRow(rows[i], value);
        // Taken from this pass: a second read could take a word stored since
        // and leave its change unshown.
        diagramChanged = diagramChanged || m_abDiagramRows[i];
    }

    SetupWords words{};
    for (int n = 0; n < static_cast<int>(kRegisterWordLabels.size()); ++n)
    {
        int& word = words[static_cast<std::size_t>(n)];
        m_processor.GetRegister(n, word, 1);
        char text[32];
        std::snprintf(text, sizeof text, "Reg %d: %04x", n, static_cast<unsigned>(word) & 0xFFFFu);
        if (auto* labelWidget = qobject_cast<QLabel*>(Control(kRegisterWordLabels[n])))
            labelWidget->setText(QString::fromLatin1(text));
    }

    UpdateMarks(words);
    UpdatePortMark();

    // A switch redraws the diagram only when a path changes its colour.
    if (diagramChanged)
    {
        SDiagram diagram = LayoutNow([&rows, &values](const char* field) {
            const auto row = std::find_if(rows.begin(), rows.end(), [field](const SDisplayRow& r) {
                return std::strcmp(r.pszField, field) == 0;
            });
            return row == rows.end() ? 0 : values[static_cast<std::size_t>(row - rows.begin())];
        });
        if (diagram != m_diagram)
        {
            m_diagram = std::move(diagram);
            update();
        }
    }
}

void CVX2710SFView::BuildMarkAnchors()
{
    // A mark goes left of every shown control of the row, and of a group
    // box's caption; push radios stand side by side, so only the first.
    std::vector<std::vector<QRect>> anchors;
    for (const SDisplayRow& row : DisplayTable())
    {
        std::vector<int> ids;
        for (const SDisplayLabel& label : row.labels)
            ids.push_back(label.nId);
        ids.insert(ids.end(), {row.nEnableBox, row.nFlagBox, row.radios.empty() ? 0 : row.radios.front(), row.nSlider});
        ids.insert(ids.end(), row.lists.begin(), row.lists.end());
        std::vector<QRect> rects;
        for (int id : ids)
        {
            const QWidget* control = Control(id);
            if (!control || control->isHidden())
                continue;
            if (const auto* groupBox = qobject_cast<const CPanelGroupBox*>(control))
                rects.push_back(groupBox->CaptionRect().translated(groupBox->pos()));
            else
                rects.push_back(control->geometry());
        }
        anchors.push_back(rects);

        int reg = 0;
        int bits = 0;
        for (const CRegisterDlg::SBitBox& box : CRegisterDlg::BitBoxes())
        {
            if (box.strField != row.pszField)
                continue;
            reg = box.nRegister;
            bits |= 1 << box.nBit;
        }
        m_anRowBits.emplace_back(reg, bits);
    }
    m_pMarks = new CDifferenceMarks(this);
    m_pMarks->SetAnchors(std::move(anchors));
    m_pMarks->setVisible(m_reference.eKind != EReferenceKind::Off);
}

void CVX2710SFView::UpdateMarks(const SetupWords& words)
{
    if (m_reference.eKind == EReferenceKind::Off)
        return;
    // Six words compared; the marks change only when a difference does.
    const SetupWords bits = DifferingBits(words, m_reference.anWords);
    if (m_bMarksShown && bits == m_anMarkedBits)
        return;
    m_anMarkedBits = bits;
    m_bMarksShown = true;
    std::vector<bool> marked;
    for (const auto& [reg, mask] : m_anRowBits)
        marked.push_back((bits[static_cast<std::size_t>(reg)] & mask) != 0);
    m_pMarks->SetMarked(marked);
    m_pRegisterDlg->SetDifferingBits(&bits);
}

void CVX2710SFView::SetReference(const SReference& reference)
{
    m_reference = reference;
    m_bMarksShown = false;
    // Power-up has its own line in every tip already.
    if (reference.eKind == EReferenceKind::File)
        m_pTips->SetReference(reference.Label(), std::vector<int>(reference.anWords.begin(), reference.anWords.end()));
    else
        m_pTips->ClearReference();
    m_pMarks->setVisible(reference.eKind != EReferenceKind::Off);
    if (reference.eKind == EReferenceKind::Off)
    {
        m_pMarks->SetMarked({});
        m_pRegisterDlg->SetDifferingBits(nullptr);
        return;
    }
    SetupWords words{};
    for (int n = 0; n < kSetupRegisters; ++n)
        m_processor.GetRegister(n, words[static_cast<std::size_t>(n)], 1);
    UpdateMarks(words);
}

const SReference& CVX2710SFView::GetReference() const
{
    return m_reference;
}

CDifferenceMarks* CVX2710SFView::DifferenceMarks() const
{
    return m_pMarks;
}

void CVX2710SFView::SetRefreshClock(std::unique_ptr<CShowClock> pClock)
{
    m_pRefreshClock = std::move(pClock);
    // A hold timed by the clock before ends now.
    if (m_bRefreshHeld)
    {
        m_bRefreshHeld = false;
        QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
    }
}

void CVX2710SFView::ApplyDisplayRow(const SDisplayRow& row, int value)
{
    for (const SDisplayLabel& label : row.labels)
    {
        if (value < 0 || value >= static_cast<int>(label.apszTexts.size()))
            continue;
        const QString text = QString::fromLatin1(label.pszPrefix) + QString::fromLatin1(label.apszTexts[value]);
        QWidget* widget = Control(label.nId);
        if (auto* labelWidget = qobject_cast<QLabel*>(widget))
            labelWidget->setText(text);
        else if (auto* groupBox = qobject_cast<CPanelGroupBox*>(widget))
            groupBox->SetCaption(text);
    }
    if (auto* box = qobject_cast<QAbstractButton*>(Control(row.nEnableBox)))
        box->setChecked(value == 0);
    if (auto* box = qobject_cast<QAbstractButton*>(Control(row.nFlagBox)))
        box->setChecked(value == 1);
    if (!row.radios.empty())
    {
        if (value >= 0 && value < static_cast<int>(row.radios.size()))
        {
            if (auto* button = qobject_cast<QAbstractButton*>(Control(row.radios[value])))
                button->setChecked(true);
        }
        else if (QButtonGroup* groupBox = m_pForm->RadioGroup(row.radios.front()))
        {
            // An exclusive group always keeps one button down.
            groupBox->setExclusive(false);
            for (QAbstractButton* button : groupBox->buttons())
                button->setChecked(false);
            groupBox->setExclusive(true);
        }
    }
    for (int id : row.lists)
    {
        if (auto* list = qobject_cast<QComboBox*>(Control(id)))
            list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
    }
    if (auto* slider = qobject_cast<QSlider*>(Control(row.nSlider)))
        slider->setValue(SliderPosition(value));
    for (int id : row.enables)
    {
        if (QWidget* widget = Control(id))
            widget->setEnabled(value == 0);
    }
    if (m_pMenu)
    {
        if (row.nMenuToggle)
            m_pMenu->CheckItem(row.nMenuToggle, value == 1);
        for (const std::vector<int>& group : row.menuRadios)
            m_pMenu->CheckRadioItem(group, value >= 0 && value < static_cast<int>(group.size()) ? group[value] : 0);
    }
}

void CVX2710SFView::UpdatePortMark()
{
    // From the port's real state rather than the "open" query, whose number
    // is not 0 after every failed open, and without running a command.
    const SPortStatus status = m_processor.GetBoardLink()->GetStatus();
    const int port = status.bOpen ? status.nPort : 0;
    if (m_pMenu)
    {
        static const std::vector<int> items = PortMenuItems();
        m_pMenu->CheckRadioItem(items, port >= 1 && port <= static_cast<int>(items.size()) ? items[port - 1] : 0);
    }
}

void CVX2710SFView::NotifyPortStatus()
{
    if (!m_bWindowExists)
        return;
    // On the GUI thread (a command opened or closed the port, a write
    // failed) the displays follow at once, also inside a running script.
    if (QThread::currentThread() == thread())
        OnPortStatus();
    else if (!m_bPortStatusPosted.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(PortStatusEventType()));
}

void CVX2710SFView::OnPortStatus()
{
    UpdatePortMark();
    emit PortStatusChanged();
}

void CVX2710SFView::OnPrintLine(int newline, const std::string& text)
{
    // Board lines can come faster than the pane takes one edit each: the
    // lines they push out past the bound go together at the next show.
    if (m_pDebuggerDlg && m_pDebuggerDlg->HasWindow())
        m_pDebuggerDlg->PrintText(newline, text, CDebuggerDlg::ETrim::AtShow);
}

void CVX2710SFView::OnHScroll(QSlider* pSlider, const char* field, bool endOfScroll)
{
    // The steps of a scroll move the model only; its end writes the board
    // once. The position is the slider's own, not the signal's. The whole
    // scroll is one undo step.
    m_processor.BeginScrollStep();
    m_processor.SetBitfield(field, kSliderMax - pSlider->sliderPosition(), endOfScroll ? 0 : 1);
    if (endOfScroll)
        m_processor.EndScrollStep();
}

void CVX2710SFView::mousePressEvent(QMouseEvent* pEvent)
{
    // Taken, so that the release comes back here.
    if (pEvent->button() == Qt::LeftButton)
        pEvent->accept();
    else
        QWidget::mousePressEvent(pEvent);
}

void CVX2710SFView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonUp(pEvent->modifiers(), pEvent->position().toPoint());
    QWidget::mouseReleaseEvent(pEvent);
}

void CVX2710SFView::OnLButtonUp(Qt::KeyboardModifiers modifiers, const QPoint& point)
{
    if (modifiers & Qt::ControlModifier)
        OpenConsole();
    if (QWidget* frame = Control(kIdRegisterFrame); frame && frame->geometry().contains(point))
        OpenRegisterDialog();
}

void CVX2710SFView::OnSynchronize()
{
    m_processor.RunCommand("rd");
}

void CVX2710SFView::OnReset()
{
    // The board's reports of the reset words are part of this step.
    CUndoStep step(m_processor);
    m_processor.RunCommand("r");
}

void CVX2710SFView::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    OnDraw(painter, pEvent->region());
}

void CVX2710SFView::resizeEvent(QResizeEvent* pEvent)
{
    m_diagram = LayoutNow([this](const char* field) { return m_processor.GetBitfield(field, 1); });
    QWidget::resizeEvent(pEvent);
}

SDiagram CVX2710SFView::LayoutNow(const BitfieldFn& bitfield) const
{
    const auto controlRect = [this](int id) { return ControlRect(*this, id); };
    return LayoutDiagram(controlRect, rect(), bitfield);
}

void CVX2710SFView::OnDraw(QPainter& painter, const QRegion& area)
{
    DrawDiagram(painter, m_diagram, palette(), area);
}

void CVX2710SFView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    OnContextMenu(pEvent->globalPos());
}

QMenu* CVX2710SFView::ContextMenuAt(const QPoint& globalPos) const
{
    if (!m_pMenu)
        return nullptr;
    const auto controlRect = [this](int id) { return ControlRect(*this, id); };
    return ::ContextMenuAt(*m_pMenu, mapFromGlobal(globalPos), controlRect);
}

void CVX2710SFView::OnContextMenu(const QPoint& globalPos)
{
    if (QMenu* contextMenu = ContextMenuAt(globalPos))
        contextMenu->popup(globalPos);
}

void CVX2710SFView::OnPortCom(int port)
{
    RunPortCommand(m_processor, *m_pPlatform, port);
}

void CVX2710SFView::OnRegsCommand(int id)
{
    CUndoStep step(m_processor);
    RunRegsCommand(m_processor, *m_pPlatform, id);
}

void CVX2710SFView::OnSaveSetup()
{
    SaveSetup(m_processor, *m_pPlatform);
}

void CVX2710SFView::OnEditUndo()
{
    m_processor.Undo();
}

void CVX2710SFView::OnEditRedo()
{
    m_processor.Redo();
}

void CVX2710SFView::OnLoadSetup()
{
    CUndoStep step(m_processor);
    LoadSetup(m_processor);
}

void CVX2710SFView::LoadSetupFile(const std::string& path)
{
    CUndoStep step(m_processor);
    LoadSetupFrom(m_processor, *m_pPlatform, path);
}
