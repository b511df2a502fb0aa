#include "DisplayTable.h"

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

const std::vector<const char*> kThresholds = {"6 dB", "9 dB", "12 dB", "error"};
const std::vector<const char*> kErle = {"24 dB", "18 dB", "30 dB", "error"};
const std::vector<const char*> kNoise = {"zero", "-42 dB", "-54 dB", "error"};
const std::vector<const char*> kRamp = {"slow", "normal"};

std::vector<int> TVolMenuItems()
{
    std::vector<int> items = Items(32905, 32915);
    for (int id : {32917, 32919, 32922, 32923, 32924})
        items.push_back(id);
    return items;
}
}

const std::vector<const char*>& VolumeTexts()
{
    static const std::vector<const char*> texts = {
        "+30 dB", "+27 dB", "+24 dB", "+21 dB", "+18 dB", "+15 dB", "+12 dB", "+9 dB",
        "+6 dB",  "+3 dB",  "0 dB",   "-3 dB",  "-6 dB",  "-9 dB",  "-12 dB", "mute"};
    return texts;
}

const std::vector<SDisplayRow>& DisplayTable()
{
    static const std::vector<SDisplayRow> table = {
        // Register 0
        {.pszField = "Mic",
         .labels = {{1111, "Mic: ", {"disabled", "enabled"}}},
         .nMenuToggle = 32867},
        {.pszField = "HDD",
         .nEnableBox = 1084,
         .enables = {1100, 1101, 1102, 1103, 1104},
         .nMenuToggle = 32848},
        {.pszField = "GB",
         .labels = {{1109, "GB: ", {"0.00 dB/ms", "0.75 dB/ms", "0.38 dB/ms", "0.19 dB/ms"}}},
         .menuRadios = {Items(32841, 32844)}},
        {.pszField = "RVol",
         .labels = {{1113, "RVol: ", VolumeTexts()}},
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
         .labels = {{1099, "TSMde: ", {"squelch", "normal"}}},
         .menuRadios = {Items(32809, 32810)}},
        // Register 1
        {.pszField = "THDet",
         .labels = {{1104, "THDet: ", kThresholds}},
         .menuRadios = {Items(32858, 32860)}},
        // One tap allocation shared by both cancellers: the NEC share grows
        // as the AEC share shrinks.
        {.pszField = "Taps",
         .labels = {{1092, "Taps (NEC): ", {"8 ms", "16 ms", "24 ms", "32 ms"}},
                    {1108, "Taps (AEC): ", {"55.5 ms", "47.5 ms", "39.5 ms", "31.5 ms"}}},
         .menuRadios = {Items(32821, 32824), Items(32837, 32840)}},
        {.pszField = "TVol",
         .labels = {{1112, "TVol: ", VolumeTexts()}},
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
         .labels = {{1093, "AuNECD: ", {"enabled", "disabled"}}},
         .nMenuToggle = 32825},
        // Register 2
        {.pszField = "RHDet",
         .labels = {{1103, "RHDet: ", kThresholds}},
         .menuRadios = {Items(32855, 32857)}},
        {.pszField = "RSThd",
         .labels = {{1087, "RSThd: ", kThresholds}},
         .menuRadios = {{32777, 32779, 32780}}},
        {.pszField = "NseRmp",
         .labels = {{1105, "NseRmp: ", {"3 dB/s", "6 dB/s", "12 dB/s", "error"}}},
         .menuRadios = {Items(32925, 32927)}},
        {.pszField = "HDly",
         .labels = {{1100, "HDly: ", {"200 ms", "100 ms", "150 ms", "error"}}},
         .menuRadios = {Items(32849, 32851)}},
        {.pszField = "HHold",
         .labels = {{1101, "HHold: ", {"disabled", "enabled"}}},
         .nMenuToggle = 32853},
        {.pszField = "TDSRmp",
         .labels = {{1096, "TDSRmp: ", kRamp}},
         .menuRadios = {Items(32801, 32802)}},
        {.pszField = "RDSRmp",
         .labels = {{1089, "RDSRmp: ", kRamp}},
         .menuRadios = {Items(32786, 32787)}},
        {.pszField = "IdlTx",
         .labels = {{1102, "IdlTx: ", {"disabled", "enabled"}}},
         .nMenuToggle = 32854},
        // Register 3
        {.pszField = "TSAtt",
         .labels = {{1097, "TSAtt: ", {"18 dB", "12 dB", "24 dB", "error"}}},
         .menuRadios = {Items(32803, 32805)}},
        {.pszField = "PCSen",
         .labels = {{1110, "PCSen: ", {"high", "low"}}},
         .menuRadios = {Items(32846, 32847)}},
        {.pszField = "TDbtS",
         .labels = {{1095, "TDbtS: ",
                     {"0 dB", "3 dB", "6 dB", "9 dB", "12 dB", "15 dB", "18 dB", "21 dB"}}},
         .menuRadios = {Items(32793, 32800)}},
        {.pszField = "RDbtS",
         .labels = {{1088, "RDbtS: ", {"0 dB", "3 dB", "6 dB", "9 dB"}}},
         .menuRadios = {Items(32782, 32785)}},
        {.pszField = "TSThd",
         .labels = {{1094, "TSThd: ", {"15 dB", "12 dB", "9 dB", "18 dB"}}},
         .menuRadios = {Items(32789, 32792)}},
        {.pszField = "TSBias",
         .labels = {{1098, "TSBias: ", {"18 dB", "15 dB", "21 dB", "error"}}},
         .menuRadios = {Items(32806, 32808)}},
        // Register 4
        {.pszField = "AErle",
         .labels = {{1106, "AErle: ", kErle}},
         .menuRadios = {Items(32830, 32832)}},
        {.pszField = "AFNse",
         .labels = {{1107, "AFNse: ", kNoise}},
         .menuRadios = {Items(32833, 32835)}},
        {.pszField = "NErle",
         .labels = {{1090, "NErle: ", kErle}},
         .menuRadios = {Items(32815, 32817)}},
        {.pszField = "NFNse",
         .labels = {{1091, "NFNse: ", kNoise}},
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
