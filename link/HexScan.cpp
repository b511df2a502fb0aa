/*
 * Reads hexadecimal words out of board lines in one pass, without copying the text.
 * ScanEchoedWrite checks the line's form and leaves the number to ScanHex, which stops at the
 * first other character and ignores the rest. The output is set only on success.
 */
#include "HexScan.h"

#include <cstdint>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

bool ScanHex(std::string_view text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; "0xg" reads as 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint32_t result = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits)
    {
        int d = HexDigit(text[i]);
        if (d < 0)
            break;
        // A ninth digit pushes the first one out: "123456789" gives 0x23456789.
        result = (result << 4) | static_cast<std::uint32_t>(d);
    }
    if (digits == 0)
        return false;
    if (negative)
        result = 0u - result;
    value = static_cast<int>(result);
    return true;
}

// Only the two letters are cut off, as ScanHex skips the blank itself: "wr 1A" gives 0x1A.
bool ScanEchoedWrite(std::string_view line, int& word)
{
    // The cheap test first: most board lines do not start with "wr".
    return line.starts_with("wr") && line.find("wr ") != std::string_view::npos && ScanHex(line.substr(2), word);
}
