#pragma once

#include <string>

// The windowless setup modes: --show, --compare and --export read setup
// files and write to standard output or a file. They open no port, write no
// serial log and read or write no settings.
bool IsSetupToolMode(const std::string& arg);

// argv[1] is the mode. Returns the exit status; a bad command line gives 2
// and `badCommandLine` says why.
int RunSetupTool(int argc, char** argv, std::string& badCommandLine);
