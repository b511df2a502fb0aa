#include "DisplayTable.h"

#include "FieldTexts.h"
#include "MenuTable.h"
#include "PanelForm.h"

#include "console/ControlIds.h"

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
    {"Mic", {{kIdMicLabel, "Mic: "}}},
    {"HDD", {}, {kIdHDlyLabel, kIdHHoldLabel, kIdIdlTxLabel, kIdRHDetLabel, kIdTHDetLabel}},
    {"GB", {{kIdGBLabel, "GB: "}}},
    {"RVol", {{kIdRVolGroup, "RVol: "}}},
    {"TSD", {}, {kIdTSThdLabel, kIdTDbtSLabel, kIdTDSRmpLabel, kIdTSAttLabel, kIdTSBiasLabel, kIdTSMdeLabel}},
    {"ACC"},
    {"TSMde", {{kIdTSMdeLabel, "TSMde: "}}},
    // Register 1
    {"THDet", {{kIdTHDetLabel, "THDet: "}}},
    // One tap allocation shared by both cancellers: the NEC share grows as
    // the AEC share shrinks.
    {"Taps", {{kIdNecTapsLabel, "Taps (NEC): ", "NEC"}, {kIdAecTapsLabel, "Taps (AEC): ", "AEC"}}},
    {"TVol", {{kIdTVolGroup, "TVol: "}}},
    {"RSD", {}, {kIdRSThdLabel, kIdRDbtSLabel, kIdRDSRmpLabel}},
    {"NCC"},
    {"AuNECD", {{kIdAuNECDLabel, "AuNECD: "}}},
    // Register 2
    {"RHDet", {{kIdRHDetLabel, "RHDet: "}}},
    {"RSThd", {{kIdRSThdLabel, "RSThd: "}}},
    {"NseRmp", {{kIdNseRmpLabel, "NseRmp: "}}},
    {"HDly", {{kIdHDlyLabel, "HDly: "}}},
    {"HHold", {{kIdHHoldLabel, "HHold: "}}},
    {"TDSRmp", {{kIdTDSRmpLabel, "TDSRmp: "}}},
    {"RDSRmp", {{kIdRDSRmpLabel, "RDSRmp: "}}},
    {"IdlTx", {{kIdIdlTxLabel, "IdlTx: "}}},
    // Register 3
    {"TSAtt", {{kIdTSAttLabel, "TSAtt: "}}},
    {"PCSen", {{kIdPCSenLabel, "PCSen: "}}},
    {"TDbtS", {{kIdTDbtSLabel, "TDbtS: "}}},
    {"RDbtS", {{kIdRDbtSLabel, "RDbtS: "}}},
    {"TSThd", {{kIdTSThdLabel, "TSThd: "}}},
    {"TSBias", {{kIdTSBiasLabel, "TSBias: "}}},
    // Register 4
    {"AErle", {{kIdAErleLabel, "AErle: "}}},
    {"AFNse", {{kIdAFNseLabel, "AFNse: "}}},
    {"NErle", {{kIdNErleLabel, "NErle: "}}},
    {"NFNse", {{kIdNFNseLabel, "NFNse: "}}},
    {"RGain"},
    {"TGain"},
    // Register 5
    {"HwlD"},
    {"TD"},
    {"APCD"},
    {"NPCD"},
    {"APFD"},
    {"NPFD"},
    {"AECD",
     {},
     {kIdAErleLabel, kIdAFNseLabel, kIdAecTapsLabel, kIdGBLabel, kIdPCSenLabel, kIdAccNormal, kIdAccClear,
      kIdAccFreeze}},
    {"NECD",
     {},
     {kIdNErleLabel, kIdNFNseLabel, kIdNecTapsLabel, kIdAuNECDLabel, kIdNccNormal, kIdNccClear, kIdNccFreeze}},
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
    row.menuPaths = marks.paths;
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
