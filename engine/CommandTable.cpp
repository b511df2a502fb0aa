/*
 * Holds the command table and decides from a line's first word whether the line goes to the board.
 * A row's position carries meaning: the rows before index kBuiltinCommandCount are built-ins, and
 * the lookup below searches only the rows after them, so reordering the table can change where a
 * command is run.
 */
#include "CommandTable.h"

// The texts are the board firmware's and the program's own, oddities
// included: they are shown to the user exactly as they stand.
const SCommandDef kCommandDefs[] = {
    {"?", "List command syntaxes and descriptions", "? [string(Command)]"},
    {"hardware", "Enable/disable program connection to hardware", "hardware [int({ 1 = Present, 0 = Absent })]"},
    {"delay", "Delay a number of milliseconds", "delay <value milliseconds>"},
    {"pause", "Pause execution of script, wait for user to continue", "pause"},
    {"quit", "Quit the application", "quit"},
    {"open", "Open selected COM port", "open [int(COM#)]"},
    {"close", "Close active COM port", "close"},
    {"get", "Get the value of a register bitfield", "get string(Bitfield Name)"},
    {"set", "Set the value of a register bitfield", "set string(Bitfield name) decint(Data)"},
    {"script", "Execute a script file", "script [string(Scriptfile Name) [string(Logfile Name)]]"},
    {"ver", "Read the code version", "ver"},
    {"reset", "Reset the microcontroller", "reset"},
    {"r", "Reset the VX2710", "r"},
    {"wr", "Write a VX2710 register", "wr [xxxb (b/2 = register)]"},
    {"wrb", "Write bits in a VX2710 register",
     "wrb [ab cd] (write c bits vith value d to bits beginning at bit b in VX2710 register a)"},
    {"rd", "Read the value of a register", "rd [x]"},
    {"swd", "DIP Switch down", "swd [1..8]"},
    {"swu", "DIP Switch up", "swu [1..8]"},
    {"swp", "Poll DIP Switches", "swp"},
    {"off_hook", "DAA off hook", "off_hook"},
    {"on_hook", "DAA on hook", "on_hook"},
    {"d_reset", "Reset the DTMF transceiver", "d_reset"},
    {"doff", "DTMF transmit off", "doff"},
    {"dtmf", "DTMF transmit on", "dtmf [x] (transmit tone x)"},
    {"kd", "Keypad button down event", "kd [0-e]>"},
    {"ku", "Keypad button up event", "ku [0-e]"},
    {"st", "Single tone transmit on", "st [x]"},
    {"pd", "Pushbutton down event", "pd [1..4]"},
    {"pu", "Pushbutton up event", "pu [1..4]"},
    {"vol_up", "Increment VX2710 RVol", "vol_up"},
    {"vol_down", "Decrement VX2710 RVol", "vol_down"},
    {"mute", "Mute", "mute"},
    {"unmute", "Unmute", "unmute"},
    {"save", "Save current VX2710 configuration", "save [x] (save to configuration x (0..9))"},
    {"recall", "Recall VX2710 configuration", "recall [x] (recall from configuration x (0..9))"},
    {"ring", "DAA ring event", "ring"},
    {"mwr", "Microcontroller memory write", "mwr [abcd ef g] (write ef to abcd in SRAM(g='r') or EEPROM(g='e')"},
    {"uc", "UC jumper set", "uc"},
    {"ext", "EXT jumper set", "ext"},
    {"d", "Dial number", "d {number} (up to 14 digits)"},
    {"echo_off", "Do not echo each RS-232 character", "echo_off"},
    {"echo_on", "Echo each RS-232 character", "echo_on"},
};

// Counted here because other files see the array only as an extern of unknown size and cannot
// apply sizeof to it.
const std::size_t kCommandDefCount = sizeof kCommandDefs / sizeof kCommandDefs[0];

// Adding or dropping a row stops the build until this number follows. It does not check the order:
// a built-in placed at index 10 or later would still compile and be treated as a board command.
static_assert(sizeof kCommandDefs / sizeof kCommandDefs[0] == 42);

bool IsUnlistedBoardWord(std::string_view word)
{
    // The comparison is case-sensitive, so "D" matches here while "d" does not and is found
    // through its own row.
    return word == "D" || word == "E";
}

bool IsBoardCommand(std::string_view word)
{
    if (IsUnlistedBoardWord(word))
        return true;
    // Starts at index 10, the row of "ver"; "script" at index 9 is the last row passed over.
    for (std::size_t i = kBuiltinCommandCount; i < kCommandDefCount; ++i)
        if (word == kCommandDefs[i].pszName)
            return true;
    // Built-in names, unknown words and an empty word all end here, so false alone does not tell a
    // caller that the word is a built-in.
    return false;
}
