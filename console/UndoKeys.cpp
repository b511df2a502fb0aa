/*
 * Keeps one table of undo and redo keys, which UndoKeys hands out and AddUndoKeys turns into
 * window shortcuts.
 */
#include "UndoKeys.h"

#include "ControlIds.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace
{
constexpr SUndoKey kUndoKeys[] = {
    {Qt::CTRL | Qt::Key_Z, kCommandUndo},
    {Qt::ALT | Qt::Key_Backspace, kCommandUndo},
    {Qt::CTRL | Qt::Key_Y, kCommandRedo},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, kCommandRedo},
};
}

std::span<const SUndoKey> UndoKeys()
{
    return kUndoKeys;
}

void AddUndoKeys(QWidget* pWindow, const std::function<void(int id)>& command)
{
    for (const SUndoKey& key : kUndoKeys)
    {
        auto* shortcut = new QShortcut(QKeySequence(key.key), pWindow);
        shortcut->setContext(Qt::WindowShortcut);
        // The connection holds its own copy of command, so the caller's function object may go;
        // the connection ends with the window.
        QObject::connect(shortcut, &QShortcut::activated, pWindow, [command, id = key.nCommand] { command(id); });
    }
}
