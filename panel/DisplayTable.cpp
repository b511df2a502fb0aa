#include "DisplayTable.h"

#include "FieldTexts.h"
#include "MenuTable.h"
#include "PanelForm.h"

#include <algorithm>
#include <string_view>

namespace
{
// A label, or a group box's caption, that reads prefix + value text; share
// picks one of the field's text lists.
struct SLabelDef
{
    int nId;
    const char* pszPrefix;
    const char* pszShare = "";
};

// What neither the form nor the menus say about a field: the labels that
// show it and the controls its value greys (enabled while it is 0).
struct SFieldDef
{
    const char* pszField;
    std::vector<SLabelDef> labels = {};
    std::vector<int> enables = {};
};

// One row per bitfield, in the order of the register table.
const SFieldDef kFields[] = {
    // Register 0
    {"Mic", {{1111, "Mic: "}}},
    {"HDD", {}, {1100, 1101, 1102, 1103, 1104}},
    {"GB", {{1109, "GB: "}}},
    {"RVol", {{1113, "RVol: "}}},
    {"TSD", {}, {1094, 1095, 1096, 1097, 1098, 1099}},
    {"ACC"},
    {"TSMde", {{1099, "TSMde: "}}},
    // Register 1
    {"THDet", {{1104, "THDet: "}}},
    // One tap allocation shared by both cancellers: the NEC share grows as
    // the AEC share shrinks.
    {"Taps", {{1092, "Taps (NEC): ", "NEC"}, {1108, "Taps (AEC): ", "AEC"}}},
    {"TVol", {{1112, "TVol: "}}},
    {"RSD", {}, {1087, 1088, 1089}},
    {"NCC"},
    {"AuNECD", {{1093, "AuNECD: "}}},
    // Register 2
    {"RHDet", {{1103, "RHDet: "}}},
    {"RSThd", {{1087, "RSThd: "}}},
    {"NseRmp", {{1105, "NseRmp: "}}},
    {"HDly", {{1100, "HDly: "}}},
    {"HHold", {{1101, "HHold: "}}},
    {"TDSRmp", {{1096, "TDSRmp: "}}},
    {"RDSRmp", {{1089, "RDSRmp: "}}},
    {"IdlTx", {{1102, "IdlTx: "}}},
    // Register 3
    {"TSAtt", {{1097, "TSAtt: "}}},
    {"PCSen", {{1110, "PCSen: "}}},
    {"TDbtS", {{1095, "TDbtS: "}}},
    {"RDbtS", {{1088, "RDbtS: "}}},
    {"TSThd", {{1094, "TSThd: "}}},
    {"TSBias", {{1098, "TSBias: "}}},
    // Register 4
    {"AErle", {{1106, "AErle: "}}},
    {"AFNse", {{1107, "AFNse: "}}},
    {"NErle", {{1090, "NErle: "}}},
    {"NFNse", {{1091, "NFNse: "}}},
    {"RGain"},
    {"TGain"},
    // Register 5
    {"HwlD"},
    {"TD"},
    {"APCD"},
    {"NPCD"},
    {"APFD"},
    {"NPFD"},
    {"AECD", {}, {1106, 1107, 1108, 1109, 1110, 1002, 1003, 1004}},
    {"NECD", {}, {1090, 1091, 1092, 1093, 1006, 1007, 1008}},
    {"ASdt"},
    {"NSdt"},
};

SDisplayRow BuildRow(const SFieldDef& def)
{
    SDisplayRow row{.pszField = def.pszField, .enables = def.enables};
    for (const SLabelDef& label : def.labels)
    {
        const auto texts = FieldValueTexts(def.pszField, label.pszShare);
        row.labels.push_back({label.nId, label.pszPrefix, {texts.begin(), texts.end()}});
    }
    // The form knows which of its controls stand for the field.
    for (const SPanelControlDef& control : PanelControlDefs())
    {
        if (!control.pszField || std::string_view(control.pszField) != def.pszField)
            continue;
        switch (control.eKind)
        {
        case EPanelKind::EnableBox:
            row.nEnableBox = control.nId;
            break;
        case EPanelKind::FlagBox:
            row.nFlagBox = control.nId;
            break;
        case EPanelKind::PushRadio:
            row.radios.resize(std::max(row.radios.size(), static_cast<std::size_t>(control.nValue) + 1));
            row.radios[static_cast<std::size_t>(control.nValue)] = control.nId;
            break;
        case EPanelKind::List:
        case EPanelKind::HiddenList:
            row.lists.push_back(control.nId);
            break;
        case EPanelKind::Slider:
            row.nSlider = control.nId;
            break;
        case EPanelKind::Button:
        case EPanelKind::GroupBox:
        case EPanelKind::Label:
        case EPanelKind::Terminal:
        case EPanelKind::Frame:
            break;
        }
    }
    // And the menu table which of its items.
    const SFieldMenuMarks marks = MenuMarksOf(def.pszField);
    row.nMenuToggle = marks.nToggle;
    row.menuRadios = marks.valueGroups;
    return row;
}
}

std::vector<int> SDisplayRow::Controls() const
{
    std::vector<int> ids;
    for (const SDisplayLabel& label : labels)
        ids.push_back(label.nId);
    for (int id : {nEnableBox, nFlagBox})
    {
        if (id)
            ids.push_back(id);
    }
    ids.insert(ids.end(), radios.begin(), radios.end());
    ids.insert(ids.end(), lists.begin(), lists.end());
    if (nSlider)
        ids.push_back(nSlider);
    return ids;
}

const std::vector<SDisplayRow>& DisplayTable()
{
    static const std::vector<SDisplayRow> table = [] {
        std::vector<SDisplayRow> rows;
        for (const SFieldDef& def : kFields)
            rows.push_back(BuildRow(def));
        return rows;
    }();
    return table;
}
