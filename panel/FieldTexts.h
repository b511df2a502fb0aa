#pragma once

// What the panel says a bitfield's raw value means, without Qt, so that the
// windowless modes and tool tips read the same words as the panel.
//
// One list per field (two for Taps), v = 0 first. The same list feeds the
// field's labels, its drop-down or hidden list, and its Regs value items
// (there with a mnemonic where the menu has one). For the controls that show
// a field without a label the texts are what a user reads there:
// - push radios (ACC, NCC): the pressed button's caption;
// - enable boxes (HDD, TSD, RSD, AECD, NECD, disable flags shown inverted):
//   "enabled" for 0, the box checked, and "disabled" for 1;
// - flag boxes (HwlD, TD, APCD, NPCD, APFD, NPFD, shown as the bit): "off"
//   for 0 and "on" for 1, the box checked.
// Taps has one list per canceller ("NEC" and "AEC"): one tap allocation
// shared by both, so each value names both shares.

#include <span>
#include <string>
#include <string_view>

// The value texts of a field, v = 0 first; share picks one of Taps' two
// lists ("NEC", "AEC"), and empty the field's first. Empty for a field or
// share without texts. Raw values past the end have no text of their own.
std::span<const char* const> FieldValueTexts(std::string_view field, std::string_view share = {});

// The panel's text for raw value `value` of the named field, as the panel
// shows it: ("RVol", 5) -> "+15 dB", ("Taps", 1) -> "NEC 16 ms, AEC 47.5 ms".
// Never empty: a value with no text gives its decimal number.
std::string FieldValueText(std::string_view field, int value);
