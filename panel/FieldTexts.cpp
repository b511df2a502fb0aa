/*
 * Maps each bitfield's raw value to the wording the panel shows. The value is the index into a
 * field's text list, and kFieldTexts ties field names to lists, which several fields may share.
 * FieldValueTexts hands out a whole list, while FieldValueText words one value and joins the lists
 * of a field that has more than one.
 */
#include "FieldTexts.h"

namespace
{
using Texts = const char* const[];

// RVol and TVol: 30 - 3v dB for v = 0 to 14, "mute" at 15.
constexpr Texts kVolume = {"+30 dB", "+27 dB", "+24 dB", "+21 dB", "+18 dB", "+15 dB", "+12 dB", "+9 dB",
                           "+6 dB",  "+3 dB",  "0 dB",   "-3 dB",  "-6 dB",  "-9 dB",  "-12 dB", "mute"};
constexpr Texts kThresholds = {"6 dB", "9 dB", "12 dB", "error"};
// The order is that of the raw values, not of size: 0 is 24 dB, 1 is 18 dB and 2 is 30 dB. Sorting
// such a list would mislabel the register.
constexpr Texts kErle = {"24 dB", "18 dB", "30 dB", "error"};
constexpr Texts kNoise = {"zero", "-42 dB", "-54 dB", "error"};
constexpr Texts kRamp = {"slow", "normal"};
// The order of the bit's meaning differs from field to field.
constexpr Texts kOffIsDisabled = {"disabled", "enabled"};
// An enable box reads the same way: checked, "enabled", while its disable
// flag is 0.
constexpr Texts kOffIsEnabled = {"enabled", "disabled"};
constexpr Texts kFlagBox = {"off", "on"};
// There is no entry for 3, so FieldValueText gives that value back as a bare number.
constexpr Texts kCoefficients = {"Normal", "Clear", "Freeze"};
constexpr Texts kGains = {"0 dB", "6 dB", "9.5 dB", "12 dB"};
constexpr Texts kGB = {"0.00 dB/ms", "0.75 dB/ms", "0.38 dB/ms", "0.19 dB/ms"};
constexpr Texts kTSMde = {"squelch", "normal"};
constexpr Texts kNecTaps = {"8 ms", "16 ms", "24 ms", "32 ms"};
constexpr Texts kAecTaps = {"55.5 ms", "47.5 ms", "39.5 ms", "31.5 ms"};
constexpr Texts kNseRmp = {"3 dB/s", "6 dB/s", "12 dB/s", "error"};
constexpr Texts kHDly = {"200 ms", "100 ms", "150 ms", "error"};
constexpr Texts kTSAtt = {"18 dB", "12 dB", "24 dB", "error"};
constexpr Texts kPCSen = {"high", "low"};
constexpr Texts kTDbtS = {"0 dB", "3 dB", "6 dB", "9 dB", "12 dB", "15 dB", "18 dB", "21 dB"};
constexpr Texts kRDbtS = {"0 dB", "3 dB", "6 dB", "9 dB"};
constexpr Texts kTSThd = {"15 dB", "12 dB", "9 dB", "18 dB"};
constexpr Texts kTSBias = {"18 dB", "15 dB", "21 dB", "error"};
// "none" at 0 matches LayoutDiagram, which grays a sidetone's arrow at that value.
constexpr Texts kSidetones = {"none", "-24 dB", "-18 dB", "-12 dB"};

struct SFieldTexts
{
    const char* pszField;
    // A view of one of the arrays above; they last as long as the program, so a returned span
    // stays valid.
    std::span<const char* const> texts;
    const char* pszShare = ""; // which of a field's several lists
};

// In the order of the register table.
constexpr SFieldTexts kFieldTexts[] = {
    // Register 0
    {"Mic", kOffIsDisabled},
    {"HDD", kOffIsEnabled},
    {"GB", kGB},
    {"RVol", kVolume},
    {"TSD", kOffIsEnabled},
    {"ACC", kCoefficients},
    {"TSMde", kTSMde},
    // Register 1
    {"THDet", kThresholds},
    // One tap allocation shared by both cancellers: the NEC share grows as
    // the AEC share shrinks.
    {"Taps", kNecTaps, "NEC"},
    {"Taps", kAecTaps, "AEC"},
    {"TVol", kVolume},
    {"RSD", kOffIsEnabled},
    {"NCC", kCoefficients},
    {"AuNECD", kOffIsEnabled},
    // Register 2
    {"RHDet", kThresholds},
    {"RSThd", kThresholds},
    {"NseRmp", kNseRmp},
    {"HDly", kHDly},
    {"HHold", kOffIsDisabled},
    {"TDSRmp", kRamp},
    {"RDSRmp", kRamp},
    {"IdlTx", kOffIsDisabled},
    // Register 3
    {"TSAtt", kTSAtt},
    {"PCSen", kPCSen},
    {"TDbtS", kTDbtS},
    {"RDbtS", kRDbtS},
    {"TSThd", kTSThd},
    {"TSBias", kTSBias},
    // Register 4
    {"AErle", kErle},
    {"AFNse", kNoise},
    {"NErle", kErle},
    {"NFNse", kNoise},
    {"RGain", kGains},
    {"TGain", kGains},
    // Register 5
    {"HwlD", kFlagBox},
    {"TD", kFlagBox},
    {"APCD", kFlagBox},
    {"NPCD", kFlagBox},
    {"APFD", kFlagBox},
    {"NPFD", kFlagBox},
    {"AECD", kOffIsEnabled},
    {"NECD", kOffIsEnabled},
    {"ASdt", kSidetones},
    {"NSdt", kSidetones},
};
}

std::span<const char* const> FieldValueTexts(std::string_view field, std::string_view share)
{
    for (const SFieldTexts& row : kFieldTexts)
    {
        // The comparison is by content, since one side is a string_view. An empty share takes the
        // first row of the field, so "Taps" alone gives the NEC list; a share that no row of the
        // field carries gives an empty span.
        if (row.pszField == field && (share.empty() || row.pszShare == share))
            return row.texts;
    }
    return {};
}

std::string FieldValueText(std::string_view field, int value)
{
    std::string text;
    for (const SFieldTexts& row : kFieldTexts)
    {
        // The loop runs on after a match to collect further lists: Taps at 1 becomes "NEC 16 ms,
        // AEC 47.5 ms".
        if (row.pszField != field)
            continue;
        // One list too short for the value drops any text gathered so far and leaves the number
        // alone.
        if (value < 0 || value >= static_cast<int>(row.texts.size()))
            return std::to_string(value);
        if (!text.empty())
            text += ", ";
        if (*row.pszShare)
            text += std::string(row.pszShare) + " ";
        text += row.texts[static_cast<std::size_t>(value)];
    }
    // Text is still empty only when no row matched, so an unknown field also reads as its number.
    return text.empty() ? std::to_string(value) : text;
}
