/*
 * Checks how a token list cuts a command line into words and reads them as numbers. Constructing a
 * list already splits its text at spaces, and a later Split call cuts the same text again at
 * another character. The cases are tables of literals, each run through a fresh list.
 */
#include "engine/TokenList.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Words(const CTokenList& tokens)
{
    std::vector<std::string> words;
    for (int i = 0; i < tokens.GetCount(); ++i)
        words.push_back(tokens.GetWord(i));
    return words;
}

struct SSplitCase
{
    std::string text;
    std::vector<std::string> words;
};

TEST(TokenList, SplitsAtEverySingleSpace)
{
    const SSplitCase cases[] = {
        {"set RVol 5", {"set", "RVol", "5"}},
        {"set  RVol 5", {"set", "", "RVol", "5"}},
        {"", {""}},
        {"ver ", {"ver", ""}},
        {" ver", {"", "ver"}},
        {"a\tb", {"a\tb"}},
        {"a,b;c", {"a,b;c"}},
        {"   ", {"", "", "", ""}},
    };
    for (const SSplitCase& c : cases)
    {
        CTokenList tokens(c.text);
        EXPECT_EQ(c.words, Words(tokens)) << '"' << c.text << '"';
        std::string joined;
        // Joining restores the text only if n spaces give n + 1 words: three spaces give four
        // empty words, and an empty text gives one.
        for (std::size_t i = 0; i < c.words.size(); ++i)
            joined += (i ? " " : "") + c.words[i];
        EXPECT_EQ(c.text, joined) << "joining the words gives back the text";
    }
}

TEST(TokenList, SplitTakesAnotherDelimiter)
{
    CTokenList tokens("a,b c,,d");
    EXPECT_EQ(4, tokens.Split(','));
    EXPECT_EQ((std::vector<std::string>{"a", "b c", "", "d"}), Words(tokens));
    // Two words come back because Split starts from the whole text, commas included, and not from
    // the four words above: "a,b" and "c,,d".
    EXPECT_EQ(2, tokens.Split(' '));
}

TEST(TokenList, WordsOutsideTheRangeAreEmpty)
{
    CTokenList tokens("open 3");
    EXPECT_EQ("", tokens.GetWord(-1));
    EXPECT_EQ("", tokens.GetWord(2));
    EXPECT_EQ("", tokens.GetWord(INT_MAX));
    // Starts nonzero so that the check below proves a failed read stores 0.
    int value = 99;
    EXPECT_FALSE(tokens.GetWordAsInt(2, value));
    EXPECT_EQ(0, value);
}

struct SNumberCase
{
    std::string word;
    bool found;
    int value;
};

TEST(TokenList, ReadsWordsLikeAPercentDConversion)
{
    const SNumberCase cases[] = {
        {"350", true, 350},
        {"+7", true, 7},
        {"-12", true, -12},
        {"12abc", true, 12},
        {"0x1f", true, 0},
        {"\t 42", true, 42},
        {"007", true, 7},
        {"-0", true, 0},
        {"-q", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"- 5", false, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", true, INT_MAX},
        {"99999999999999999999999", true, INT_MAX},
        {"-99999999999999999999999", true, INT_MIN},
    };
    for (const SNumberCase& c : cases)
    {
        // Cut at the comma because "\t 42" and "- 5" hold spaces, which would break them into
        // several words.
        CTokenList tokens("cmd," + c.word);
        tokens.Split(',');
        int value = 123;
        EXPECT_EQ(c.found, tokens.GetWordAsInt(1, value)) << '"' << c.word << '"';
        EXPECT_EQ(c.value, value) << '"' << c.word << '"';
        // This overload has no found flag, so "abc" and "0x1f" both give 0.
        EXPECT_EQ(c.value, tokens.GetWordAsInt(1)) << '"' << c.word << '"';
    }
}

} // namespace
