/*
 * Turns the board program's arguments into an SBoardOptions and a verdict: run, show help, show
 * the version, or report an error. One pass looks for --version alone, a second reads the options
 * one by one, and the checks that involve two options wait until all have been read. Nothing is
 * printed here: the caller gets the error text through strError and the help text from
 * BoardHelpText. Options are stored as they are read, so after an error or a help request the
 * structure may be partly filled.
 */
#include "board/BoardOptions.h"

#include <charconv>
#include <cmath>

namespace
{
// Accepts decimal digits only, over the whole string: from_chars skips no white space and takes no
// plus sign, and a minus sign does not match an unsigned type. nValue changes only on success,
// which lets callers pass an option field directly.
bool ParseUnsigned(const std::string& str, std::uint64_t nMax, std::uint64_t& nValue)
{
    std::uint64_t n = 0;
    const char* end = str.data() + str.size();
    const auto result = std::from_chars(str.data(), end, n);
    // "12x" stops at the x, so ptr is not at the end; a number beyond 64 bits sets ec. Both are
    // refused just like one above nMax.
    if (str.empty() || result.ec != std::errc() || result.ptr != end || n > nMax)
        return false;
    nValue = n;
    return true;
}

// Reads plain and exponent notation alike, so 0.25 and 2.5e-1 give the same value, with a point as
// the decimal sign in every locale.
bool ParseFraction(const std::string& str, double& dValue)
{
    double d = 0;
    const char* end = str.data() + str.size();
    const auto result = std::from_chars(str.data(), end, d);
    // The range is written as a negated "inside" test because from_chars also reads "nan". Every
    // comparison with NaN is false, so this form refuses it, while d < 0 || d > 1 would let it
    // through.
    if (str.empty() || result.ec != std::errc() || result.ptr != end || !(d >= 0.0 && d <= 1.0))
        return false;
    dValue = d;
    return true;
}
} // namespace

// args comes without the program's name, since its first element is already read as an option.
// Fields whose option is absent keep what the caller put there, and a repeated option overwrites
// the earlier value. strError is written only when the result is Error.
EParseResult ParseBoardOptions(const std::vector<std::string>& args, SBoardOptions& options, std::string& strError)
{
    // Checked first: a bug report's "--version" must not start a board.
    for (const std::string& arg : args)
    {
        // rfind with position 0 is a "starts with" test. "--version=1" is caught here, while
        // "--versions" passes and ends as an unknown option below.
        if (arg != "--version" && arg.rfind("--version=", 0) != 0)
            continue;
        if (args.size() == 1 && arg == "--version")
            return EParseResult::Version;
        strError = "option --version takes no value and no other options";
        return EParseResult::Error;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = name.find('=');
        // Splits at the first equals sign only, so "--link=a=b" gives the name --link and the
        // value a=b. Arguments with a single dash are never split.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos)
        {
            // The value has to be copied out before resize cuts it off the name.
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        // Gets the value from either spelling. With "--baud 9600" it moves i on, so that the loop
        // does not read 9600 as an option; with "--baud=" it keeps the empty value and leaves the
        // next argument alone. A following argument is taken even if it starts with dashes.
        const auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
            {
                strError = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
            hasValue = true;
            return true;
        };
        // For options that are a bare switch. bValue is what the switch stores, as --no-echo has
        // to store false where the others store true; "--drop-cr=0" is an error and not a way to
        // turn it off.
        const auto flag = [&](bool& bFlag, bool bValue) {
            if (hasValue)
            {
                strError = "option " + name + " takes no value";
                return false;
            }
            bFlag = bValue;
            return true;
        };
        // Returns the verdict along with setting the text, so a branch can leave with one
        // statement. Call it after takeValue, since it quotes the value.
        const auto badValue = [&](const char* pszWhat) {
            strError = "option " + name + ": '" + value + "' is not " + pszWhat;
            return EParseResult::Error;
        };

        // Holds numbers that still need a lower limit checked or a narrower type, so that a
        // refused one never reaches options.
        std::uint64_t n = 0;
        // Help wins over everything after it, but a mistake earlier in the list has already
        // returned.
        if (name == "--help" || name == "-h")
        {
            return EParseResult::Help;
        }
        else if (name == "--link")
        {
            if (!takeValue())
                return EParseResult::Error;
            if (value.empty())
                return badValue("a path");
            options.strLink = value;
        }
        else if (name == "--record")
        {
            if (!takeValue())
                return EParseResult::Error;
            if (value.empty())
                return badValue("a path");
            options.strRecord = value;
        }
        else if (name == "--baud")
        {
            if (!takeValue())
                return EParseResult::Error;
            // The pace is N/10 bytes per second, so 9600 gives 960 and the lowest speed, 10, gives
            // one. The upper limit fits in 32 bits, which the cast below relies on.
            if (!ParseUnsigned(value, 100000000, n) || n < 10)
                return badValue("a line speed of 10 to 100000000 bits per second");
            options.nBaud = static_cast<std::uint32_t>(n);
        }
        else if (name == "--flood")
        {
            if (!takeValue())
                return EParseResult::Error;
            // Written straight into the field, as there is no further limit to check. A count of 0
            // is accepted and then counts as no flood in the checks after the loop.
            if (!ParseUnsigned(value, UINT64_MAX, options.nFloodBytes))
                return badValue("a number of bytes");
        }
        else if (name == "--noise")
        {
            if (!takeValue())
                return EParseResult::Error;
            if (!ParseFraction(value, options.dNoise))
                return badValue("a fraction from 0 to 1");
        }
        else if (name == "--hangup-after")
        {
            if (!takeValue())
                return EParseResult::Error;
            // ParseUnsigned has no lower limit, so zero is refused separately.
            if (!ParseUnsigned(value, UINT64_MAX, n) || n == 0)
                return badValue("a number of lines of at least 1");
            options.nHangupAfter = n;
        }
        else if (name == "--split-answers")
        {
            if (!takeValue())
                return EParseResult::Error;
            if (!ParseUnsigned(value, 60000, n) || n == 0)
                return badValue("a time of 1 to 60000 milliseconds");
            options.nSplitMs = n;
        }
        else if (name == "--seed")
        {
            if (!takeValue())
                return EParseResult::Error;
            // The full 64-bit range is allowed, zero included.
            if (!ParseUnsigned(value, UINT64_MAX, options.nSeed))
                return badValue("a number");
        }
        else if (name == "--flood-random")
        {
            if (!flag(options.bFloodRandom, true))
                return EParseResult::Error;
        }
        else if (name == "--flood-session")
        {
            if (!flag(options.bFloodSession, true))
                return EParseResult::Error;
        }
        else if (name == "--write-lines")
        {
            if (!flag(options.bWriteLines, true))
                return EParseResult::Error;
        }
        else if (name == "--drop-cr")
        {
            if (!flag(options.bDropCr, true))
                return EParseResult::Error;
        }
        else if (name == "--report-opens")
        {
            if (!flag(options.bReportOpens, true))
                return EParseResult::Error;
        }
        else if (name == "--no-echo")
        {
            if (!flag(options.bEcho, false))
                return EParseResult::Error;
        }
        else
        {
            // Quotes the argument as typed, with any "=value" part that was cut from name. No
            // value has been taken on this path, so i still points at the option itself.
            strError = "unknown option '" + args[i] + "'";
            return EParseResult::Error;
        }
    }
    // Left until after the loop so that order does not matter: "--flood-random --flood 100" is as
    // good as the other way round.
    if (options.bFloodRandom && options.nFloodBytes == 0)
    {
        strError = "option --flood-random needs --flood N";
        return EParseResult::Error;
    }
    if (options.bFloodSession && options.nFloodBytes == 0)
    {
        strError = "option --flood-session needs --flood N";
        return EParseResult::Error;
    }
    // With both switches but no --flood, the missing count is reported first.
    if (options.bFloodSession && options.bFloodRandom)
    {
        strError = "options --flood-random and --flood-session exclude each other";
        return EParseResult::Error;
    }
    // --baud refuses anything below 10, so a zero here cannot have come from that option.
    if (options.bWriteLines && options.nBaud == 0)
    {
        strError = "option --write-lines needs --baud N (unpaced output already goes out as the reader takes it)";
        return EParseResult::Error;
    }
    // An empty argument list also ends here, and the board runs with the caller's presets.
    return EParseResult::Run;
}

// Returns the text for the caller to print, with strProgram in the usage line. Ranges, defaults
// and exit status are written out by hand, so a limit changed in the parser has to be changed here
// as well.
std::string BoardHelpText(const std::string& strProgram)
{
    return "Usage: " + strProgram +
           " [options]\n"
           "Plays the VXB2710 board's firmware on a pseudo-terminal. The first line on\n"
           "standard output is the device path of the terminal's slave side; open it\n"
           "as the board's serial port (any line settings).\n"
           "\n"
           "  --link PATH        also make PATH a symbolic link to that device (an old\n"
           "                     link there is replaced); removed again at exit\n"
           "  --record FILE      write every byte received from the PC to FILE, as it\n"
           "                     arrives (the file is created anew)\n"
           "  --no-echo          start with echo off (as after \"echo_off\")\n"
           "  --baud N           send at the pace of an N bit/s line (N/10 bytes per\n"
           "                     second); default: as fast as the reader takes it\n"
           "  --write-lines      with --baud: write each line in one write once its\n"
           "                     last byte is due, instead of a byte or two at a time\n"
           "                     as a UART sends (the same average rate); a line runs\n"
           "                     through its line feed, a prompt '>' at a line's start\n"
           "                     goes by itself, at most 256 bytes go in one write\n"
           "  --flood N          when a program first opens the port and purges its\n"
           "                     input (or 1 s after the open if it does not), send\n"
           "                     N bytes of board chatter: text lines with stray\n"
           "                     prompts, empty lines and runs of line ends, but no\n"
           "                     register reports; counted before --drop-cr takes\n"
           "                     carriage returns out;\n"
           "                     prints \"flood started\", once its last byte is\n"
           "                     written \"flood sent\", and once the program has read\n"
           "                     every byte of it \"flood read\" on standard output\n"
           "  --flood-random     make the flood random bytes instead (any value,\n"
           "                     zero bytes, CRs, LFs and '>' included)\n"
           "  --flood-session    make the flood a session's traffic instead: a register\n"
           "                     write echo and a one-word read-back every 8 lines\n"
           "                     among 20 to 60 character text lines and prompts\n"
           "  --noise P          corrupt a fraction P (0 to 1) of the bytes sent\n"
           "  --drop-cr          send no carriage returns (lines end in a line feed)\n"
           "  --hangup-after N   after answering N command lines (empty lines do not\n"
           "                     count), wait until the answers are read (at most\n"
           "                     3 s), then close the port\n"
           "                     like a pulled cable and exit with status 0\n"
           "  --split-answers MS send each answer of two or more lines in two writes,\n"
           "                     split between lines, the second MS milliseconds after\n"
           "                     the first (as a slow firmware does)\n"
           "  --seed N           seed of the noise and random flood (default 1)\n"
           "  --report-opens     print \"opened\" on standard output when a program\n"
           "                     opens the port, \"closed\" when the last one lets go\n"
           "  --help             show this text\n"
           "  --version          show the program's version\n"
           "\n"
           "Stops on SIGTERM, SIGINT or SIGHUP, when its parent process ends, and at end\n"
           "of standard input when that is a pipe, socket or terminal (standard input\n"
           "from /dev/null or a file is ignored). Bad options: exit status 2.\n";
}
