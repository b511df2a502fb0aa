#include "DisplayTable.h"

#include "FieldTexts.h"

namespace
{
// Item numbers from first to last, for the groups numbered without gaps.
std::vector<int> Items(int first, int last)
{
    std::vector<int> items;
    for (int id = first; id <= last; ++id)
        items.push_back(id);
    return items;
}

std::vector<int> TVolMenuItems()
{
    std::vector<int> items = Items(32905, 32915);
    for (int id : {32917, 32919, 32922, 32923, 32924})
        items.push_back(id);
    return items;
}

std::vector<const char*> Texts(const char* field, const char* share = "")
{
    const auto texts = FieldValueTexts(field, share);
    return {texts.begin(), texts.end()};
}
}

const std::vector<SDisplayRow>& DisplayTable()
{
    static const std::vector<SDisplayRow> table = {
        // Register 0
        {.pszField = "Mic",
         .labels = {{1111, "Mic: ", Texts("Mic")}},
         .nMenuToggle = 32867},
        {.pszField = "HDD",
         .nEnableBox = 1084,
         .enables = {1100, 1101, 1102, 1103, 1104},
         .nMenuToggle = 32848},
        {.pszField = "GB",
         .labels = {{1109, "GB: ", Texts("GB")}},
         .menuRadios = {Items(32841, 32844)}},
        {.pszField = "RVol",
         .labels = {{1113, "RVol: ", Texts("RVol")}},
         .lists = {103},
         .nSlider = 1138,
         .menuRadios = {Items(32884, 32899)}},
        {.pszField = "TSD",
         .nEnableBox = 1077,
         .enables = {1094, 1095, 1096, 1097, 1098, 1099},
         .nMenuToggle = 32788},
        {.pszField = "ACC",
         .radios = {1002, 1003, 1004},
         .menuRadios = {Items(32827, 32829)}},
        {.pszField = "TSMde",
         .labels = {{1099, "TSMde: ", Texts("TSMde")}},
         .menuRadios = {Items(32809, 32810)}},
        // Register 1
        {.pszField = "THDet",
         .labels = {{1104, "THDet: ", Texts("THDet")}},
         .menuRadios = {Items(32858, 32860)}},
        // One tap allocation shared by both cancellers: the NEC share grows
        // as the AEC share shrinks.
        {.pszField = "Taps",
         .labels = {{1092, "Taps (NEC): ", Texts("Taps", "NEC")},
                    {1108, "Taps (AEC): ", Texts("Taps", "AEC")}},
         .menuRadios = {Items(32821, 32824), Items(32837, 32840)}},
        {.pszField = "TVol",
         .labels = {{1112, "TVol: ", Texts("TVol")}},
         .lists = {104},
         .nSlider = 1137,
         .menuRadios = {TVolMenuItems()}},
        {.pszField = "RSD",
         .nEnableBox = 1086,
         .enables = {1087, 1088, 1089},
         .nMenuToggle = 32775},
        {.pszField = "NCC",
         .radios = {1006, 1007, 1008},
         .menuRadios = {Items(32812, 32814)}},
        {.pszField = "AuNECD",
         .labels = {{1093, "AuNECD: ", Texts("AuNECD")}},
         .nMenuToggle = 32825},
        // Register 2
        {.pszField = "RHDet",
         .labels = {{1103, "RHDet: ", Texts("RHDet")}},
         .menuRadios = {Items(32855, 32857)}},
        {.pszField = "RSThd",
         .labels = {{1087, "RSThd: ", Texts("RSThd")}},
         .menuRadios = {{32777, 32779, 32780}}},
        {.pszField = "NseRmp",
         .labels = {{1105, "NseRmp: ", Texts("NseRmp")}},
         .menuRadios = {Items(32925, 32927)}},
        {.pszField = "HDly",
         .labels = {{1100, "HDly: ", Texts("HDly")}},
         .menuRadios = {Items(32849, 32851)}},
        {.pszField = "HHold",
         .labels = {{1101, "HHold: ", Texts("HHold")}},
         .nMenuToggle = 32853},
        {.pszField = "TDSRmp",
         .labels = {{1096, "TDSRmp: ", Texts("TDSRmp")}},
         .menuRadios = {Items(32801, 32802)}},
        {.pszField = "RDSRmp",
         .labels = {{1089, "RDSRmp: ", Texts("RDSRmp")}},
         .menuRadios = {Items(32786, 32787)}},
        {.pszField = "IdlTx",
         .labels = {{1102, "IdlTx: ", Texts("IdlTx")}},
         .nMenuToggle = 32854},
        // Register 3
        {.pszField = "TSAtt",
         .labels = {{1097, "TSAtt: ", Texts("TSAtt")}},
         .menuRadios = {Items(32803, 32805)}},
        {.pszField = "PCSen",
         .labels = {{1110, "PCSen: ", Texts("PCSen")}},
         .menuRadios = {Items(32846, 32847)}},
        {.pszField = "TDbtS",
         .labels = {{1095, "TDbtS: ", Texts("TDbtS")}},
         .menuRadios = {Items(32793, 32800)}},
        {.pszField = "RDbtS",
         .labels = {{1088, "RDbtS: ", Texts("RDbtS")}},
         .menuRadios = {Items(32782, 32785)}},
        {.pszField = "TSThd",
         .labels = {{1094, "TSThd: ", Texts("TSThd")}},
         .menuRadios = {Items(32789, 32792)}},
        {.pszField = "TSBias",
         .labels = {{1098, "TSBias: ", Texts("TSBias")}},
         .menuRadios = {Items(32806, 32808)}},
        // Register 4
        {.pszField = "AErle",
         .labels = {{1106, "AErle: ", Texts("AErle")}},
         .menuRadios = {Items(32830, 32832)}},
        {.pszField = "AFNse",
         .labels = {{1107, "AFNse: ", Texts("AFNse")}},
         .menuRadios = {Items(32833, 32835)}},
        {.pszField = "NErle",
         .labels = {{1090, "NErle: ", Texts("NErle")}},
         .menuRadios = {Items(32815, 32817)}},
        {.pszField = "NFNse",
         .labels = {{1091, "NFNse: ", Texts("NFNse")}},
         .menuRadios = {Items(32818, 32820)}},
        {.pszField = "RGain", .lists = {105}, .menuRadios = {Items(32868, 32871)}},
        {.pszField = "TGain", .lists = {106}, .menuRadios = {Items(32872, 32875)}},
        // Register 5
        {.pszField = "HwlD", .nFlagBox = 1078, .nMenuToggle = 32861},
        {.pszField = "TD", .nFlagBox = 1079, .nMenuToggle = 32862},
        {.pszField = "APCD", .nFlagBox = 1081, .nMenuToggle = 32863},
        {.pszField = "NPCD", .nFlagBox = 1083, .nMenuToggle = 32864},
        {.pszField = "APFD", .nFlagBox = 1080, .nMenuToggle = 32865},
        {.pszField = "NPFD", .nFlagBox = 1082, .nMenuToggle = 32866},
        {.pszField = "AECD",
         .nEnableBox = 1001,
         .enables = {1106, 1107, 1108, 1109, 1110, 1002, 1003, 1004},
         .nMenuToggle = 32826},
        {.pszField = "NECD",
         .nEnableBox = 1005,
         .enables = {1090, 1091, 1092, 1093, 1006, 1007, 1008},
         .nMenuToggle = 32811},
        {.pszField = "ASdt", .lists = {108}, .menuRadios = {Items(32876, 32879)}},
        {.pszField = "NSdt", .lists = {107}, .menuRadios = {Items(32880, 32883)}},
    };
    return table;
}
