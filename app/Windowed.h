#pragma once

#include <string>

// The desktop program: main window, view and event loop. A setup file, when
// named, is loaded once the panel has been shown. Returns the exit status.
int RunWindowed(int argc, char** argv, const std::string& setupFile = std::string());
