/*
 * Implements the command-line modes that show, compare and export setups. RunSetupTool checks the
 * arguments, Load turns each name into register words, and FieldRows decodes those words into one
 * row per bitfield, in table order. The modes build their whole text in memory first and only then
 * write it, so a setup that cannot be read leaves the output untouched. WriteOutput picks the way
 * to write from what the output name stands for. Error reports go to standard error, which keeps
 * standard output usable in a pipe.
 */
#include "SetupTool.h"

#include "engine/ExclusiveFile.h"
#include "engine/SetupReader.h"
#include "panel/FieldTexts.h"
#include "registers/RegisterTable.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string kPowerUp = "power-up";
// Bits 3..1 carry the register number; fields may claim the rest of 15..4.
constexpr unsigned kRegisterNumberBits = 0xEu;

struct SFieldRow
{
    const SBitfieldDef* pDef = nullptr;
    int nRegister = 0;
    int nValue = 0;
    std::string strText;
};

// Finds the register by comparing key strings in the register table. A key without a match gives
// -1, which equals no real register, so such a field claims no bits in OutsideBits.
int RegisterNumber(const SBitfieldDef& field)
{
    for (std::size_t r = 0; r < kRegisterDefCount; ++r)
        if (std::strcmp(kRegisterDefs[r].pszKey, field.pszRegisterKey) == 0)
            return kRegisterDefs[r].nNumber;
    return -1;
}

// Row i always belongs to kBitfieldDefs[i]. Callers depend on this when they compare two setups
// index by index or match rows to the table.
std::vector<SFieldRow> FieldRows(const SetupWords& words)
{
    const std::vector<int> values = SetupFieldValues(words);
    std::vector<SFieldRow> rows;
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        const SBitfieldDef& field = kBitfieldDefs[i];
        rows.push_back({&field, RegisterNumber(field), values[i], FieldValueText(field.pszName, values[i])});
    }
    return rows;
}

// The bits of a register word that belong to no field and not to the
// register number: bit 0, and anything above 15 a board line stored.
unsigned OutsideBits(int reg, int word)
{
    // Starts with the register number bits and adds a mask for each field of this register. A
    // field of width 4 at shift 8 adds 0xF << 8 = 0xF00. For the word 0x10005 with neither bit 0
    // nor bit 16 claimed, bit 2 drops out as part of the register number and 0x10001 remains.
    unsigned claimed = kRegisterNumberBits;
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        const SBitfieldDef& field = kBitfieldDefs[i];
        if (RegisterNumber(field) == reg)
            claimed |= ((1u << field.nWidth) - 1u) << field.nShift;
    }
    return static_cast<unsigned>(word) & ~claimed;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass only measures, the second writes into a string of that size. For
// "%d" with 42 the measured size is 2, the buffer gets 3 characters, and the terminating null is
// removed at the end.
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // vsnprintf returns a negative number on an error, which is taken as length 0.
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

// One line per field: name, panel text, raw value, and the power-up text
// where it differs.
std::vector<std::string> ShowLines(const SetupWords& words)
{
    const std::vector<SFieldRow> rows = FieldRows(words);
    const std::vector<SFieldRow> powerUp = FieldRows(PowerUpWords());
    // The widest text sets the column, so that the raw values line up under each other.
    std::size_t width = 0;
    for (const SFieldRow& row : rows)
        width = std::max(width, row.strText.size());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        std::string line = Format("%-8s %-*s %2d", rows[i].pDef->pszName, static_cast<int>(width),
                                  rows[i].strText.c_str(), rows[i].nValue);
        if (rows[i].nValue != powerUp[i].nValue)
            line += "   (power-up " + powerUp[i].strText + ")";
        lines.push_back(line);
    }
    // These lines come after all field lines. CHeader relies on the first kBitfieldDefCount lines
    // being the fields in table order.
    for (int r = 0; r < kSetupRegisters; ++r)
    {
        const int word = words[static_cast<std::size_t>(r)];
        if (const unsigned outside = OutsideBits(r, word))
            lines.push_back(Format("Register %d word %s has bits outside its fields: %s", r, WordText(word).c_str(),
                                   WordText(static_cast<int>(outside)).c_str()));
    }
    return lines;
}

// Reads a setup file, or takes the power-up words for the word power-up.
// Skipped lines are reported on standard error; false when the file could
// not be read (reported too).
bool Load(const std::string& name, SSetup& setup)
{
    // Only the exact word counts: a file of that name can still be read as ./power-up.
    if (name == kPowerUp)
    {
        setup = SSetup{};
        setup.bRead = true;
        return true;
    }
    setup = ReadSetup(name);
    if (!setup.bRead)
    {
        std::fprintf(stderr, "vxb2710: %s\n", setup.strError.c_str());
        return false;
    }
    // Skipped lines are no failure, so the setup is used with whatever was read.
    for (const std::string& diagnostic : setup.astrDiagnostics)
        std::fprintf(stderr, "%s\n", diagnostic.c_str());
    return true;
}

// Reports a failed write; the exit status of a failed mode.
int Failed(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "vxb2710: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

int WriteStandardOutput(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The flush brings out errors of text still in the buffer, and ferror catches a failure during
    // fwrite, whose result is not looked at.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Failed("standard output", std::strerror(errno));
    return 0;
}

// A device or pipe (/dev/stdout, a FIFO) is written as it is: renaming a
// file over it would replace the device.
int WriteDevice(const std::string& output, const std::string& text)
{
    std::FILE* file = std::fopen(output.c_str(), "w");
    if (!file)
        return Failed(output, std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Kept now because fclose may overwrite errno. After a complete write, the error to report is
    // the one from fclose instead.
    const int writeError = errno;
    // What is still buffered is written here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return Failed(output, std::strerror(written ? errno : writeError));
    return 0;
}

// An existing file is replaced only whole: the text goes to a temporary
// file beside it, which is renamed over it once completely written. A
// symbolic link stays a link; the file it names is replaced.
int ReplaceFile(const std::string& output, const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = output;
    // rename would replace the link itself, so the target becomes the path the link leads to.
    if (fs::is_symlink(target, error))
        target = fs::weakly_canonical(target, error);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // For "out.h" the pattern is "./.out.h.XXXXXX", and mkstemp overwrites the six X in place, so
    // the string then holds the real name for rename and unlink.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Failed(output, std::strerror(errno));

    // The new file keeps the old one's permissions, or gets the usual ones.
    struct stat old
    {
    };
    // mkstemp creates the file readable and writable for its owner only, so the mode has to be set
    // explicitly.
    mode_t mode = 0;
    // The mask 07777 drops the file type from st_mode and keeps the permission bits: 0100644
    // becomes 0644.
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else
    {
        // umask can only be read by setting it, so the old value is put back at once. With a mask
        // of 022 a new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Past a file size limit, a write fails rather than ending the program
    // with a half file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // The chain stops at the first step that fails, so errno belongs to that step. fsync has to
    // come before the rename, so that the name never moves to contents that have not reached the
    // disk.
    bool ok = ::fchmod(fd, mode) == 0 && WriteWhole(fd, text) && ::fsync(fd) == 0;
    int why = errno;
    // The file is closed in any case, but a close error counts only when nothing failed earlier,
    // so that the first cause is the one reported.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        why = errno;
    }
    // Up to this point the old file is unchanged. rename swaps the name over in one step, so a
    // reader finds either the old text or the new one.
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ok = false;
        why = errno;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return Failed(output, std::strerror(why));
    }
    return 0;
}

// Chooses among three ways: standard output for no name or "-", direct writing for a device or
// pipe, and replacement for a regular file or a name that does not exist yet.
int WriteOutput(const std::string& output, const std::string& text)
{
    if (output.empty() || output == "-")
        return WriteStandardOutput(text);
    std::error_code error;
    // status follows symbolic links, so a link to a pipe is treated as a pipe.
    const std::filesystem::file_status status = std::filesystem::status(output, error);
    // Folders must be sorted out first, since they also exist without being regular files and
    // would go to WriteDevice.
    if (std::filesystem::is_directory(status))
        return Failed(output, "is a folder");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return WriteDevice(output, text);
    return ReplaceFile(output, text);
}

int Show(const std::string& name)
{
    SSetup setup;
    if (!Load(name, setup))
        return 1;
    std::string text;
    for (const std::string& line : ShowLines(setup.anWords))
        text += line + "\n";
    return WriteStandardOutput(text);
}

std::string Plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Uses exit statuses as diff does: 0 for equal setups, 1 for different ones, 2 for trouble. That
// is why a failed write, which WriteStandardOutput reports as 1, becomes 2 here.
int Compare(const std::string& nameA, const std::string& nameB)
{
    SSetup a;
    SSetup b;
    if (!Load(nameA, a) || !Load(nameB, b))
        return 2;
    const std::vector<SFieldRow> rowsA = FieldRows(a.anWords);
    const std::vector<SFieldRow> rowsB = FieldRows(b.anWords);
    std::string text;
    int fields = 0;
    for (std::size_t i = 0; i < rowsA.size(); ++i)
    {
        if (rowsA[i].nValue == rowsB[i].nValue)
            continue;
        ++fields;
        text += Format("%s: %s (%d) -> %s (%d)\n", rowsA[i].pDef->pszName, rowsA[i].strText.c_str(), rowsA[i].nValue,
                       rowsB[i].strText.c_str(), rowsB[i].nValue);
    }
    // Registers are counted by whole words, because words can differ in bits that no field shows.
    // If only such a bit differs, the summary reads "0 fields differ in 1 register" and the status
    // is 1.
    int registers = 0;
    for (int r = 0; r < kSetupRegisters; ++r)
    {
        const int wordA = a.anWords[static_cast<std::size_t>(r)];
        const int wordB = b.anWords[static_cast<std::size_t>(r)];
        if (wordA == wordB)
            continue;
        ++registers;
        if (OutsideBits(r, wordA) != OutsideBits(r, wordB))
            text += Format("Register %d word: %s -> %s (bits outside the fields)\n", r, WordText(wordA).c_str(),
                           WordText(wordB).c_str());
    }
    if (registers == 0)
        text += "no fields differ\n";
    else
        text += Plural(fields, "field", "fields") + (fields == 1 ? " differs in " : " differ in ") +
                Plural(registers, "register", "registers") + "\n";
    if (WriteStandardOutput(text) != 0)
        return 2;
    return registers == 0 ? 0 : 1;
}

// Text from the command line in a C comment: printable ASCII only, and no
// '*', so that nothing can end or open a comment.
std::string CommentText(const std::string& text)
{
    std::string safe;
    for (const char c : text)
        safe += (c >= 0x20 && c < 0x7f && c != '*') ? c : '?';
    return safe;
}

std::string CHeader(const std::string& name, const SetupWords& words)
{
    const std::vector<std::string> lines = ShowLines(words);
    std::string text = "/* Register words of the VXB2710 setup \"" + CommentText(name) +
                       "\", written by vxb2710 --export c. */\n"
                       "#ifndef VXB2710_SETUP_H\n"
                       "#define VXB2710_SETUP_H\n"
                       "\n"
                       "/* A type every register word fits in. */\n"
                       "typedef unsigned long vxb2710_word;\n";
    // One cursor runs through the lines across all registers. It attaches each field's line to its
    // register as long as the table lists the fields in register order.
    std::size_t line = 0;
    for (int r = 0; r < kSetupRegisters; ++r)
    {
        text += Format("\n#define VXB2710_REG%d 0x%sUL\n", r, WordText(words[static_cast<std::size_t>(r)]).c_str());
        for (; line < kBitfieldDefCount && RegisterNumber(kBitfieldDefs[line]) == r; ++line)
            text += "/* " + lines[line] + " */\n";
    }
    // What the cursor has not reached goes to the end: the lines about bits outside the fields,
    // and any field whose place in the table breaks the register order.
    for (; line < lines.size(); ++line)
        text += "/* " + lines[line] + " */\n";
    text +=
        "\n/* The six words, register 0 first, for an array initialiser. */\n"
        "#define VXB2710_REGS { VXB2710_REG0, VXB2710_REG1, VXB2710_REG2, VXB2710_REG3, VXB2710_REG4, "
        "VXB2710_REG5 }\n"
        "\n"
        "#endif /* VXB2710_SETUP_H */\n";
    return text;
}

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20)
            quoted += Format("\\u%04x", static_cast<unsigned>(c));
        else
            quoted += c;
    }
    return quoted + "\"";
}

std::string Json(const SetupWords& words)
{
    std::string text = "{\n  \"registers\": [\n";
    for (int r = 0; r < kSetupRegisters; ++r)
    {
        const int word = words[static_cast<std::size_t>(r)];
        // JSON allows no comma after the last element, so the last register gets none; the fields
        // below are handled the same way.
        text += Format("    {\"register\": %d, \"word\": %u, \"hex\": \"%s\"}%s\n", r, static_cast<unsigned>(word),
                       WordText(word).c_str(), r + 1 < kSetupRegisters ? "," : "");
    }
    text += "  ],\n  \"fields\": [\n";
    const std::vector<SFieldRow> rows = FieldRows(words);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const SFieldRow& row = rows[i];
        text += Format("    {\"name\": %s, \"register\": %d, \"shift\": %d, \"width\": %d, \"raw\": %d, \"text\": ",
                       JsonString(row.pDef->pszName).c_str(), row.nRegister, row.pDef->nShift, row.pDef->nWidth,
                       row.nValue) +
                JsonString(row.strText) + (i + 1 < rows.size() ? "},\n" : "}\n");
    }
    return text + "  ]\n}\n";
}

std::string Script(const SetupWords& words)
{
    // A setup file carries 16-bit words, as Save Setup writes them.
    for (int r = 0; r < kSetupRegisters; ++r)
    {
        // A word that is too large is only reported, and the export goes on. The word 0x12345 is
        // announced as kept as 0x2345.
        const int word = words[static_cast<std::size_t>(r)];
        if (static_cast<unsigned>(word) > 0xFFFFu)
            std::fprintf(stderr, "vxb2710: register %d word %s does not fit in 16 bits; the setup file keeps %s\n", r,
                         WordText(word).c_str(), WordText(word & 0xFFFF).c_str());
    }
    return SetupFileText(words);
}

bool IsOption(const std::string& arg)
{
    // A lone "-" is no option, so it can be given as the output file and means standard output
    // there. A file name that starts with a dash needs a form such as ./-name.
    return arg.size() > 1 && arg[0] == '-';
}
}

bool IsSetupToolMode(const std::string& arg)
{
    return arg == "--show" || arg == "--compare" || arg == "--export";
}

// Needs argc of at least 2 and a mode that IsSetupToolMode accepts, as whatever is neither --show
// nor --compare is handled as an export. badCommandLine is set only for mistakes in the arguments,
// which tells that status 2 apart from the 2 Compare returns for an unreadable setup or a failed
// write.
int RunSetupTool(int argc, char** argv, std::string& badCommandLine)
{
    const std::string mode = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // Options are refused in any position before the mode looks at its arguments, so the message
    // names the unknown option rather than a wrong count.
    for (const std::string& arg : args)
    {
        if (IsOption(arg))
        {
            badCommandLine = "unknown option " + arg + " after " + mode;
            return 2;
        }
    }
    if (mode == "--show")
    {
        if (args.size() != 1)
        {
            badCommandLine = "--show needs one setup file";
            return 2;
        }
        return Show(args[0]);
    }
    if (mode == "--compare")
    {
        if (args.size() != 2)
        {
            badCommandLine = "--compare needs two setup files (either may be power-up)";
            return 2;
        }
        return Compare(args[0], args[1]);
    }
    if (args.size() < 2 || args.size() > 3)
    {
        badCommandLine = "--export needs a format (c, json or script), a setup file and at most one output file";
        return 2;
    }
    const std::string& format = args[0];
    if (format != "c" && format != "json" && format != "script")
    {
        badCommandLine = "unknown export format \"" + format + "\" (c, json or script)";
        return 2;
    }
    SSetup setup;
    if (!Load(args[1], setup))
        return 1;
    const std::string text = format == "c"      ? CHeader(args[1], setup.anWords)
                             : format == "json" ? Json(setup.anWords)
                                                : Script(setup.anWords);
    return WriteOutput(args.size() == 3 ? args[2] : "", text);
}
