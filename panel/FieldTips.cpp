#include "FieldTips.h"

#include "DisplayTable.h"
#include "MenuTable.h"
#include "PanelForm.h"

#include "console/ToolTipFilter.h"
#include "registers/RegisterTable.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace
{
// The field a value submenu sets, from its first value item; empty for a
// menu of submenus.
std::string ValueMenuField(const QMenu& menu)
{
    for (const QAction* action : menu.actions())
    {
        const std::optional<SRegsCommand> command = FindRegsCommand(action->data().toInt());
        if (command && command->eKind == EMenuKind::Value)
            return command->strField;
    }
    return std::string();
}

// A status line holds one line.
QString StatusLine(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QLatin1String("; "));
}
}

CFieldTips::CFieldTips(QWidget* pView, const CPanelForm& form, std::function<int(int reg)> word)
    : QObject(pView), m_word(std::move(word))
{
    for (const SDisplayRow& row : DisplayTable())
    {
        for (int id : row.Controls())
        {
            if (const QWidget* control = form.Control(id))
                m_mapControls[control] = {row.pszField};
        }
    }
    // A block named after its field (the RGain list's frame, say) gives
    // that field's help around the control.
    for (const SPanelControlDef& def : PanelControlDefs())
    {
        const QWidget* control = def.eKind == EPanelKind::GroupBox ? form.Control(def.nId) : nullptr;
        if (control && def.pszText && !m_mapControls.contains(control) && !FieldHelpText(def.pszText, {}).empty())
            m_mapControls[control] = {def.pszText};
    }
    for (std::size_t n = 0; n < kRegisterWordLabels.size(); ++n)
    {
        if (const QWidget* label = form.Control(kRegisterWordLabels[n]))
            m_mapControls[label] = {"", static_cast<int>(n)};
    }
    // The labels let the mouse through to the view, and the other controls
    // pass their tip events up to it: the view's filter serves them all.
    new CToolTipFilter(pView, [this](const QPoint& pos) {
        // The innermost control at the point: a label before the group box
        // around it.
        const QWidget* hit = nullptr;
        const SControlTip* foundTip = nullptr;
        for (const auto& [control, tip] : m_mapControls)
        {
            const QRect rect = control->geometry();
            if (control->isHidden() || !rect.contains(pos))
                continue;
            if (!hit || rect.width() * rect.height() < hit->width() * hit->height())
            {
                hit = control;
                foundTip = &tip;
            }
        }
        if (!hit)
            return CToolTipFilter::STip{};
        return CToolTipFilter::STip{QString::fromStdString(ControlText(*foundTip)), hit->geometry()};
    });
}

void CFieldTips::WatchMenu(QMenu* pMenu)
{
    pMenu->setToolTipsVisible(true);
    pMenu->installEventFilter(this);
    // The status tips are in place when the menu opens, and checked again
    // at each hover, as the model may have moved on while it was open.
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] {
        for (QAction* action : pMenu->actions())
            UpdateActionTips(action);
    });
    connect(pMenu, &QMenu::hovered, this, [this, pMenu](QAction* action) {
        const QString before = action->statusTip();
        UpdateActionTips(action);
        if (action->statusTip() != before)
            action->showStatusText(pMenu);
    });
    for (QAction* action : pMenu->actions())
    {
        if (QMenu* submenu = action->menu())
            WatchMenu(submenu);
    }
}

bool CFieldTips::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // The menu shows its item's tip itself: the tip is brought up to date
    // just before.
    if (pEvent->type() == QEvent::ToolTip)
    {
        if (auto* menu = qobject_cast<QMenu*>(pObject))
        {
            if (QAction* action = menu->actionAt(static_cast<QHelpEvent*>(pEvent)->pos()))
                UpdateActionTips(action);
        }
    }
    return QObject::eventFilter(pObject, pEvent);
}

void CFieldTips::SetReference(std::string label, std::vector<int> words)
{
    m_strReferenceLabel = std::move(label);
    m_anReferenceWords = std::move(words);
    m_reference = SHelpReference{m_strReferenceLabel, m_anReferenceWords};
}

void CFieldTips::ClearReference()
{
    m_reference.reset();
    m_strReferenceLabel.clear();
    m_anReferenceWords.clear();
}

std::string CFieldTips::BitText(int reg, int bit) const
{
    return BitHelpText(reg, bit, Words(), Reference());
}

std::string CFieldTips::WordText(int reg) const
{
    return WordHelpText(reg, Words());
}

std::vector<int> CFieldTips::Words() const
{
    std::vector<int> words;
    for (std::size_t r = 0; r < kRegisterDefCount; ++r)
    {
        const auto number = static_cast<std::size_t>(kRegisterDefs[r].nNumber);
        words.resize(std::max(words.size(), number + 1));
        words[number] = m_word(kRegisterDefs[r].nNumber);
    }
    return words;
}

std::string CFieldTips::ControlText(const SControlTip& tip) const
{
    if (tip.strField.empty())
        return WordText(tip.nRegister);
    return FieldHelpText(tip.strField, Words(), Reference());
}

std::string CFieldTips::ActionText(const QAction* pAction) const
{
    const SHelpReference* reference = Reference();
    if (const QMenu* submenu = pAction->menu())
    {
        const std::string field = ValueMenuField(*submenu);
        return field.empty() ? std::string() : FieldHelpText(field, Words(), reference);
    }
    const std::optional<SRegsCommand> command = FindRegsCommand(pAction->data().toInt());
    if (!command)
        return std::string();
    if (command->eKind == EMenuKind::Value)
        return ValueItemHelpText(command->strField, command->nValue, Words(), reference);
    return FieldHelpText(command->strField, Words(), reference);
}

void CFieldTips::UpdateActionTips(QAction* pAction) const
{
    const std::string text = ActionText(pAction);
    if (text.empty())
        return;
    // Each change relays the menu out: only a new text is set.
    const QString tip = QString::fromStdString(text);
    if (pAction->toolTip() != tip)
        pAction->setToolTip(tip);
    const QString status = StatusLine(text);
    if (pAction->statusTip() != status)
        pAction->setStatusTip(status);
}
