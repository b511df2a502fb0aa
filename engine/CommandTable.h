#pragma once

#include <cstddef>
#include <string_view>

// One row of the command table: the name typed as the first word, the
// description and the usage shown by "?" and by usage errors.
struct SCommandDef
{
    const char* pszName;
    const char* pszDescription;
    const char* pszUsage;
};

// The 42 rows in table order. The first kBuiltinCommandCount rows are
// built-in commands; every other row is a board command, sent to the board
// unchanged.
extern const SCommandDef kCommandDefs[];
extern const std::size_t kCommandDefCount;
inline constexpr std::size_t kBuiltinCommandCount = 10;

// "D" and "E" go to the board like board commands as the first word of a
// line, but have no row of their own.
bool IsUnlistedBoardWord(std::string_view word);

// Whether a line with this first word goes to the board as it stands.
bool IsBoardCommand(std::string_view word);
