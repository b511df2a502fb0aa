#pragma once

#include <string>

// The serial log "rs232err.txt": one process-wide text file, created empty
// when the program starts, every text appended whole and unchanged. When the
// file cannot be created the texts are dropped and everything else works.
class CSerialLog
{
public:
    static void Start(const std::string& path = "rs232err.txt");
    static void Write(const std::string& text);
    static void Stop();
};
