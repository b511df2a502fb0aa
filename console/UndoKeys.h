#pragma once

#include <QKeyCombination>

#include <functional>
#include <span>

class QWidget;

// Undo and redo of chip settings: the keys that reach them in the main
// window and in the register details. The console's entry field keeps these
// keys for its own editing.
struct SUndoKey
{
    QKeyCombination key;
    int nCommand;
};

// Ctrl+Z and Alt+Backspace undo, Ctrl+Y and Ctrl+Shift+Z redo.
std::span<const SUndoKey> UndoKeys();

// Adds the keys to the window as its shortcuts, each running command with
// its number.
void AddUndoKeys(QWidget* pWindow, const std::function<void(int id)>& command);
