#pragma once

// What the fuzz targets share: the tests' fakes, and a private working
// folder.

#include "support/Files.h"
#include "support/QuietFakes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz
{
inline std::filesystem::path& ScratchFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// Moves the process into a fresh temporary folder, removed again at exit,
// and points every COM port at a device that does not exist, so nothing the
// input names can reach a real file or port outside the folder.
inline std::filesystem::path EnterScratchFolder(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
    {
        std::perror("mkdtemp");
        std::abort();
    }
    ScratchFolder() = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(ScratchFolder(), ec);
    });
    std::filesystem::current_path(pattern);
    for (int port = 0; port <= 9; ++port)
        setenv(("VXB2710_COM" + std::to_string(port)).c_str(), "/nonexistent/vxb-fuzz-tty", 1);
    return pattern;
}

// "script" may name any path; the fuzzer must not create or read files
// outside its folder, so a slash in a script line becomes an underscore.
inline std::string Confine(std::string line)
{
    const std::size_t first = line.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string::npos && line.compare(first, 6, "script") == 0)
    {
        for (char& c : line)
        {
            if (c == '/')
                c = '_';
        }
    }
    return line;
}

// Removes everything a run left in the folder.
inline void EmptyFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}
}
