#pragma once

#include <string>

class CCommandProcessor;

// A setup file is a script of twelve lines: "wr %04x" with each register's
// cached word, registers 0 to 5, each followed by "delay 350". Loading one
// means running it as a script.
std::string SetupFileText(CCommandProcessor& processor);

// Writes the setup file to path, replacing what was there. False when the
// file cannot be created or written.
bool WriteSetupFile(CCommandProcessor& processor, const std::string& path);
