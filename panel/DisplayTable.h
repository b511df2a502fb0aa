#pragma once

#include "console/ControlIds.h"

#include <array>
#include <string>
#include <vector>

// A text control driven by a bitfield: a label, or the caption of a group box.
struct SDisplayLabel
{
    int nId = 0;
    const char* pszPrefix = "";
    std::vector<const char*> apszTexts = {}; // by value, v = 0 first
};

// How one bitfield is shown on the panel and in the Regs menu: its labels
// with their texts, the form's controls that stand for it, the controls it
// greys and its menu marks. Zero ids and empty lists mean "not driven".
struct SDisplayRow
{
    const char* pszField = nullptr;
    std::vector<SDisplayLabel> labels = {};
    int nEnableBox = 0;                            // checked when v = 0
    int nFlagBox = 0;                              // checked when v = 1
    std::vector<int> radios = {};                  // button of value v checked
    std::vector<int> lists = {};                   // item v selected
    int nSlider = 0;                               // position 15 - v
    std::vector<int> enables = {};                 // enabled when v = 0
    int nMenuToggle = 0;                           // checked when v = 1
    std::vector<std::vector<int>> menuRadios = {}; // each group's items by value
    // The Regs items and submenus that set it, as menu texts from the bar
    // down ({"&Regs", "&Gain/Volume", "&RVol"}).
    std::vector<std::vector<std::string>> menuPaths = {};

    // The panel controls that show the field's value (labels first), not
    // those it greys.
    std::vector<int> Controls() const;
};

// One row per bitfield, in the order of the register table. The labels and
// greying are written once in DisplayTable.cpp; the texts come from
// FieldTexts, the other controls from the form table and the menu marks
// from the menu table.
const std::vector<SDisplayRow>& DisplayTable();

// Register-word labels, register 0 to 5; each reads "Reg n: %04x".
inline constexpr std::array<int, 6> kRegisterWordLabels = {kIdRegister0Label, kIdRegister1Label, kIdRegister2Label,
                                                           kIdRegister3Label, kIdRegister4Label, kIdRegister5Label};
// The bitfields whose change redraws the block diagram, in query order.
inline constexpr std::array<const char*, 4> kDiagramFields = {"AECD", "NECD", "ASdt", "NSdt"};
