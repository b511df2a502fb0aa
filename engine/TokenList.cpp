/*
 * Cuts a command line into words and reads single words as numbers. The object keeps its own copy
 * of the text, already split at spaces by the constructor; a further Split starts again from that
 * copy and replaces the words.
 */
#include "TokenList.h"

#include <climits>

CTokenList::CTokenList(const std::string& text) : m_strSource(text), m_chDelimiter(' ')
{
    Split(' ');
}

CTokenList::~CTokenList() = default;

int CTokenList::Split(char delimiter)
{
    m_chDelimiter = delimiter;
    m_astrWords.clear();
    std::string::size_type start = 0;
    for (;;)
    {
        std::string::size_type pos = m_strSource.find(delimiter, start);
        if (pos == std::string::npos)
        {
            // The rest after the last delimiter is a word even when empty, so n delimiters give n
            // + 1 words and an empty text gives one empty word.
            m_astrWords.push_back(m_strSource.substr(start));
            break;
        }
        m_astrWords.push_back(m_strSource.substr(start, pos - start));
        start = pos + 1;
    }
    return GetCount();
}

int CTokenList::GetCount() const
{
    return static_cast<int>(m_astrWords.size());
}

std::string CTokenList::GetWord(int i) const
{
    if (i < 0 || i >= GetCount())
        return std::string();
    return m_astrWords[static_cast<std::size_t>(i)];
}

int CTokenList::GetWordAsInt(int i) const
{
    int value = 0;
    // The result is dropped, so a caller cannot tell the word "0" from a missing number here.
    GetWordAsInt(i, value);
    return value;
}

bool CTokenList::GetWordAsInt(int i, int& value) const
{
    value = 0;
    if (i < 0 || i >= GetCount())
        return false;
    const std::string& word = m_astrWords[static_cast<std::size_t>(i)];
    std::size_t p = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (p < word.size() && isSpace(word[p]))
        ++p;
    bool negative = false;
    if (p < word.size() && (word[p] == '+' || word[p] == '-'))
    {
        negative = word[p] == '-';
        ++p;
    }
    if (p >= word.size() || word[p] < '0' || word[p] > '9')
        return false;
    long long magnitude = 0;
    // Widened before the sign is turned, since -INT_MIN does not fit an int. "-2147483648" is kept
    // exactly, while "2147483648" becomes 2147483647.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; p < word.size() && word[p] >= '0' && word[p] <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (word[p] - '0');
        // Cut back after every digit, so the next multiplication by 10 cannot overflow however
        // long the number is.
        if (magnitude > limit)
            magnitude = limit;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

std::string_view TrimCommandLine(std::string_view line)
{
    constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
    const std::string_view::size_type first = line.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    // For " set a " the first kept index is 1 and the last 5, which gives length 5. The result
    // points into the caller's text and is valid only as long as that is.
    return line.substr(first, line.find_last_not_of(kWhiteSpace) + 1 - first);
}
