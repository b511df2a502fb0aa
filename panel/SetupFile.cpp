#include "SetupFile.h"

#include "engine/CommandProcessor.h"

#include <cstdio>

namespace
{
constexpr int kRegisterCount = 6;
}

std::string SetupFileText(CCommandProcessor& processor)
{
    std::string text;
    for (int r = 0; r < kRegisterCount; ++r)
    {
        int word = 0;
        processor.GetRegister(r, word, 1);
        char line[16];
        std::snprintf(line, sizeof line, "wr %04x\n", static_cast<unsigned>(word) & 0xFFFFu);
        text += line;
        text += "delay 350\n";
    }
    return text;
}

bool WriteSetupFile(CCommandProcessor& processor, const std::string& path)
{
    const std::string text = SetupFileText(processor);
    std::FILE* pFile = std::fopen(path.c_str(), "w");
    if (!pFile)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), pFile) == text.size();
    // A failed flush at close (a full disk) is a failed save too.
    const bool closed = std::fclose(pFile) == 0;
    return written && closed;
}
