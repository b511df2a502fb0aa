#pragma once

#include <QPalette>

// The windows' colours: the desktop's own, or one chosen on the command line
// (--palette dark|light), for screenshots and for desktops whose theme Qt
// does not follow.
enum class EColourScheme
{
    Desktop,
    Light,
    Dark,
};

// False for a name other than "dark" or "light".
bool ParseColourScheme(const char* name, EColourScheme& scheme);
// Taken by the application object's start-up.
void SetColourScheme(EColourScheme scheme);
// Gives the application the chosen palette; the desktop's is left alone. A
// QApplication must exist.
void ApplyColourScheme();

QPalette DarkPalette();
