// The manual pages cover every option the programs' --help lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{
// Runs the program through the shell and collects what it prints to standard output, block by
// block until fread returns 0. The exit status is dropped, and a pipe that can't be opened gives
// an empty string; the test then stops at its check that some options were found.
std::string HelpOf(const std::string& program)
{
    std::string text;
    std::FILE* pipe = ::popen((program + " --help").c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// The page's source with roff's escaped hyphens ("\-") made plain.
std::string PageText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
}

TEST(ManPageTest, EveryOptionInHelpIsInTheManualPage)
{
    struct SCase
    {
        const char* pszProgram;
        const char* pszPage;
    };
    const SCase cases[] = {{VXB_PROGRAM, "docs/man/vxb2710.1"}, {VXB_BOARD_PROGRAM, "docs/man/vxb2710-board.1"}};
    // A match ends at the first character outside lowercase letters, digits and hyphens, so
    // "--file=NAME" yields "--file". Options written with a single hyphen are not checked.
    const std::regex option(R"(--[a-z][a-z0-9-]*)");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszPage);
        const std::string help = HelpOf(c.pszProgram);
        const std::string page = PageText(std::string(VXB_SOURCE_DIR) + "/" + c.pszPage);
        // A page that can't be opened reads as empty text, so this stops the test before every
        // option is reported missing.
        ASSERT_FALSE(page.empty());
        std::set<std::string> options;
        for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
            options.insert(it->str());
        ASSERT_FALSE(options.empty()) << help;
        for (const std::string& name : options)
        {
            // As an option of its own, not inside a longer one.
            const std::regex inPage(name + "(?![a-z0-9-])");
            EXPECT_TRUE(std::regex_search(page, inPage)) << name << " is missing from " << c.pszPage;
        }
    }
}
}
