#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Kinds of entry in the menu bar.
enum class EMenuKind
{
    Command, // plain command item
    Separator,
    Toggle, // flips its bitfield; check mark when the field is 1
    Value,  // sets its submenu's bitfield to the item's index; radio mark
    Port,   // opens a COM port; radio mark on the open port
    Popup,  // a submenu; pszField names the bitfield of a value submenu
};

// One entry of the menu bar. Popups list their entries in menu order.
struct SMenuEntry
{
    EMenuKind eKind;
    int nId;                        // command number, 0 for separators and popups
    const char* pszText;            // "&" marks the mnemonic; null for value items
    const char* pszField = nullptr; // toggle: its bitfield; popup: the value field, if any
    std::span<const SMenuEntry> children = {};
    const char* pszShare = ""; // value popup: which of its field's text lists
    bool bMnemonics = false;   // value popup: items take their first letter as mnemonic
};

// The top level of the menu bar: "&File", "&Port", "&Regs", "&View", "&Help".
std::span<const SMenuEntry> MainMenuTable();

// Position of "&Regs" on the menu bar.
inline constexpr int kRegsMenuPosition = 2;

// Every item of the menu bar that sends a command, in menu order; nPort is
// a Port item's port number, 1 for COM1.
struct SMenuItem
{
    int nId;
    EMenuKind eKind; // Command, Port, Toggle or Value
    int nPort = 0;
};
const std::vector<SMenuItem>& MenuItems();
// The item with this number; null for numbers no item sends.
const SMenuItem* FindMenuItem(int id);

// The Port items by port number, COM1 first.
std::vector<int> PortMenuItems();

// Whether id lies in the Regs menu's numbering, from its first item to its
// last; not every number there has an item.
bool IsRegsNumber(int id);

// What a Regs item does: a toggle flips bit 0 of its field, a value item runs
// "set <field> <k>" with k its index among its submenu's values.
struct SRegsCommand
{
    EMenuKind eKind; // Toggle or Value
    std::string strField;
    int nValue = 0;
};

// The action of Regs item id; empty for numbers that have no item.
std::optional<SRegsCommand> FindRegsCommand(int id);

// The marks the refresh keeps for a field: its toggle item, and the items of
// each value submenu that sets it, by value. paths names the toggle item and
// each value submenu from the menu bar down, for example {"&Regs",
// "&Gain/Volume", "&RVol"}.
struct SFieldMenuMarks
{
    int nToggle = 0;
    std::vector<std::vector<int>> valueGroups;
    std::vector<std::vector<std::string>> paths;
};
SFieldMenuMarks MenuMarksOf(std::string_view field);

// The text of the k-th value item of a value submenu: its field's value
// text, with a mnemonic where the submenu has them.
std::string ValueItemText(const SMenuEntry& popup, int k);
