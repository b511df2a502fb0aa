/*
 * Sorts the command line into one mode and runs it. The colour option is taken off the front
 * first, then --version is looked for at every position, then come the modes that are known by
 * their first argument. What is left goes through one loop that gathers options for both the
 * windowed program and batch mode, and the checks after it refuse combinations that do not belong
 * together. Those refusals all come before CSerialLog::Start, so a bad command line starts neither
 * the log nor a run.
 */
#include "BatchMode.h"
#include "ColourScheme.h"
#include "PortOptions.h"
#include "Screenshot.h"
#include "SetupTool.h"
#include "Windowed.h"

#include "link/SerialLog.h"

#include "Version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The --settle error message and the help text spell this limit out as plain text, so all three
// have to change together.
constexpr int kMaxSettleMs = 60000;

const char kHelp[] =
    "Usage: vxb2710 [--palette dark|light] [--type LINE]... [SETUP]\n"
    "                                            the windowed program\n"
    "       vxb2710 [--settle MS] --batch SCRIPT [LOG]\n"
    "       vxb2710 --show SETUP\n"
    "       vxb2710 --compare SETUP SETUP\n"
    "       vxb2710 --export c|json|script SETUP [OUTPUT]\n"
    "       vxb2710 [--palette dark|light] --screenshot DIR\n"
    "       vxb2710 --list-ports\n"
    "       vxb2710 --help | --version\n"
    "\n"
    "  SETUP                 load this setup file once the window is shown, as\n"
    "                        File > Load Setup does; exit status 1 when it\n"
    "                        cannot be opened\n"
    "  --type LINE           open the console and type LINE into it, as if\n"
    "                        entered there; repeat for more lines, typed in\n"
    "                        order, each once the console has been quiet for\n"
    "                        a moment\n"
    "  --batch SCRIPT [LOG]  run the script file without a window, as the\n"
    "                        \"script\" command would, logging to LOG (default\n"
    "                        SCRIPT.log); console lines go to standard output\n"
    "  --settle MS           after the script, wait until the board has been\n"
    "                        quiet for MS milliseconds (0 to 60000, default 200)\n"
    "  --show SETUP          list every field the setup file leaves: name, panel\n"
    "                        text, raw value, and the power-up text where it differs\n"
    "  --compare SETUP SETUP list the fields that differ between two setups\n"
    "  --export FORMAT SETUP [OUTPUT]\n"
    "                        write the setup's register words as a C header (c),\n"
    "                        as JSON (json) or as a clean setup file (script) to\n"
    "                        OUTPUT, replacing it whole (absent or -: standard output)\n"
    "  --palette dark|light  give the windows these colours instead of the\n"
    "                        desktop's\n"
    "  --screenshot DIR      open the console and the register details, type a\n"
    "                        few commands, save DIR/panel.png, console.png,\n"
    "                        registers.png and about.png, and exit\n"
    "  --port N              with --batch: open COMN (1 to 4) at start instead of\n"
    "                        the last port used, which stays stored as it was\n"
    "  --list-ports          list the serial devices present and the device\n"
    "                        behind each of COM1 to COM4\n"
    "  --help                show this text\n"
    "  --version             show the program's version\n"
    "\n"
    "A SETUP of --show, --compare or --export may also be the word power-up\n"
    "(./power-up for a file of that name). Lines these modes cannot follow are\n"
    "reported as FILE:LINE: on standard error and skipped. They open no port and\n"
    "change nothing but OUTPUT.\n"
    "\n"
    "SCRIPT and LOG cannot contain white space. Exit status: 0 run completed,\n"
    "1 setup, script or log file could not be opened (--export: or OUTPUT not\n"
    "written), 2 bad command line. --compare: 0 same, 1 different, 2 trouble.\n"
    "SIGTERM, SIGHUP and SIGINT end the windowed program and --batch as File >\n"
    "Exit does (the port is closed and stored), with exit status 143, 129 and\n"
    "130; a second signal during that end ends the program at once.\n"
    "\n"
    "Ports are named COM1 to COM4. The device behind COMn is, first match wins:\n"
    "the environment variable VXB2710_COM<n>, the setting Device<n> in section\n"
    "[Comm] of ~/.config/Local AppWizard-Generated Applications/VXB2710.conf,\n"
    "else /dev/ttyS<n-1>. The last port used is kept there as Port.\n"
    "The serial log rs232err.txt is written to the working directory.\n";

// Why a setup file named on the command line cannot be loaded; empty when
// it can.
std::string SetupFileProblem(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // errno is read straight after the failed open, before another call can replace it.
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok)
        return std::strerror(errno);
    // Opening a folder read-only succeeds, so only the file type can tell it from a setup file.
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    // A device such as /dev/null opens without error as well and is turned away here.
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    return std::string();
}

// Hands back the exit status, so that a caller can report and leave in one return statement. The
// message goes to standard error, which keeps standard output free for a mode's real output.
int BadCommandLine(const std::string& why)
{
    std::fprintf(stderr, "vxb2710: %s\nTry 'vxb2710 --help'.\n", why.c_str());
    return 2;
}

// The script line splits at spaces, so a name with white space in it would
// turn into other names.
bool IsFileName(const char* text)
{
    // An empty name is refused too, as it would vanish from the script line. "run.txt" passes, "my
    // run.txt" does not.
    return *text != '\0' && std::strpbrk(text, " \t\r\n\v\f") == nullptr;
}

// Leaves value as it was on failure, so a refused text never disturbs the preset.
bool ParseMilliseconds(const char* text, int& value)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // The first test catches text without a number, the second a tail as in "200ms". A number too
    // big for long comes back from strtol as LONG_MAX, which the upper limit refuses, so errno
    // need not be looked at.
    if (end == text || *end != '\0' || number < 0 || number > kMaxSettleMs)
        return false;
    // The range check above makes this narrowing lossless.
    value = static_cast<int>(number);
    return true;
}
}

int main(int argc, char** argv)
{
    // The colours come first, for the windowed modes only.
    if (argc >= 2 && std::strcmp(argv[1], "--palette") == 0)
    {
        EColourScheme scheme = EColourScheme::Desktop;
        if (argc < 3 || !ParseColourScheme(argv[2], scheme))
            return BadCommandLine("--palette needs dark or light");
        // Only the argument right after the colour is checked here. A --batch further on is still
        // refused at the end, because a setup file or --type line must then stand before it.
        if (argc > 3 && argv[3][0] == '-' && std::strcmp(argv[3], "--screenshot") != 0 &&
            std::strcmp(argv[3], "--type") != 0)
            return BadCommandLine("--palette goes with the windowed program or --screenshot only");
        SetColourScheme(scheme);
        // Removes the two colour arguments by moving the program name up next to the rest. From
        // vxb2710 --palette dark a.txt, with argc 4, the code below sees vxb2710 a.txt with argc
        // 2.
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    // Runs before any mode is chosen, so that "--batch s.txt --version" is refused instead of
    // starting the script.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--version") != 0)
            continue;
        if (argc != 2)
            return BadCommandLine("--version takes no other arguments");
        std::printf("vxb2710 %s\n", kProgramVersion);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0)
        return RunScreenshot(argv[2], argc, argv);
    if (argc > 1 && IsSetupToolMode(argv[1]))
    {
        std::string why;
        const int status = RunSetupTool(argc, argv, why);
        // A non-empty why means that the command line itself was wrong; it takes the place of the
        // tool's own status.
        return why.empty() ? status : BadCommandLine(why);
    }
    // With further arguments --list-ports falls through to the loop, which reports it as an
    // unknown option.
    if (argc == 2 && std::strcmp(argv[1], "--list-ports") == 0)
        return RunListPorts(argc, argv);

    SBatchOptions options;
    // The windowed program: a setup file, as the desktop passes it, and
    // lines to type.
    std::string setup;
    // Kept apart from the text, because an empty argument also counts as a setup file and must
    // then fail in SetupFileProblem instead of being ignored.
    bool hasSetup = false;
    std::vector<std::string> typed;
    bool batch = false;
    bool settle = false;
    int names = 0;
    // The place of a name decides its meaning: before --batch it is the setup file, after it the
    // script and then the log. In "--batch a.txt b.log" names goes from 0 to 2, and a third name
    // is refused.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes effect when the loop reaches it: mistakes before it are reported first, anything
        // after it is not looked at.
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--batch")
            batch = true;
        else if (arg == "--settle")
        {
            if (i + 1 >= argc || !ParseMilliseconds(argv[i + 1], options.nSettleMs))
                return BadCommandLine("--settle needs a number of milliseconds from 0 to 60000");
            // Noted separately, since a value equal to the preset would not show that the option
            // was given.
            settle = true;
            ++i;
        }
        else if (arg == "--type")
        {
            // The entry field holds one line.
            if (i + 1 >= argc || std::strpbrk(argv[i + 1], "\r\n") != nullptr)
                return BadCommandLine("--type needs one console line, without line breaks");
            // The next argument is taken whatever it looks like, so "--type --help" types the text
            // --help.
            typed.emplace_back(argv[++i]);
        }
        else if (arg == "--port")
        {
            if (i + 1 >= argc || !ParsePortOption(argv[i + 1], options.nPort))
                return BadCommandLine("--port needs a port number from 1 to 4");
            ++i;
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return BadCommandLine("unknown option " + arg);
        else if (!batch && !hasSetup && arg != "-")
            setup = arg, hasSetup = true;
        else if (!batch)
            return BadCommandLine("unexpected argument " + arg);
        else if (!IsFileName(argv[i]))
            return BadCommandLine("file names cannot be empty or contain white space: \"" + arg + "\"");
        else if (names == 0)
            options.strScript = arg, ++names;
        else if (names == 1)
            options.strLog = arg, ++names;
        else
            return BadCommandLine("too many file names");
    }
    if (!batch)
    {
        if (settle)
            return BadCommandLine("--settle goes with --batch");
        // Zero stands for no --port, as the option accepts only 1 to 4.
        if (options.nPort != 0)
            return BadCommandLine("--port goes with --batch");
        if (hasSetup)
        {
            // Checked before the window is built, so a wrong name ends with a message and status 1
            // and no window appears.
            const std::string problem = SetupFileProblem(setup.c_str());
            if (!problem.empty())
            {
                std::fprintf(stderr, "vxb2710: cannot open setup file \"%s\": %s\n", setup.c_str(), problem.c_str());
                return 1;
            }
        }
        CSerialLog::Start();
        // Qt sees no arguments: a typed line is not one of its options.
        const int status = RunWindowed(1, argv, setup, typed);
        // Not reached after a "quit" in the window, which ends the process inside RunWindowed.
        CSerialLog::Stop();
        return status;
    }
    // Gets here when a name came before --batch, as in "a.txt --batch s.txt": the loop had taken
    // it for a setup file before it knew the mode.
    if (hasSetup)
        return BadCommandLine("unexpected argument " + setup);
    if (!typed.empty())
        return BadCommandLine("--type is for the windowed program, not --batch");
    if (names == 0)
        return BadCommandLine("--batch needs a script file");

    // From here on the command line is accepted; RunBatch's result becomes the exit status once
    // the log has stopped.
    CSerialLog::Start();
    const int status = RunBatch(options, argc, argv);
    CSerialLog::Stop();
    return status;
}
