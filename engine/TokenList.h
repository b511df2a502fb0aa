#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits one command line into words at a single delimiter character. There
// is no quoting: two adjacent delimiters give an empty word between them.
class CTokenList
{
public:
    explicit CTokenList(const std::string& text);
    virtual ~CTokenList();

    int Split(char delimiter);
    int GetCount() const;
    // An empty string for an index outside 0..count-1.
    std::string GetWord(int i) const;
    // Word i read like a "%d" conversion: leading white space, optional sign,
    // decimal digits, the rest ignored. 0 when no number is there.
    int GetWordAsInt(int i) const;
    // The same, telling whether a number was found. Numbers beyond the int
    // range saturate at INT_MIN or INT_MAX.
    bool GetWordAsInt(int i, int& value) const;

private:
    std::string m_strSource;
    char m_chDelimiter;
    std::vector<std::string> m_astrWords;
};

// The line without the white space (space, tab, carriage return, line feed,
// vertical tab, form feed) that command lines lose at both ends before they
// are split.
std::string_view TrimCommandLine(std::string_view line);
