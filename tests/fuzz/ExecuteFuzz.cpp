// Runs arbitrary command lines, one per input line, with the hardware taken
// as absent and no port open, and checks what holds after every command: the
// line comes back trimmed, the result is 0 or 1, and every cached register
// word still names its own register and fits in 16 bits.

#include "FuzzSupport.h"

#include "engine/CommandProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void Fail(const char* what, const std::string& line)
{
    std::fprintf(stderr, "Execute invariant broken: %s (line \"%s\")\n", what, line.c_str());
    std::abort();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CheckBank(CCommandProcessor& processor, const std::string& line)
{
    for (int index = 0; index < 6; ++index)
    {
        int word = -1;
        if (processor.GetRegister(index, word, 1) != 0)
            Fail("register missing", line);
        if (((word >> 1) & 7) != index || (word & ~0xFFFF) != 0)
            Fail("register word out of shape", line);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterScratchFolder("vxb-fuzz-execute");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CQuietPlatform platform;
    CQuietNotifyWindow window;
    CCommandProcessor processor(&window, &platform);
    processor.RunCommand("hardware 0");

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t begin = 0;
    while (begin <= input.size())
    {
        std::size_t end = input.find('\n', begin);
        if (end == std::string::npos)
            end = input.size();
        const std::string original = fuzz::Confine(input.substr(begin, end - begin));
        begin = end + 1;

        const int absentBefore = processor.IsHardwareAbsent();
        std::string line = original;
        std::string reply = "untouched";
        const int result = processor.Execute(line, reply);
        if (result != 0 && result != 1)
            Fail("result", original);
        // A board command gets its carriage return appended after trimming.
        std::string trimmed = line;
        if (!trimmed.empty() && trimmed.back() == '\r')
            trimmed.pop_back();
        if (!trimmed.empty() && (IsSpace(trimmed.front()) || IsSpace(trimmed.back())))
            Fail("line not trimmed", original);
        if (trimmed.empty() && reply != "Ignore")
            Fail("empty line not ignored", original);
        if (processor.IsHardwareAbsent() != absentBefore && original.find("hardware") == std::string::npos)
            Fail("hardware flag changed", original);
        CheckBank(processor, original);
    }
    return 0;
}
