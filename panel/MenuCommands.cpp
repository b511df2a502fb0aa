/*
 * Carries out the menu's port, register and setup commands by turning them into command lines or
 * direct calls on the command processor. Failures to open a port, find a menu number or write a
 * setup are reported through the platform's message box. Nothing here touches the menu's marks.
 */
#include "MenuCommands.h"

#include "ContextMenuTable.h"
#include "MainMenu.h"
#include "MenuTable.h"
#include "SetupFile.h"

#include "engine/CommandProcessor.h"
#include "engine/PlatformServices.h"
#include "engine/ScriptRunner.h"
#include "link/BoardLink.h"

#include <string>

void RunPortCommand(CCommandProcessor& processor, IPlatformServices& platform, int port)
{
    const std::string number = std::to_string(port);
    // "open n" replies with n when the port opened and with nothing when not.
    if (!processor.RunCommand("open " + number).empty())
        return;
    // Which device was tried and why it failed, below the message itself.
    const SPortStatus status = processor.GetBoardLink()->GetStatus();
    platform.MessageBox("Unable to open COM" + number + "\n\n" + status.strDevice + ": " + status.strOpenError);
}

void RunRegsCommand(CCommandProcessor& processor, IPlatformServices& platform, int id)
{
    const auto command = FindRegsCommand(id);
    // Menu numbers have gaps, so a number such as 32778 lies between two items and still has no
    // command.
    if (!command)
    {
        platform.MessageBox("No handler for this menuitem");
        return;
    }
    // A value item's number stands for a field and a value: 32889 is the sixth item of RVol, so it
    // runs "set RVol 5".
    if (command->eKind == EMenuKind::Toggle)
        processor.ToggleBitfield(command->strField, 0);
    else
        processor.RunCommand("set " + command->strField + " " + std::to_string(command->nValue));
}

void SaveSetup(CCommandProcessor& processor, IPlatformServices& platform)
{
    const std::string path = platform.SaveFileDialog();
    if (path.empty())
        return;
    if (!WriteSetupFile(processor, path))
        platform.MessageBox("Unable to open save file.");
}

void LoadSetup(CCommandProcessor& processor)
{
    processor.RunCommand("script");
}

void LoadSetupFrom(CCommandProcessor& processor, IPlatformServices& platform, const std::string& path)
{
    CScriptRunner(processor, platform, processor.GetScriptProgress()).Run(path, std::string());
}

QMenu* ContextMenuAt(const CMainMenu& menu, const QPoint& point, const std::function<QRect(int id)>& controlRect)
{
    // The result is null when the path does not lead to a submenu.
    return menu.RegsMenu(ContextMenuPath(point, controlRect));
}
