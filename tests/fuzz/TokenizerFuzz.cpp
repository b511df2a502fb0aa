// Splits arbitrary text and checks what every caller relies on: the word
// count is the number of delimiters plus one, joining the words gives the
// text back, indexes outside the words give empty strings, and reading a
// word as a number agrees with a plain reference reading.

#include "engine/TokenList.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "tokenizer invariant broken: %s\n", what);
    std::abort();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "%d" as the callers expect it, saturating outside the int range.
bool ReferenceInt(const std::string& word, int& value)
{
    std::size_t p = 0;
    while (p < word.size() && IsSpace(word[p]))
        ++p;
    bool negative = false;
    if (p < word.size() && (word[p] == '+' || word[p] == '-'))
        negative = word[p++] == '-';
    if (p >= word.size() || word[p] < '0' || word[p] > '9')
        return false;
    long long magnitude = 0;
    for (; p < word.size() && word[p] >= '0' && word[p] <= '9'; ++p)
        magnitude = std::min(magnitude * 10 + (word[p] - '0'), 1LL << 40);
    const long long signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int>(std::clamp<long long>(signedValue, INT_MIN, INT_MAX));
    return true;
}

void Check(const CTokenList& list, const std::string& text, char delimiter)
{
    const int count = list.GetCount();
    if (count != static_cast<int>(std::count(text.begin(), text.end(), delimiter)) + 1)
        Fail("word count");

    std::string joined;
    for (int i = 0; i < count; ++i)
    {
        const std::string word = list.GetWord(i);
        if (word.find(delimiter) != std::string::npos)
            Fail("word holds the delimiter");
        if (i > 0)
            joined += delimiter;
        joined += word;

        int expected = 0;
        const bool expectedFound = ReferenceInt(word, expected);
        int value = -1;
        const bool found = list.GetWordAsInt(i, value);
        if (found != expectedFound || (found && value != expected) || (!found && value != 0))
            Fail("number reading");
        if (list.GetWordAsInt(i) != value)
            Fail("the two number readings differ");
    }
    if (joined != text)
        Fail("joined words differ from the text");

    for (int outside : {-1, count, count + 1, INT_MIN, INT_MAX})
    {
        int value = -1;
        if (!list.GetWord(outside).empty() || list.GetWordAsInt(outside, value) || value != 0)
            Fail("index outside the words");
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the second delimiter, the rest is the text.
    const char delimiter = static_cast<char>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    CTokenList list(text);
    Check(list, text, ' ');
    if (list.Split(delimiter) != list.GetCount())
        Fail("Split's result");
    Check(list, text, delimiter);
    return 0;
}
