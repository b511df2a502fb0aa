#pragma once

#include "FieldHelp.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CPanelForm;
class QAction;
class QMenu;
class QWidget;

// The panel's help: the tool tips of its field-bound controls and register
// words, of the Regs menu items (tool tip and status tip), and the texts of
// the register details' bits and words. Every text is built from the model
// when it is about to show (FieldHelp); the refresh never touches them.
class CFieldTips : public QObject
{
public:
    // word(n) reads register n's cached word.
    CFieldTips(QWidget* pView, const CPanelForm& form, std::function<int(int reg)> word);

    // Tips on the items of this menu and of its submenus, which then show
    // tool tips.
    void WatchMenu(QMenu* pMenu);

    // A line comparing each value with a setup's besides power-up, e.g.
    // label "reference (tuned.txt)" and the words that setup leaves, by
    // register number; ClearReference leaves power-up alone.
    void SetReference(std::string label, std::vector<int> words);
    void ClearReference();

    // The register details' texts: bit `bit` of register `reg`, and the
    // whole word of register `reg`.
    std::string BitText(int reg, int bit) const;
    std::string WordText(int reg) const;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    struct SControlTip
    {
        std::string strField; // empty for a register word
        int nRegister = -1;   // a register word's register
    };

    std::vector<int> Words() const;
    const SHelpReference* Reference() const { return m_reference ? &*m_reference : nullptr; }
    std::string ControlText(const SControlTip& tip) const;
    std::string ActionText(const QAction* pAction) const;
    void UpdateActionTips(QAction* pAction) const;

    std::function<int(int reg)> m_word;
    // The controls with a tip, by widget.
    std::map<const QWidget*, SControlTip> m_mapControls;
    std::string m_strReferenceLabel;
    std::vector<int> m_anReferenceWords;
    // Views of the two above while a reference is set.
    std::optional<SHelpReference> m_reference;
};
