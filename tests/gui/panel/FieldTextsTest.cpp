// The value texts have one home: every place of the panel and the menus that
// shows a field's value reads what FieldValueText says, for every raw value.
// The places and what they show are taken from the rendered widgets and
// menus, not from the tables that build them. And the derived display rows
// name a field's controls and menus.

#include "support/ViewFixture.h"

#include "panel/DisplayTable.h"
#include "panel/FieldTexts.h"
#include "panel/PanelForm.h"
#include "registers/RegisterBank.h"
#include "registers/RegisterTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace testsupport;

namespace
{
// Drops every ampersand, so "TGa&in" becomes "TGain" and can be compared with plain field names.
// It edits a copy because remove works in place.
std::string WithoutMnemonic(const QString& text)
{
    return QString(text).remove(QLatin1Char('&')).toStdString();
}

// Finds the number by comparing the key's characters, not its pointer; -1 means no table row has
// that key.
int RegisterNumber(const char* key)
{
    for (std::size_t i = 0; i < kRegisterDefCount; ++i)
    {
        if (std::strcmp(kRegisterDefs[i].pszKey, key) == 0)
            return kRegisterDefs[i].nNumber;
    }
    return -1;
}

// The rendered value items of a Regs value submenu: its title is its field's
// name, and one field (Taps) has a submenu under each canceller.
struct SValueMenu
{
    std::string strField;
    // Title of the menu one level up, without mnemonics. Shown needs it to tell the two Taps
    // submenus apart.
    std::string strParent;
    // Borrowed from the menu tree, so the entry is good only while that menu lives.
    QMenu* pMenu;
};

// Walks the tree depth first and appends to out, a menu before the ones nested in it. A submenu
// counts as a value menu when at least one of its own items opens no further menu and belongs to
// an action group; plain commands and pure containers do not qualify.
void CollectValueMenus(QMenu* pMenu, const std::string& parent, std::vector<SValueMenu>& out)
{
    for (QAction* action : pMenu->actions())
    {
        if (!action->menu())
            continue;
        const std::string title = WithoutMnemonic(action->text());
        bool values = false;
        for (QAction* item : action->menu()->actions())
            values = values || (!item->menu() && item->actionGroup());
        if (values)
            out.push_back({title, parent, action->menu()});
        // Goes deeper whether or not this menu held values, since value menus sit at different
        // depths: Mic is under Gain/Volume, then TGain.
        CollectValueMenus(action->menu(), title, out);
    }
}

// The text a control shows: a label's, a caption, a list's current item, or
// a push radio's caption while it is pressed.
std::string ShownText(const SPanelControlDef& def, QWidget* widget)
{
    // Lists are recognised by widget class before the kind is looked at.
    if (auto* list = qobject_cast<QComboBox*>(widget))
        return list->currentText().toStdString();
    // A released radio gives an empty string, which is why the ACC rows below read [] wherever
    // another button, or none, is pressed.
    if (def.eKind == EPanelKind::PushRadio)
        return testsupport::IsChecked(widget) ? testsupport::Text(widget) : std::string();
    if (def.eKind == EPanelKind::Label || def.eKind == EPanelKind::GroupBox)
        return testsupport::Text(widget);
    // Other kinds, check boxes among them, have no value text here; Shown reads their state
    // itself.
    return {};
}

// Returns the text of the first checked item that is in an action group. Empty means nothing is
// marked, and Shown then leaves the menu out.
std::string MarkedText(QMenu* pMenu)
{
    for (QAction* item : pMenu->actions())
    {
        if (item->actionGroup() && item->isChecked())
            return WithoutMnemonic(item->text());
    }
    return {};
}
}

TEST(FieldTexts, NamesEveryValueOfEveryFieldAndFallsBackToTheNumber)
{
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SBitfieldDef& def = kBitfieldDefs[f];
        EXPECT_FALSE(FieldValueTexts(def.pszName).empty()) << def.pszName;
        // Every value SetBitfield allows has a text of its own.
        for (int v = def.nMin; v <= def.nMax; ++v)
            EXPECT_NE(FieldValueText(def.pszName, v), std::to_string(v)) << def.pszName << " " << v;
    }
    struct SCase
    {
        const char* pszField;
        int nValue;
        const char* pszText;
    };
    // The same raw 1 reads "disabled" for AECD but "on" for HwlD, so the wording belongs to the
    // field. The last four rows take the fallback: ACC 3 fits its two bits but has no text, 16 and
    // -1 lie outside RVol's 0..15, and one name is unknown.
    const SCase cases[] = {
        {"RVol", 5, "+15 dB"},
        {"RVol", 15, "mute"},
        {"TVol", 10, "0 dB"},
        {"RSThd", 3, "error"},
        {"Taps", 1, "NEC 16 ms, AEC 47.5 ms"},
        {"AECD", 0, "enabled"},
        {"AECD", 1, "disabled"},
        {"HwlD", 1, "on"},
        {"AuNECD", 0, "enabled"},
        {"Mic", 0, "disabled"},
        {"ACC", 1, "Clear"},
        {"ACC", 3, "3"},
        {"RVol", 16, "16"},
        {"RVol", -1, "-1"},
        {"NoSuchField", 2, "2"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FieldValueText(c.pszField, c.nValue), c.pszText) << c.pszField << " " << c.nValue;
    // The second argument picks one canceller's share of Taps; an unknown share gives an empty
    // list, not the combined texts.
    EXPECT_TRUE(FieldValueTexts("Taps", "NoSuchShare").empty());
    // The list is indexed by raw value, so entry 0 is the AEC share at Taps = 0.
    EXPECT_STREQ(FieldValueTexts("Taps", "AEC")[0], "55.5 ms");
}

// Each test here puts a raw value into the register bank with SetRaw, which also brings the view
// up to date, and then reads the widgets. Values are not put back between fields: a field stays at
// its highest raw value while later ones are swept, so texts must depend on their own field alone.
class FieldTextsRendered : public CMenuViewFixture
{
protected:
    // Stores v as the field's raw bits, as a board read-back would, and lets
    // the refresh show it.
    void SetRaw(const SBitfieldDef& def, int value)
    {
        const int reg = RegisterNumber(def.pszRegisterKey);
        int word = 0;
        // The current word is read first so that the register's other fields keep their bits.
        Processor().GetRegister(reg, word, 1);
        // For width 2 and shift 4 this is (4 - 1) << 4 = 0x30.
        const int mask = ((1 << def.nWidth) - 1) << def.nShift;
        // Writing the whole word allows raw values above the field's nMax, such as TSBias 3. The
        // value is not masked, so it must fit in nWidth bits or it would spill into the
        // neighbouring field.
        Processor().GetBank()->SetRegister(reg, (word & ~mask) | (value << def.nShift), 1);
        // The refresh is posted before the pump, and callers read the widgets only after both.
        m_pView->PostRefresh(0);
        Pump();
    }

    // What each place showing this field reads now, by place.
    std::map<std::string, std::string> Shown(const std::string& field, const std::vector<SValueMenu>& menus)
    {
        std::map<std::string, std::string> shown;
        std::map<std::string, std::string> shares; // Taps: share name -> text
        // Labels and group boxes are matched by the text they render; every other control is
        // matched by the field its definition names.
        for (const SPanelControlDef& def : PanelControlDefs())
        {
            QWidget* widget = m_pView->Control(def.nId);
            const std::string place = "control " + std::to_string(def.nId);
            // Labels and captions read "<field>: <text>" or "<field> (<share>): <text>".
            const std::string s = def.eKind == EPanelKind::Label || def.eKind == EPanelKind::GroupBox
                                      ? ShownText(def, widget)
                                      : std::string();
            const std::size_t colon = s.find(": ");
            // rfind with position 0 tests for a prefix. Including ": " or " (" in the prefix stops
            // a field from matching a longer name that starts the same way.
            if (colon != std::string::npos && (s.rfind(field + ": ", 0) == 0 || s.rfind(field + " (", 0) == 0))
            {
                // For "Taps (NEC): 8 ms" the colon is at 10, so the value starts at 12. The share
                // name starts at 4 + 2 = 6 and is 10 - 4 - 3 = 3 characters long: "NEC".
                const std::string value = s.substr(colon + 2);
                if (s.rfind(field + " (", 0) == 0)
                    shares[s.substr(field.size() + 2, colon - field.size() - 3)] = value;
                else
                    shown[place] = value;
                continue;
            }
            // The null test has to come first, because comparing a std::string with a null pointer
            // is undefined.
            if (!def.pszField || def.pszField != field)
                continue;
            // An enable box reads checked as "enabled" whatever the raw bit is, other boxes read
            // "on" or "off". The radios of a field share one key and only the pressed one writes
            // it, so ACC 3, which presses none, adds no entry for them.
            if (auto* list = qobject_cast<QComboBox*>(widget))
                shown[place] = list->currentText().toStdString();
            else if (auto* box = qobject_cast<QCheckBox*>(widget))
                shown[place] = def.eKind == EPanelKind::EnableBox ? (box->isChecked() ? "enabled" : "disabled")
                                                                  : (box->isChecked() ? "on" : "off");
            else if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isChecked())
                shown["radios of " + field] = button->text().toStdString();
        }
        // Joins the two labels into the form FieldValueText uses for Taps, so raw 1 gives "NEC 16
        // ms, AEC 47.5 ms". A missing share is inserted as an empty string and makes the
        // comparison fail.
        if (!shares.empty())
            shown["labels"] = "NEC " + shares["NEC"] + ", AEC " + shares["AEC"];
        std::map<std::string, std::string> menuShares;
        for (const SValueMenu& menu : menus)
        {
            if (menu.strField != field)
                continue;
            const std::string marked = MarkedText(menu.pMenu);
            // A menu with no marked item shows no value, so it is not counted as a place.
            if (marked.empty())
                continue;
            // Both submenus are titled Taps, so the parent decides the share; any parent other
            // than "Network EC" counts as AEC.
            if (field == "Taps")
                menuShares[menu.strParent == "Network EC" ? "NEC" : "AEC"] = marked;
            else
                shown["menu " + menu.strParent + " > " + field] = marked;
        }
        if (!menuShares.empty())
            shown["menus"] = "NEC " + menuShares["NEC"] + ", AEC " + menuShares["AEC"];
        return shown;
    }
};

TEST_F(FieldTextsRendered, EveryPlaceShowsTheFieldsTextForEveryRawValue)
{
    // Collected once and reused for every value: the marks are read afresh each time, but the
    // menus themselves must outlive all the refreshes.
    std::vector<SValueMenu> menus;
    CollectValueMenus(m_pMenu->RegsMenu(), "Regs", menus);
    // Stops the test here, because a menu the collector missed would otherwise just go unchecked.
    ASSERT_EQ(menus.size(), 29u); // 28 value fields, Taps twice

    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SBitfieldDef& def = kBitfieldDefs[f];
        // The largest number of places seen at any one value. Some raw values may show in fewer
        // places, and an empty map would pass the text comparison without checking anything, so
        // the count is tested after the sweep.
        std::size_t places = 0;
        // Runs over all bit patterns of the field, including those above nMax: a two-bit field
        // gets 0 to 3.
        for (int v = 0; v < (1 << def.nWidth); ++v)
        {
            SetRaw(def, v);
            const std::map<std::string, std::string> shown = Shown(def.pszName, menus);
            places = std::max(places, shown.size());
            for (const auto& [place, text] : shown)
                EXPECT_EQ(text, FieldValueText(def.pszName, v)) << def.pszName << " = " << v << " at " << place;
        }
        EXPECT_GE(places, 1u) << def.pszName << " shows its value nowhere";
    }
}

// Each of the panel's value texts stays where it was: for every field, the
// controls whose text follows its raw values, and what they read, v = 0 first.
TEST_F(FieldTextsRendered, EachTextAppearsWhereItDid)
{
    std::string shown;
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SBitfieldDef& def = kBitfieldDefs[f];
        // Control id to the texts it showed, with the raw value as index. The map's order puts
        // lower ids first, which fixes the order of rows within a field: RVol 103 comes before
        // RVol 1113.
        std::map<int, std::vector<std::string>> texts;
        for (int v = 0; v < (1 << def.nWidth); ++v)
        {
            SetRaw(def, v);
            for (const SPanelControlDef& control : PanelControlDefs())
            {
                // The id is both the map key and what the row prints, so controls with an id of 0
                // or below are left out.
                if (control.nId > 0)
                    texts[control.nId].push_back(ShownText(control, m_pView->Control(control.nId)));
            }
        }
        for (const auto& [id, values] : texts)
        {
            // The register words follow every field; they are not value texts.
            if (values[0].rfind("Reg ", 0) == 0)
                continue;
            // A text that never changes during the sweep does not follow this field. This drops
            // the other fields' labels, and also check boxes, for which ShownText is always empty.
            if (std::all_of(values.begin(), values.end(), [&](const std::string& t) { return t == values[0]; }))
                continue;
            shown += std::string(def.pszName) + " " + std::to_string(id) + ":";
            for (const std::string& text : values)
                shown += " [" + text + "]";
            shown += "\n";
        }
    }
    // As the panel showed them before its texts had one home.
    const std::string expected =
        "Mic 1111: [Mic: disabled] [Mic: enabled]\n"
        "GB 1109: [GB: 0.00 dB/ms] [GB: 0.75 dB/ms] [GB: 0.38 dB/ms] [GB: 0.19 dB/ms]\n"
        "RVol 103: [+30 dB] [+27 dB] [+24 dB] [+21 dB] [+18 dB] [+15 dB] [+12 dB] [+9 dB] [+6 dB] [+3 dB] [0 dB] [-3 "
        "dB] [-6 dB] [-9 dB] [-12 dB] [mute]\n"
        "RVol 1113: [RVol: +30 dB] [RVol: +27 dB] [RVol: +24 dB] [RVol: +21 dB] [RVol: +18 dB] [RVol: +15 dB] [RVol: "
        "+12 dB] [RVol: +9 dB] [RVol: +6 dB] [RVol: +3 dB] [RVol: 0 dB] [RVol: -3 dB] [RVol: -6 dB] [RVol: -9 dB] "
        "[RVol: -12 dB] [RVol: mute]\n"
        "ACC 1002: [Normal] [] [] []\n"
        "ACC 1003: [] [Clear] [] []\n"
        "ACC 1004: [] [] [Freeze] []\n"
        "TSMde 1099: [TSMde: squelch] [TSMde: normal]\n"
        "THDet 1104: [THDet: 6 dB] [THDet: 9 dB] [THDet: 12 dB] [THDet: error]\n"
        "Taps 1092: [Taps (NEC): 8 ms] [Taps (NEC): 16 ms] [Taps (NEC): 24 ms] [Taps (NEC): 32 ms]\n"
        "Taps 1108: [Taps (AEC): 55.5 ms] [Taps (AEC): 47.5 ms] [Taps (AEC): 39.5 ms] [Taps (AEC): 31.5 ms]\n"
        "TVol 104: [+30 dB] [+27 dB] [+24 dB] [+21 dB] [+18 dB] [+15 dB] [+12 dB] [+9 dB] [+6 dB] [+3 dB] [0 dB] [-3 "
        "dB] [-6 dB] [-9 dB] [-12 dB] [mute]\n"
        "TVol 1112: [TVol: +30 dB] [TVol: +27 dB] [TVol: +24 dB] [TVol: +21 dB] [TVol: +18 dB] [TVol: +15 dB] [TVol: "
        "+12 dB] [TVol: +9 dB] [TVol: +6 dB] [TVol: +3 dB] [TVol: 0 dB] [TVol: -3 dB] [TVol: -6 dB] [TVol: -9 dB] "
        "[TVol: -12 dB] [TVol: mute]\n"
        "NCC 1006: [Normal] [] [] []\n"
        "NCC 1007: [] [Clear] [] []\n"
        "NCC 1008: [] [] [Freeze] []\n"
        "AuNECD 1093: [AuNECD: enabled] [AuNECD: disabled]\n"
        "RHDet 1103: [RHDet: 6 dB] [RHDet: 9 dB] [RHDet: 12 dB] [RHDet: error]\n"
        "RSThd 1087: [RSThd: 6 dB] [RSThd: 9 dB] [RSThd: 12 dB] [RSThd: error]\n"
        "NseRmp 1105: [NseRmp: 3 dB/s] [NseRmp: 6 dB/s] [NseRmp: 12 dB/s] [NseRmp: error]\n"
        "HDly 1100: [HDly: 200 ms] [HDly: 100 ms] [HDly: 150 ms] [HDly: error]\n"
        "HHold 1101: [HHold: disabled] [HHold: enabled]\n"
        "TDSRmp 1096: [TDSRmp: slow] [TDSRmp: normal]\n"
        "RDSRmp 1089: [RDSRmp: slow] [RDSRmp: normal]\n"
        "IdlTx 1102: [IdlTx: disabled] [IdlTx: enabled]\n"
        "TSAtt 1097: [TSAtt: 18 dB] [TSAtt: 12 dB] [TSAtt: 24 dB] [TSAtt: error]\n"
        "PCSen 1110: [PCSen: high] [PCSen: low]\n"
        "TDbtS 1095: [TDbtS: 0 dB] [TDbtS: 3 dB] [TDbtS: 6 dB] [TDbtS: 9 dB] [TDbtS: 12 dB] [TDbtS: 15 dB] [TDbtS: 18 "
        "dB] [TDbtS: 21 dB]\n"
        "RDbtS 1088: [RDbtS: 0 dB] [RDbtS: 3 dB] [RDbtS: 6 dB] [RDbtS: 9 dB]\n"
        "TSThd 1094: [TSThd: 15 dB] [TSThd: 12 dB] [TSThd: 9 dB] [TSThd: 18 dB]\n"
        "TSBias 1098: [TSBias: 18 dB] [TSBias: 15 dB] [TSBias: 21 dB] [TSBias: error]\n"
        "AErle 1106: [AErle: 24 dB] [AErle: 18 dB] [AErle: 30 dB] [AErle: error]\n"
        "AFNse 1107: [AFNse: zero] [AFNse: -42 dB] [AFNse: -54 dB] [AFNse: error]\n"
        "NErle 1090: [NErle: 24 dB] [NErle: 18 dB] [NErle: 30 dB] [NErle: error]\n"
        "NFNse 1091: [NFNse: zero] [NFNse: -42 dB] [NFNse: -54 dB] [NFNse: error]\n"
        "RGain 105: [0 dB] [6 dB] [9.5 dB] [12 dB]\n"
        "TGain 106: [0 dB] [6 dB] [9.5 dB] [12 dB]\n"
        "ASdt 108: [none] [-24 dB] [-18 dB] [-12 dB]\n"
        "NSdt 107: [none] [-24 dB] [-18 dB] [-12 dB]\n";
    // One comparison of the whole text, so a control that gains, loses or rewords a value fails
    // it, and so does a change in the order of kBitfieldDefs.
    EXPECT_EQ(shown, expected);
}

// What a tool tip of a field needs: the controls that show it and the Regs
// entries that set it.
TEST(DisplayRows, NameTheControlsThatShowAFieldAndTheMenusThatSetIt)
{
    using Paths = std::vector<std::vector<std::string>>;
    struct SCase
    {
        const char* pszField;
        std::vector<int> controls;
        Paths paths;
    };
    // Both lists are compared in order: RVol expects 1113 before 103, and Taps its Network EC path
    // before the Acoustic EC one. Paths run from the top menu down and keep their ampersands,
    // unlike the titles CollectValueMenus gathers.
    const SCase cases[] = {
        {"RVol", {1113, 103, 1138}, {{"&Regs", "&Gain/Volume", "&RVol"}}},
        {"Taps", {1092, 1108}, {{"&Regs", "&Network EC", "&Taps"}, {"&Regs", "&Acoustic EC", "&Taps"}}},
        {"HDD", {1084}, {{"&Regs", "&Half-Duplex", "HD&D"}}},
        {"ACC", {1002, 1003, 1004}, {{"&Regs", "&Acoustic EC", "AC&C"}}},
        {"Mic", {1111}, {{"&Regs", "&Gain/Volume", "TGa&in", "&Mic"}}},
        {"NSdt", {107}, {{"&Regs", "&Gain/Volume", "&NSdt"}}},
        {"HwlD", {1078}, {{"&Regs", "&Controls", "&HwlD"}}},
    };
    for (const SCase& c : cases)
    {
        // begin and end come from separate calls, so DisplayTable must hand out the same container
        // each time for the search to be valid.
        const auto it = std::find_if(DisplayTable().begin(), DisplayTable().end(),
                                     [&](const SDisplayRow& row) { return std::string(row.pszField) == c.pszField; });
        // Has to be an ASSERT, since the next lines dereference the iterator. It ends the test, so
        // cases after a missing row are not tried.
        ASSERT_NE(it, DisplayTable().end()) << c.pszField;
        EXPECT_EQ(it->Controls(), c.controls) << c.pszField;
        EXPECT_EQ(it->menuPaths, c.paths) << c.pszField;
    }
}
