#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
#include <string>

class CCommandProcessor;
class CMainMenu;
class IPlatformServices;
class QMenu;

// The view's handlers of the Port, Regs and File setup commands, and the
// choice of its context menu.

// Port item n (1 to 4): opens COMn; the refresh that follows moves the mark.
void RunPortCommand(CCommandProcessor& processor, IPlatformServices& platform, int port);

// A number of the Regs menu: a toggle flips its bit, a value item runs
// its "set" line; a number without an item gets a message box.
void RunRegsCommand(CCommandProcessor& processor, IPlatformServices& platform, int id);

// Writes the cached register words to a file the user chooses. A cancelled
// dialog ends the save without a word.
void SaveSetup(CCommandProcessor& processor, IPlatformServices& platform);

// Runs a setup file the user chooses, through the "script" command.
void LoadSetup(CCommandProcessor& processor);
// Runs the setup file at path as the "script" command runs a chosen file;
// the path is not split into words, so it may contain spaces.
void LoadSetupFrom(CCommandProcessor& processor, IPlatformServices& platform, const std::string& path);

// The popup for a right-click at point: the Regs submenu of the block under
// it, or the whole Regs menu. controlRect gives the group boxes' rectangles
// in point's coordinates.
QMenu* ContextMenuAt(const CMainMenu& menu, const QPoint& point, const std::function<QRect(int id)>& controlRect);
