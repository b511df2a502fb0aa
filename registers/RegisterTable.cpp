/*
 * Holds the constant tables that describe the registers and their bitfields, and a search that
 * turns a register key into its number. A bitfield row names its register by the key text that a
 * register row carries, so a key changed in one table has to change in the other. The low four
 * bits of a default word are twice the register number (0x000a for register 5), and no bitfield
 * row covers bits 3 to 0. The header must be included here: its extern declarations give these
 * constants external linkage, which a const at namespace scope lacks by default.
 */
#include "RegisterTable.h"

#include <cstring>

// clang-format off
const SRegisterDef kRegisterDefs[] = {
    {"00", 0, 0xa400, "Register 0"},
    {"01", 1, 0x2a02, "Register 1"},
    {"02", 2, 0x0004, "Register 2"},
    {"03", 3, 0x0006, "Register 3"},
    {"04", 4, 0x0008, "Register 4"},
    {"05", 5, 0x000a, "Register 5"},
};
// The count follows the initialiser, so a new row needs no second edit. It is taken here because
// the header declares the array without a bound, and sizeof cannot be applied to that.
const std::size_t kRegisterDefCount = sizeof kRegisterDefs / sizeof kRegisterDefs[0];

// Several 2-bit fields stop at 2: the chip reserves their value 3.
const SBitfieldDef kBitfieldDefs[] = {
    // name      width shift max min  reg   description
    {"Mic",      1, 15, 1,  0, "00", "Microphone preamplifier enable"},
    {"HDD",      1, 14, 1,  0, "00", "Half-Duplex Disable"},
    {"GB",       2, 12, 3,  0, "00", "Graded Beta"},
    {"RVol",     4, 8,  15, 0, "00", "Rx Volume control"},
    {"TSD",      1, 7,  1,  0, "00", "Tx Suppression Disable"},
    {"ACC",      2, 5,  2,  0, "00", "AEC Coefficient Control"},
    {"TSMde",    1, 4,  1,  0, "00", "Tx Suppression Mode"},

    {"THDet",    2, 14, 2,  0, "01", "Tx Half-duplex Detection threshold"},
    {"Taps",     2, 12, 3,  0, "01", "AEC/NEC Tap allocation"},
    {"TVol",     4, 8,  15, 0, "01", "Tx Volume control"},
    {"RSD",      1, 7,  1,  0, "01", "Rx Suppression Disable"},
    {"NCC",      2, 5,  2,  0, "01", "NEC Coefficient Control"},
    {"AuNECD",   1, 4,  1,  0, "01", "Auto re-engage NEC Disable"},

    {"RHDet",    2, 14, 2,  0, "02", "Rx Half-duplex Detection threshold"},
    {"RSThd",    2, 12, 2,  0, "02", "Rx Suppression Threshold"},
    {"NseRmp",   2, 10, 2,  0, "02", "Noise estimator Ramp rate"},
    {"HDly",     2, 8,  2,  0, "02", "half-duplex Holdover Delay"},
    {"HHold",    1, 7,  1,  0, "02", "Hold in half-duplex on Howl"},
    {"TDSRmp",   1, 6,  1,  0, "02", "Tx Double-talk Suppression Ramp rate"},
    {"RDSRmp",   1, 5,  1,  0, "02", "Rx Double-talk Suppression Ramp rate"},
    {"IdlTx",    1, 4,  1,  0, "02", "half-duplex Idle return-to-Transmit"},

    {"TSAtt",    2, 14, 2,  0, "03", "Tx Suppression Attenuation"},
    {"PCSen",    1, 13, 1,  0, "03", "Path Change Sensitivity"},
    {"TDbtS",    3, 10, 7,  0, "03", "Tx Double-talk Suppression attenuation"},
    {"RDbtS",    2, 8,  3,  0, "03", "Rx Double-talk Suppression attenuation"},
    {"TSThd",    2, 6,  3,  0, "03", "Tx Suppression Threshold"},
    {"TSBias",   2, 4,  2,  0, "03", "Tx Suppression Bias"},

    {"AErle",    2, 14, 2,  0, "04", "AEC Erle threshold"},
    {"AFNse",    2, 12, 2,  0, "04", "AEC Full-duplex Noise threshold"},
    {"NErle",    2, 10, 2,  0, "04", "NEC Erle threshold"},
    {"NFNse",    2, 8,  2,  0, "04", "NEC Full-duplex Noise threshold"},
    {"RGain",    2, 6,  3,  0, "04", "Rx analog Gain"},
    {"TGain",    2, 4,  3,  0, "04", "Tx analog Gain"},

    {"HwlD",     1, 15, 1,  0, "05", "Howl detector Disable"},
    {"TD",       1, 14, 1,  0, "05", "Tone detector Disable"},
    {"APCD",     1, 13, 1,  0, "05", "Acoustic Path Change detector Disable"},
    {"NPCD",     1, 12, 1,  0, "05", "Network Path Change detector Disable"},
    {"APFD",     1, 11, 1,  0, "05", "Acoustic Pre-emphasis Filter Disable"},
    {"NPFD",     1, 10, 1,  0, "05", "Network Pre-emphasis Filter Disable"},
    {"AECD",     1, 9,  1,  0, "05", "Acoustic Echo Canceller Disable"},
    {"NECD",     1, 8,  1,  0, "05", "Network Echo Canceller Disable"},
    {"ASdt",     2, 6,  3,  0, "05", "Acoustic Sidetone level"},
    {"NSdt",     2, 4,  3,  0, "05", "Network Sidetone level"},
};
// clang-format on
const std::size_t kBitfieldDefCount = sizeof kBitfieldDefs / sizeof kBitfieldDefs[0];

// Compares whole keys from the first row on: "03" passes three rows and returns 3 from the fourth,
// while "3" matches none. The pointer must not be null, as strcmp reads through it.
int RegisterNumberOfKey(const char* pszKey)
{
    for (std::size_t i = 0; i < kRegisterDefCount; ++i)
    {
        if (std::strcmp(kRegisterDefs[i].pszKey, pszKey) == 0)
            return kRegisterDefs[i].nNumber;
    }
    // Register numbers start at 0, so a negative result cannot be taken for one.
    return -1;
}
