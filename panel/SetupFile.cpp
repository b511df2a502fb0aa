/*
 * Builds the script text from the cached register words and saves it, counting a short write as a
 * failure.
 */
#include "SetupFile.h"

#include "engine/CommandProcessor.h"
#include "engine/SetupReader.h"

#include <cstdio>

std::string SetupFileText(CCommandProcessor& processor)
{
    SetupWords words{};
    for (int r = 0; r < kSetupRegisters; ++r)
        processor.GetRegister(r, words[static_cast<std::size_t>(r)], 1);
    return SetupFileText(words);
}

bool WriteSetupFile(CCommandProcessor& processor, const std::string& path)
{
    const std::string text = SetupFileText(processor);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    // The result is kept, not returned at once, so that the file is closed after a short write
    // too.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A failed flush at close (a full disk) is a failed save too.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
