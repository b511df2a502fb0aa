#pragma once

#include <string_view>

// Reads a number the way the C "%x" input conversion does: optional white
// space, an optional sign, an optional "0x" or "0X", then hexadecimal digits.
// Values beyond 32 bits wrap modulo 2^32 and a minus sign negates modulo 2^32,
// so every input has a defined result. Returns false when no digit follows.
bool ScanHex(std::string_view text, int& value);

// The word a board line stores as the echo of a register write: a line with
// "wr " anywhere in it, read as "wr %x" (so "wrb wr 5" reads as b).
bool ScanEchoedWrite(std::string_view line, int& word);
