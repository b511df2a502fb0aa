// Runs the input as a script file through "script", with a second copy of it
// beside it so that scripts can nest (a.txt naming b.txt naming a.txt). The
// hardware is taken as absent and no port is open. Checks that the run ends
// with its completion message and that the log holds a "> " line for every
// non-empty script line that was run.

#include "FuzzSupport.h"

#include "engine/CommandProcessor.h"
#include "engine/ExclusiveFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::filesystem::path g_folder;

void Fail(const char* what)
{
    std::fprintf(stderr, "script invariant broken: %s\n", what);
    std::abort();
}

void WriteFile(const char* name, const std::string& text)
{
    if (!testsupport::WriteFile(name, text))
        Fail("cannot write the script file");
}
// Every line a script holds, "script" lines confined to the folder.
std::string ConfineLines(const std::string& input)
{
    std::string out;
    std::size_t begin = 0;
    while (begin <= input.size())
    {
        std::size_t end = input.find('\n', begin);
        const bool last = end == std::string::npos;
        if (last)
            end = input.size();
        out += fuzz::Confine(input.substr(begin, end - begin));
        if (!last)
            out += '\n';
        begin = end + 1;
    }
    return out;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = fuzz::EnterScratchFolder("vxb-fuzz-script");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script = ConfineLines(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::EmptyFolder(g_folder);
    WriteFile("a.txt", script);
    WriteFile("b.txt", script);

    {
        CQuietPlatform platform;
        CQuietNotifyWindow window;
        CCommandProcessor processor(&window, &platform);
        processor.RunCommand("hardware 0");

        std::string line = "script a.txt a.log";
        std::string reply;
        if (processor.Execute(line, reply) != 1)
            Fail("the outer run failed");
    }

    // The log of the outer run has one "> " line per non-empty script line
    // (lines too long to run are skipped, but inputs here are shorter).
    std::ifstream log("a.log", std::ios::binary);
    if (!log)
        Fail("no log");
    std::size_t logged = 0;
    std::string text;
    while (std::getline(log, text))
    {
        if (text.compare(0, 2, "> ") == 0)
            ++logged;
    }
    std::size_t lines = 0;
    std::size_t begin = 0;
    while (begin < script.size())
    {
        std::size_t end = script.find('\n', begin);
        const bool fed = end != std::string::npos;
        if (!fed)
            end = script.size();
        std::string scriptLine = script.substr(begin, end - begin);
        // Only a carriage return before the line feed ends the line with it.
        if (fed && !scriptLine.empty() && scriptLine.back() == '\r')
            scriptLine.pop_back();
        if (!scriptLine.empty())
            ++lines;
        begin = end + 1;
    }
    if (size < CExclusiveFile::kMaxLine && logged != lines)
        Fail("the log does not hold every script line");
    return 0;
}
