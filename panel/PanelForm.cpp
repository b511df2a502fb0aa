/*
 * Builds the panel's widgets from one static table and hands them out by id. The constructor gives
 * the view its font first, because the dialog units measured from that font size every rectangle
 * that follows. It then creates the widgets row by row, gives the operable ones their accessible
 * names and lowers the static ones. The order of the rows matters: a push radio joins the group
 * that an earlier row opened. The view owns the widgets and button groups; the form keeps plain
 * pointers to them.
 */
#include "PanelForm.h"

#include "FieldTexts.h"
#include "PanelCheckBox.h"
#include "PanelGroupBox.h"
#include "PanelList.h"
#include "PanelSlider.h"

#include "console/ControlIds.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace
{
// One helper per kind, so the table below reads like the form's resource.
// A list's items are its field's value texts.
SPanelControlDef List(int id, int x, int y, int w, int h, const char* field)
{
    // The row keeps a view of the texts, not a copy, so the array behind them must live as long as
    // the static table.
    return {id, EPanelKind::List, nullptr, FieldValueTexts(field), x, y, w, h, field, 0, false};
}
// Differs from List in its kind alone, which makes CreateControl hide the finished widget.
SPanelControlDef HiddenList(int id, int x, int y, int w, int h, const char* field)
{
    return {id, EPanelKind::HiddenList, nullptr, FieldValueTexts(field), x, y, w, h, field, 0, false};
}
// The row carries no range: the view sets 0 to 15 in OnInitialUpdate.
SPanelControlDef Slider(int id, int x, int y, int w, int h, const char* field)
{
    return {id, EPanelKind::Slider, nullptr, {}, x, y, w, h, field, 0, false};
}
// CreateControl makes the same widget for this and for FlagBox. The two differ in how the view
// marks them: an enable box is checked at value 0, a flag box at value 1.
SPanelControlDef EnableBox(int id, const char* text, int x, int y, int w, int h, const char* field)
{
    return {id, EPanelKind::EnableBox, text, {}, x, y, w, h, field, 0, false};
}
SPanelControlDef FlagBox(int id, const char* text, int x, int y, int w, int h, const char* field)
{
    return {id, EPanelKind::FlagBox, text, {}, x, y, w, h, field, 0, false};
}
// The true at the end makes CreateControl open a new button group. Without it the ACC buttons
// would join the NCC group, and pressing one would release the other canceller's button.
SPanelControlDef FirstRadio(int id, const char* text, int x, int y, int w, int h, const char* field, int value)
{
    return {id, EPanelKind::PushRadio, text, {}, x, y, w, h, field, value, true};
}
// Joins the group opened last, so its row must come after its FirstRadio and before the next one.
SPanelControlDef Radio(int id, const char* text, int x, int y, int w, int h, const char* field, int value)
{
    return {id, EPanelKind::PushRadio, text, {}, x, y, w, h, field, value, false};
}
// Has no field to drive; the view passes the id to OnCommand when the button is clicked.
SPanelControlDef Button(int id, const char* text, int x, int y, int w, int h)
{
    return {id, EPanelKind::Button, text, {}, x, y, w, h, nullptr, 0, false};
}
SPanelControlDef GroupBox(int id, const char* text, int x, int y, int w, int h)
{
    return {id, EPanelKind::GroupBox, text, {}, x, y, w, h, nullptr, 0, false};
}
SPanelControlDef Label(int id, const char* text, int x, int y, int w, int h)
{
    return {id, EPanelKind::Label, text, {}, x, y, w, h, nullptr, 0, false};
}
// Takes no id, so Control cannot find a terminal and it gets no object name.
SPanelControlDef Terminal(const char* text, int x, int y, int w, int h)
{
    return {-1, EPanelKind::Terminal, text, {}, x, y, w, h, nullptr, 0, false};
}
SPanelControlDef Frame(int id, int x, int y, int w, int h)
{
    return {id, EPanelKind::Frame, nullptr, {}, x, y, w, h, nullptr, 0, false};
}

// What assistive tools call the operable controls: the block, then the
// field, so that the three coefficient-control buttons of each canceller
// and the lists and sliders, which have no text of their own, say what
// they set.
struct SAccessibleText
{
    int nId;
    const char* pszName;
    const char* pszDescription; // null when the name says it all
};

// Each id here must also have a row in the control table: the constructor uses the widget it looks
// up without testing for null.
const SAccessibleText kAccessibleTexts[] = {
    {kIdRGainList, "Receive gain: RGain", nullptr},
    {kIdRVolSlider, "Receive volume: RVol", nullptr},
    {kIdRsdBox, "RX suppression: Enable (RSD)", nullptr},
    {kIdHddBox, "Half-duplex: Enable (HDD)", nullptr},
    {kIdNSdtList, "Network sidetone: NSdt", nullptr},
    {kIdNecdBox, "Network echo canceller: Enable (NECD)", nullptr},
    {kIdNccNormal, "Network echo canceller: coefficient control, Normal", nullptr},
    {kIdNccClear, "Network echo canceller: coefficient control, Clear", nullptr},
    {kIdNccFreeze, "Network echo canceller: coefficient control, Freeze", nullptr},
    {kIdAecdBox, "Acoustic echo canceller: Enable (AECD)", nullptr},
    {kIdAccNormal, "Acoustic echo canceller: coefficient control, Normal", nullptr},
    {kIdAccClear, "Acoustic echo canceller: coefficient control, Clear", nullptr},
    {kIdAccFreeze, "Acoustic echo canceller: coefficient control, Freeze", nullptr},
    {kIdASdtList, "Acoustic sidetone: ASdt", nullptr},
    {kIdHwlDBox, "VX2710 control: HwlD", nullptr},
    {kIdNpfdBox, "VX2710 control: NPFD", nullptr},
    {kIdNpcdBox, "VX2710 control: NPCD", nullptr},
    {kIdTdBox, "VX2710 control: TD", nullptr},
    {kIdApfdBox, "VX2710 control: APFD", nullptr},
    {kIdApcdBox, "VX2710 control: APCD", nullptr},
    {kIdTsdBox, "TX suppression: Enable (TSD)", nullptr},
    {kIdTVolSlider, "Transmit volume: TVol", nullptr},
    {kIdTGainList, "Transmit gain: TGain", nullptr},
    {kIdSynchronizeButton, "Synchronize", "Reads all six registers back from the board"},
    {kIdResetButton, "Reset", "Resets the chip"},
};

// Ids of the four terminals are not unique, so they stay out of the id map.
constexpr int kNoId = -1;

// The static kinds take no mouse input: a click on them is a click on the
// view, and the operable controls under them keep theirs.
bool IsStatic(EPanelKind kind)
{
    // Decides both mouse transparency and stacking, so a new kind that takes no input has to be
    // added here to get the two together.
    return kind == EPanelKind::GroupBox || kind == EPanelKind::Label || kind == EPanelKind::Terminal ||
           kind == EPanelKind::Frame;
}

// The base units are those of the font the view resolves from the form's.
QFont TakeFormFont(QWidget* pView)
{
    // Runs from the constructor's initializer list, before any child exists, so the children
    // inherit this font and are measured in its units.
    pView->setFont(CPanelForm::FormFont());
    return pView->font();
}
}

std::span<const SPanelControlDef> PanelControlDefs()
{
    // Built at the first call and kept for the rest of the run, so the returned span stays valid.
    // Qt's default tab order follows the order of creation, so moving a row also moves its control
    // in the tab order.
    static const SPanelControlDef controls[] = {
        List(kIdRGainList, 13, 26, 42, 40, "RGain"),
        HiddenList(kIdRVolList, 107, 26, 45, 40, "RVol"),
        Slider(kIdRVolSlider, 176, 25, 68, 15, "RVol"),
        EnableBox(kIdRsdBox, "Enable (RSD)", 260, 15, 59, 10, "RSD"),
        EnableBox(kIdHddBox, "Enable (HDD)", 177, 58, 59, 10, "HDD"),
        List(kIdNSdtList, 13, 106, 40, 50, "NSdt"),
        EnableBox(kIdNecdBox, "Enable (NECD)", 70, 84, 63, 10, "NECD"),
        FirstRadio(kIdNccNormal, "Normal", 70, 95, 30, 10, "NCC", 0),
        Radio(kIdNccClear, "Clear", 100, 95, 30, 10, "NCC", 1),
        Radio(kIdNccFreeze, "Freeze", 130, 95, 30, 10, "NCC", 2),
        EnableBox(kIdAecdBox, "Enable (AECD)", 260, 81, 63, 10, "AECD"),
        FirstRadio(kIdAccNormal, "Normal", 260, 92, 30, 10, "ACC", 0),
        Radio(kIdAccClear, "Clear", 290, 92, 30, 10, "ACC", 1),
        Radio(kIdAccFreeze, "Freeze", 320, 92, 30, 10, "ACC", 2),
        List(kIdASdtList, 367, 106, 40, 50, "ASdt"),
        FlagBox(kIdHwlDBox, "HwlD", 177, 128, 33, 10, "HwlD"),
        FlagBox(kIdNpfdBox, "NPFD", 177, 137, 33, 10, "NPFD"),
        FlagBox(kIdNpcdBox, "NPCD", 177, 146, 34, 10, "NPCD"),
        FlagBox(kIdTdBox, "TD", 212, 128, 25, 10, "TD"),
        FlagBox(kIdApfdBox, "APFD", 212, 137, 34, 10, "APFD"),
        FlagBox(kIdApcdBox, "APCD", 212, 146, 35, 10, "APCD"),
        EnableBox(kIdTsdBox, "Enable (TSD)", 102, 153, 58, 10, "TSD"),
        Slider(kIdTVolSlider, 176, 175, 68, 15, "TVol"),
        HiddenList(kIdTVolList, 266, 173, 45, 40, "TVol"),
        List(kIdTGainList, 365, 169, 42, 40, "TGain"),
        Button(kIdSynchronizeButton, "&Synchronize", 363, 6, 50, 10),
        GroupBox(kIdAecGroup, "Acoustic Echo Canceller", 254, 73, 101, 75),
        Label(kIdAErleLabel, "AErle:  30 dB", 260, 105, 80, 8),
        Label(kIdAFNseLabel, "AFNse:  -54 dB", 260, 113, 80, 8),
        Label(kIdAecTapsLabel, "Taps (AEC):  55.5 ms", 260, 121, 80, 8),
        Label(kIdGBLabel, "GB:  0.00 dB/ms", 260, 129, 80, 8),
        Label(kIdPCSenLabel, "PCSen:  high", 260, 137, 80, 8),
        GroupBox(kIdRxSuppressionGroup, "RX Suppression", 254, 6, 69, 45),
        Label(kIdRSThdLabel, "RSThd: 12 dB", 260, 25, 54, 8),
        Label(kIdRDbtSLabel, "RDbtS: 9 dB", 260, 33, 54, 8),
        Label(kIdRDSRmpLabel, "RDSRmp: normal", 260, 41, 59, 8),
        GroupBox(kIdTxSuppressionGroup, "TX Suppression", 96, 144, 69, 71),
        Label(kIdTSThdLabel, "TSThd: 12 dB", 102, 162, 54, 8),
        Label(kIdTDbtSLabel, "TDbtS: 9 dB", 102, 170, 54, 8),
        Label(kIdTDSRmpLabel, "TDSRmp: normal", 102, 178, 59, 8),
        Label(kIdTSAttLabel, "TSAtt:  24 dB", 102, 186, 54, 8),
        Label(kIdTSBiasLabel, "TSBias:  21 dB", 102, 194, 54, 8),
        Label(kIdTSMdeLabel, "TSMde:  squelch", 102, 202, 54, 8),
        GroupBox(kIdControlGroup, "VX2710 Control", 171, 112, 77, 47),
        Label(kIdNseRmpLabel, "NseRmp:  12 dB/s", 177, 120, 64, 8),
        GroupBox(kIdHalfDuplexGroup, "Half-Duplex", 171, 49, 77, 62),
        Label(kIdHDlyLabel, "HDly:  200 ms", 177, 68, 64, 8),
        Label(kIdHHoldLabel, "HHold:  disabled", 177, 76, 64, 8),
        Label(kIdTHDetLabel, "THDet:  12 dB", 177, 100, 64, 8),
        Label(kIdIdlTxLabel, "IdlTx:  disabled", 177, 84, 64, 8),
        Label(kIdRHDetLabel, "RHDet:  12 dB", 177, 92, 64, 8),
        GroupBox(kIdNecGroup, "Network Echo Canceller", 64, 76, 101, 67),
        Label(kIdNErleLabel, "NErle:  30 dB", 70, 108, 80, 8),
        Label(kIdNFNseLabel, "NFNse:  -54 dB", 70, 116, 80, 8),
        Label(kIdNecTapsLabel, "Taps (NEC):  32 ms", 70, 124, 80, 8),
        Label(kIdAuNECDLabel, "AuNECD:  disabled", 70, 132, 80, 8),
        GroupBox(kIdRVolGroup, "RVol", 171, 16, 77, 27),
        GroupBox(kIdTVolGroup, "TVol", 171, 165, 77, 27),
        GroupBox(kIdRGainGroup, "RGain", 7, 16, 54, 27),
        GroupBox(kIdTGainGroup, "TGain", 359, 159, 54, 37),
        Label(kIdMicLabel, "Mic: disabled", 365, 184, 44, 8),
        GroupBox(kIdNSdtGroup, "NSdt", 7, 96, 52, 27),
        GroupBox(kIdASdtGroup, "ASdt", 361, 96, 52, 27),
        Terminal("NI", 7, 46, 14, 12),
        Terminal("NO", 7, 203, 14, 12),
        Terminal("AO", 399, 46, 14, 12),
        Terminal("API/APO", 373, 203, 40, 12),
        Label(kIdRegister0Label, "Reg 0: AAAA", 176, 198, 45, 8),
        Label(kIdRegister3Label, "Reg 3: AAAA", 228, 206, 45, 8),
        Label(kIdRegister1Label, "Reg 1: AAAA", 176, 206, 45, 8),
        Label(kIdRegister4Label, "Reg 4: AAAA", 280, 198, 45, 8),
        Label(kIdRegister2Label, "Reg 2: AAAA", 228, 198, 45, 8),
        Label(kIdRegister5Label, "Reg 5: AAAA", 280, 206, 45, 8),
        Frame(kIdRegisterFrame, 171, 197, 156, 18),
        Button(kIdResetButton, "&Reset", 363, 18, 50, 10),
    };
    return controls;
}

QFont CPanelForm::FormFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

// m_units is ready before the body runs, as CreateControl needs it for each rectangle. A later
// change of the view's font does not move the controls.
CPanelForm::CPanelForm(QWidget* pView) : m_units(TakeFormFont(pView))
{
    // Lives outside the loop so that the group opened by one row is still at hand for the radios
    // in the rows after it.
    QButtonGroup* group = nullptr;
    for (const SPanelControlDef& def : PanelControlDefs())
    {
        QWidget* widget = CreateControl(pView, def, group);
        if (IsStatic(def.eKind))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Terminals are stored too, so that index i here is row i of the table; the lowering loop
        // below pairs them that way.
        m_apWidgets.push_back(widget);
        if (def.nId != kNoId)
            m_mapControls[def.nId] = widget;
    }
    for (const SAccessibleText& text : kAccessibleTexts)
    {
        QWidget* widget = Control(text.nId);
        widget->setAccessibleName(QString::fromLatin1(text.pszName));
        // Qt names a list by its current item on Linux, so there the
        // description carries what the list sets.
        const bool isList = qobject_cast<QComboBox*>(widget) != nullptr;
        // The RGain list has no description of its own, so its name is used for both. Synchronize
        // gets its separate sentence, and the NCC Normal button gets no description.
        if (text.pszDescription || isList)
            widget->setAccessibleDescription(
                QString::fromLatin1(text.pszDescription ? text.pszDescription : text.pszName));
    }
    // The static kinds lie under the operable controls they surround.
    for (std::size_t i = 0; i < m_apWidgets.size(); ++i)
    {
        // Each call puts its widget at the very bottom, so among the static controls the later
        // rows end up lower. The register frame thus lies under the register words listed before
        // it, while the echo canceller boxes lie above their labels and leave them visible by
        // drawing nothing inside their frames.
        if (IsStatic(PanelControlDefs()[i].eKind))
            m_apWidgets[i]->lower();
    }
}

// Makes one widget with its text, place and group. pGroup is read and written: a radio that starts
// a group replaces it, the other radios join it, and the other kinds leave it alone.
QWidget* CPanelForm::CreateControl(QWidget* pView, const SPanelControlDef& def, QButtonGroup*& pGroup)
{
    const QString text = QString::fromLatin1(def.pszText ? def.pszText : "");
    QRect rect = MapDialogRect(def.x, def.y, def.w, def.h);
    QWidget* widget = nullptr;
    switch (def.eKind)
    {
    case EPanelKind::List:
    case EPanelKind::HiddenList:
    {
        // Item k stands for field value k: the view writes the activated index straight to the
        // bitfield. The texts must therefore stay in value order.
        auto* list = new CPanelList(pView);
        for (const char* item : def.items)
            list->addItem(QString::fromLatin1(item));
        // The table's height is the drop-down extent; closed, a list is one
        // line high. The diagram takes the receive and transmit paths from
        // the hidden lists' centres, so they keep this geometry too.
        rect = MapDialogRect(def.x, def.y, def.w, kListHeightDlu);
        widget = list;
        break;
    }
    case EPanelKind::Slider:
    {
        auto* slider = new CPanelSlider(pView);
        slider->setTickPosition(QSlider::TicksBelow);
        // With the view's range of 0 to 15 this gives sixteen ticks.
        slider->setTickInterval(1);
        widget = slider;
        break;
    }
    case EPanelKind::EnableBox:
    case EPanelKind::FlagBox:
        // The view connects to Flipped on both kinds, so a plain QCheckBox would not do here.
        widget = new CPanelCheckBox(text, pView);
        break;
    case EPanelKind::PushRadio:
    {
        auto* button = new QPushButton(text, pView);
        button->setCheckable(true);
        // The second test covers a radio row that comes before any group start, where there would
        // be no group to add it to.
        if (def.bGroupStart || !pGroup)
            pGroup = new QButtonGroup(pView);
        // The button's id in the group is the value it sets, for example 2 for Freeze. A
        // QButtonGroup is exclusive unless told otherwise, so pressing Freeze releases Normal.
        pGroup->addButton(button, def.nValue);
        // Entered for each button, so any of the three finds the group. The view needs it to
        // release them all when the field holds a value without a button, such as 3.
        m_mapRadioGroups[def.nId] = pGroup;
        widget = button;
        break;
    }
    case EPanelKind::Button:
        widget = new QPushButton(text, pView);
        break;
    case EPanelKind::GroupBox:
        // The view casts to this class to change a caption and to place a difference mark beside
        // it.
        widget = new CPanelGroupBox(text, pView);
        break;
    case EPanelKind::Label:
    {
        auto* label = new QLabel(text, pView);
        // Keeps Qt from guessing at each new text whether it is rich text.
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
    }
    case EPanelKind::Terminal:
    {
        auto* label = new QLabel(text, pView);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = label;
        break;
    }
    case EPanelKind::Frame:
    {
        auto* frame = new QFrame(pView);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        widget = frame;
        break;
    }
    }
    // Id 12, for example, gives the name control12, by which findChild can reach the widget.
    if (def.nId != kNoId)
        widget->setObjectName(QStringLiteral("control%1").arg(def.nId));
    // Comes after the switch because a list replaces the table's height there.
    widget->setGeometry(rect);
    // An explicit hide is needed, since a child otherwise appears along with its parent. The
    // geometry stays readable, and the view's isHidden test leaves the list without a difference
    // mark.
    if (def.eKind == EPanelKind::HiddenList)
        widget->hide();
    return widget;
}

// Null for an id that has no row, and for -1; the view's loops rely on that to skip terminals.
QWidget* CPanelForm::Control(int id) const
{
    const auto it = m_mapControls.find(id);
    return it == m_mapControls.end() ? nullptr : it->second;
}

QButtonGroup* CPanelForm::RadioGroup(int id) const
{
    const auto it = m_mapRadioGroups.find(id);
    return it == m_mapRadioGroups.end() ? nullptr : it->second;
}

QRect CPanelForm::MapDialogRect(int x, int y, int w, int h) const
{
    return m_units.Rect(x, y, w, h);
}

// Mapped from the origin in the same way as the controls, so the form's size and their places
// share one scale.
QSize CPanelForm::FormSize() const
{
    return MapDialogRect(0, 0, kWidthDlu, kHeightDlu).size();
}
