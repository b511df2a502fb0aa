#pragma once

// The desktop program: main window, view and event loop. Returns the exit
// status.
int RunWindowed(int argc, char** argv);
