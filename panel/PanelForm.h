#pragma once

#include "console/DialogUnits.h"

#include <QFont>
#include <QRect>
#include <QSize>

#include <map>
#include <span>
#include <vector>

class QButtonGroup;
class QWidget;

// Kinds of control on the panel form.
enum class EPanelKind
{
    List,       // drop-down list with fixed items
    HiddenList, // such a list, never shown; the diagram still uses its place
    Slider,     // horizontal slider with a tick at every position
    EnableBox,  // check box of a disable flag (checked = enabled)
    FlagBox,    // check box that shows its bit
    PushRadio,  // radio button drawn as a push button that stays pressed
    Button,     // push button
    GroupBox,   // frame with a caption around a block of the chip
    Label,      // left-aligned static text
    Terminal,   // centred text in a sunken box, a signal's end in the diagram
    Frame,      // etched rectangle without text
};

// One control of the panel form. Positions are dialog units of the form's
// font.
struct SPanelControlDef
{
    int nId; // -1 for the terminals
    EPanelKind eKind;
    const char* pszText;                // caption or placeholder, null when none
    std::span<const char* const> items; // items of a list
    int x, y, w, h;
    const char* pszField; // bitfield the control drives, null when none
    int nValue;           // push radio: the value it sets
    bool bGroupStart;     // push radio: first of its group
};

// The form's controls in the form's order.
std::span<const SPanelControlDef> PanelControlDefs();

// The panel form built from the control table: every control is a direct
// child of the view, keyed by its id.
class CPanelForm
{
public:
    // Form size in dialog units.
    static constexpr int kWidthDlu = 420;
    static constexpr int kHeightDlu = 222;
    // A closed drop-down list is one line high whatever its drop-down extent.
    static constexpr int kListHeightDlu = 12;

    // Creates every control of the table as a child of pView; pView gets the
    // form's font.
    explicit CPanelForm(QWidget* pView);

    // The form's font: Arial 8 pt (Liberation Sans where Arial is absent).
    static QFont FormFont();

    QWidget* Control(int id) const;
    // The exclusive group of a push radio, null for other controls.
    QButtonGroup* RadioGroup(int id) const;

    int BaseUnitX() const { return m_units.BaseX(); }
    int BaseUnitY() const { return m_units.BaseY(); }
    // Dialog units to pixels, each edge rounded on its own.
    QRect MapDialogRect(int x, int y, int w, int h) const;
    QSize FormSize() const;

private:
    QWidget* CreateControl(QWidget* pView, const SPanelControlDef& def, QButtonGroup*& pGroup);

    CDialogUnits m_units;
    std::vector<QWidget*> m_apWidgets;
    std::map<int, QWidget*> m_mapControls;
    std::map<int, QButtonGroup*> m_mapRadioGroups;
};
