#pragma once

// Makes the accessibility actions of every push button, check box and push
// radio a click, so that a screen reader or test tool works a
// control exactly as the mouse and the keyboard do. Qt's own "Toggle" only
// flips the check mark, and the program acts on clicks. Safe to call more
// than once.
void InstallAccessibleButtons();
