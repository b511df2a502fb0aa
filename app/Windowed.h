#pragma once

#include <string>
#include <vector>

// The desktop program: main window, view and event loop. A setup file, when
// named, is loaded once the panel has been shown; the typed lines go into
// the console one after the other once it is open. Returns the exit status.
int RunWindowed(int argc, char** argv, const std::string& setupFile, const std::vector<std::string>& typed);
