/*
 * Holds the whole menu bar as constant tables and answers lookups about it. The entries nest
 * through spans, from kMainMenu down to the value lists, and one recursive walk on first use turns
 * them into an index by command number and by field. The lookup functions read that index, so an
 * item added to a table shows up in them without further code. A value item stores only its
 * number: the value it sets is its place in its list, and its text comes from the field's value
 * texts.
 */
#include "MenuTable.h"

#include "FieldTexts.h"

#include "console/ControlIds.h"

#include <map>

namespace
{
constexpr SMenuEntry Item(int id, const char* text)
{
    return {EMenuKind::Command, id, text};
}

constexpr SMenuEntry Separator()
{
    return {EMenuKind::Separator, 0, ""};
}

constexpr SMenuEntry Port(int id, const char* text)
{
    return {EMenuKind::Port, id, text};
}

constexpr SMenuEntry Toggle(int id, const char* text, const char* field)
{
    return {EMenuKind::Toggle, id, text, field};
}

// A value item's text is its field's value text (FieldTexts).
constexpr SMenuEntry Value(int id)
{
    return {EMenuKind::Value, id, nullptr};
}

constexpr SMenuEntry Popup(const char* text, std::span<const SMenuEntry> children)
{
    // The null field marks a plain submenu, which the index walk uses to tell it from a submenu of
    // values. The span only refers to the children, so they must be arrays that live as long as
    // the table.
    return {EMenuKind::Popup, 0, text, nullptr, children};
}

// A submenu whose k-th value item sets field to k; share picks one of the
// field's text lists.
constexpr SMenuEntry Values(const char* text, const char* field, std::span<const SMenuEntry> items,
                            const char* share = "")
{
    return {EMenuKind::Popup, 0, text, field, items, share};
}

// The same with each item's first letter as its mnemonic ("&slow").
constexpr SMenuEntry ValuesWithMnemonics(const char* text, const char* field, std::span<const SMenuEntry> items)
{
    return {EMenuKind::Popup, 0, text, field, items, "", true};
}

// clang-format off
constexpr SMenuEntry kFile[] = {
    Item(kCommandSaveSetup, "&Save Setup..."),
    Item(kCommandLoadSetup, "&Load Setup..."),
    Separator(),
    Item(kCommandExit, "E&xit"),
};

// The order gives the port number: the walk counts these items from 1, so 32773 stands for port 3.
constexpr SMenuEntry kPort[] = {
    Port(32771, "COM&1"),
    Port(32772, "COM&2"),
    Port(32773, "COM&3"),
    Port(32774, "COM&4"),
};

// RX Suppression
constexpr SMenuEntry kRsThd[] = {Value(32777), Value(32779), Value(32780)};
constexpr SMenuEntry kRDbtS[] = {Value(32782), Value(32783), Value(32784), Value(32785)};
constexpr SMenuEntry kRDSRmp[] = {Value(32786), Value(32787)};
constexpr SMenuEntry kRxSuppression[] = {
    Toggle(32775, "RS&D", "RSD"),
    Values("RS&Thd", "RSThd", kRsThd),
    Values("RDbt&S", "RDbtS", kRDbtS),
    ValuesWithMnemonics("RDS&Rmp", "RDSRmp", kRDSRmp),
};

// TX Suppression
constexpr SMenuEntry kTSThd[] = {Value(32789), Value(32790), Value(32791), Value(32792)};
// Order matters here and in the other value lists, as the place in the list is the raw value:
// 32793 sets TDbtS to 0 and 32800 sets it to 7.
constexpr SMenuEntry kTDbtS[] = {
    Value(32793), Value(32794), Value(32795), Value(32796),
    Value(32797), Value(32798), Value(32799), Value(32800),
};
constexpr SMenuEntry kTDSRmp[] = {Value(32801), Value(32802)};
constexpr SMenuEntry kTSAtt[] = {Value(32803), Value(32804), Value(32805)};
constexpr SMenuEntry kTSBias[] = {Value(32806), Value(32807), Value(32808)};
constexpr SMenuEntry kTSMde[] = {Value(32809), Value(32810)};
constexpr SMenuEntry kTxSuppression[] = {
    Toggle(32788, "TS&D", "TSD"),
    Values("TS&Thd", "TSThd", kTSThd),
    Values("TDbt&S", "TDbtS", kTDbtS),
    ValuesWithMnemonics("TDS&Rmp", "TDSRmp", kTDSRmp),
    Values("TS&Att", "TSAtt", kTSAtt),
    Values("TS&Bias", "TSBias", kTSBias),
    Values("TS&Mde", "TSMde", kTSMde),
};

// Network EC
constexpr SMenuEntry kNCC[] = {Value(32812), Value(32813), Value(32814)};
constexpr SMenuEntry kNErle[] = {Value(32815), Value(32816), Value(32817)};
constexpr SMenuEntry kNFNse[] = {Value(32818), Value(32819), Value(32820)};
// Must stay in step with kAecTaps, as both lists set Taps: 32822 and 32838 are each second in
// their list and both set it to 1.
constexpr SMenuEntry kNecTaps[] = {Value(32821), Value(32822), Value(32823), Value(32824)};
constexpr SMenuEntry kNetworkEc[] = {
    Toggle(32811, "NEC&D", "NECD"),
    ValuesWithMnemonics("NC&C", "NCC", kNCC),
    Values("N&Erle", "NErle", kNErle),
    Values("N&FNse", "NFNse", kNFNse),
    Values("&Taps", "Taps", kNecTaps, "NEC"),
    Toggle(32825, "&AuNECD", "AuNECD"),
};

// Acoustic EC; its Taps items set the same field as the NEC ones, seen from
// the AEC's share.
constexpr SMenuEntry kACC[] = {Value(32827), Value(32828), Value(32829)};
constexpr SMenuEntry kAErle[] = {Value(32830), Value(32831), Value(32832)};
constexpr SMenuEntry kAFNse[] = {Value(32833), Value(32834), Value(32835)};
constexpr SMenuEntry kAecTaps[] = {Value(32837), Value(32838), Value(32839), Value(32840)};
constexpr SMenuEntry kGB[] = {Value(32841), Value(32842), Value(32843), Value(32844)};
constexpr SMenuEntry kPCSen[] = {Value(32846), Value(32847)};
constexpr SMenuEntry kAcousticEc[] = {
    Toggle(32826, "AEC&D", "AECD"),
    ValuesWithMnemonics("AC&C", "ACC", kACC),
    Values("A&Erle", "AErle", kAErle),
    Values("A&FNse", "AFNse", kAFNse),
    Values("&Taps", "Taps", kAecTaps, "AEC"),
    Values("&GB", "GB", kGB),
    ValuesWithMnemonics("&PCSen", "PCSen", kPCSen),
};

// Half-Duplex
constexpr SMenuEntry kHDly[] = {Value(32849), Value(32850), Value(32851)};
constexpr SMenuEntry kRHDet[] = {Value(32855), Value(32856), Value(32857)};
constexpr SMenuEntry kTHDet[] = {Value(32858), Value(32859), Value(32860)};
constexpr SMenuEntry kHalfDuplex[] = {
    Toggle(32848, "HD&D", "HDD"),
    Values("HDl&y", "HDly", kHDly),
    Toggle(32853, "H&Hold", "HHold"),
    Toggle(32854, "&IdlTx", "IdlTx"),
    Values("&RHDet", "RHDet", kRHDet),
    Values("&THDet", "THDet", kTHDet),
};

// Controls
constexpr SMenuEntry kNseRmp[] = {Value(32925), Value(32926), Value(32927)};
constexpr SMenuEntry kControls[] = {
    Toggle(32861, "&HwlD", "HwlD"),
    Toggle(32862, "&TD", "TD"),
    Toggle(32863, "&APCD", "APCD"),
    Toggle(32864, "&NPCD", "NPCD"),
    Toggle(32865, "A&PFD", "APFD"),
    Toggle(32866, "NP&FD", "NPFD"),
    Values("Nse&Rmp", "NseRmp", kNseRmp),
};

// Gain/Volume. The TVol numbers have gaps.
constexpr SMenuEntry kRGain[] = {Value(32868), Value(32869), Value(32870), Value(32871)};
// The separator and the toggle do not count as values, so the four items above them set TGain to 0
// to 3. Mic is a field of its own that is only shown in this submenu.
constexpr SMenuEntry kTGain[] = {
    Value(32872), Value(32873), Value(32874), Value(32875),
    Separator(),
    Toggle(32867, "&Mic", "Mic"),
};
constexpr SMenuEntry kASdt[] = {Value(32876), Value(32877), Value(32878), Value(32879)};
constexpr SMenuEntry kNSdt[] = {Value(32880), Value(32881), Value(32882), Value(32883)};
constexpr SMenuEntry kRVol[] = {
    Value(32884), Value(32885), Value(32886), Value(32887),
    Value(32888), Value(32889), Value(32890), Value(32891),
    Value(32892), Value(32893), Value(32894), Value(32895),
    Value(32896), Value(32897), Value(32898), Value(32899),
};
// Values follow the place in the list and not the number, so the gaps do no harm: 32915 sets 10,
// 32917 sets 11 and 32919 sets 12.
constexpr SMenuEntry kTVol[] = {
    Value(32905), Value(32906), Value(32907), Value(32908),
    Value(32909), Value(32910), Value(32911), Value(32912),
    Value(32913), Value(32914), Value(32915), Value(32917),
    Value(32919), Value(32922), Value(32923), Value(32924),
};
constexpr SMenuEntry kGainVolume[] = {
    Values("R&Gain", "RGain", kRGain),
    Values("TGa&in", "TGain", kTGain),
    Values("&ASdt", "ASdt", kASdt),
    Values("&NSdt", "NSdt", kNSdt),
    Values("&RVol", "RVol", kRVol),
    Values("&TVol", "TVol", kTVol),
};

// Position paths index into this list and its children, such as {6, 4} for Gain/Volume and then
// RVol. Inserting or moving an entry shifts the paths of those after it.
constexpr SMenuEntry kRegs[] = {
    Popup("&RX Suppression", kRxSuppression),
    Popup("&TX Suppression", kTxSuppression),
    Popup("&Network EC", kNetworkEc),
    Popup("&Acoustic EC", kAcousticEc),
    Popup("&Half-Duplex", kHalfDuplex),
    Popup("&Controls", kControls),
    Popup("&Gain/Volume", kGainVolume),
};

constexpr SMenuEntry kView[] = {
    Item(kCommandRegisterDialog, "&Register Dialog..."),
    Item(kCommandDebuggerDialog, "&Debugger Dialog..."),
};

constexpr SMenuEntry kHelp[] = {
    Item(kCommandAbout, "&About VXB2710..."),
};

// "&Regs" must stay at the index given by kRegsMenuPosition, because the menu bar finds the Regs
// menu by counting these entries.
constexpr SMenuEntry kMainMenu[] = {
    Popup("&File", kFile),
    Popup("&Port", kPort),
    Popup("&Regs", kRegs),
    Popup("&View", kView),
    Popup("&Help", kHelp),
};
// clang-format on

// What the menu bar says about each number and each field, from one walk:
// the items by kind, what each Regs item does, and each field's marks.
struct SMenuIndex
{
    // In table order, which is also the order in which the port numbers are later listed.
    std::vector<SMenuItem> items;
    // Only toggles and value items are entered; File, Port, View and Help items are not. The map's
    // sorted keys also give the lowest and highest Regs number.
    std::map<int, SRegsCommand> commands;
    // The transparent comparison lets a lookup use a string_view without building a string first.
    std::map<std::string, SFieldMenuMarks, std::less<>> marks;
};

// Walks one level of the table and recurses into its popups. pValuePopup is the submenu whose
// values are being listed, or null in a plain one, so a value entry must sit directly inside a
// popup that names a field. path holds the menu texts down to this level, mnemonics included; each
// push is matched by a pop, so the caller gets it back unchanged.
void IndexEntries(std::span<const SMenuEntry> entries, const SMenuEntry* pValuePopup, std::vector<std::string>& path,
                  SMenuIndex& index)
{
    // Both counters start afresh in each submenu. k has to advance as the counter that builds the
    // menu texts does, or an item would set another value than the one it shows.
    int k = 0;
    int port = 0;
    for (const SMenuEntry& entry : entries)
    {
        switch (entry.eKind)
        {
        case EMenuKind::Command:
            index.items.push_back({entry.nId, entry.eKind});
            break;
        case EMenuKind::Port:
            index.items.push_back({entry.nId, entry.eKind, ++port});
            break;
        case EMenuKind::Toggle:
            index.items.push_back({entry.nId, entry.eKind});
            index.commands[entry.nId] = {EMenuKind::Toggle, entry.pszField, 0};
            // A field has room for one toggle number, so a second toggle on the same field would
            // replace the first.
            index.marks[entry.pszField].nToggle = entry.nId;
            path.push_back(entry.pszText);
            // The item's own text is added just for this copy: Mic gets "&Regs", "&Gain/Volume",
            // "TGa&in", "&Mic".
            index.marks[entry.pszField].paths.push_back(path);
            path.pop_back();
            break;
        case EMenuKind::Value:
            index.items.push_back({entry.nId, entry.eKind});
            index.commands[entry.nId] = {EMenuKind::Value, pValuePopup->pszField, k++};
            // The popup case has opened a new group before descending, so back() is the list of
            // the submenu being walked.
            index.marks[pValuePopup->pszField].valueGroups.back().push_back(entry.nId);
            break;
        case EMenuKind::Popup:
            path.push_back(entry.pszText);
            if (entry.pszField)
            {
                // Each submenu gets a group and a path of its own, even for the same field. Taps
                // ends up with two groups, 32821 to 32824 and 32837 to 32840, so that both can
                // show the mark of the one value.
                index.marks[entry.pszField].valueGroups.emplace_back();
                index.marks[entry.pszField].paths.push_back(path);
            }
            // A popup without a field passes null rather than the outer popup, so a field never
            // reaches down into nested submenus.
            IndexEntries(entry.children, entry.pszField ? &entry : nullptr, path, index);
            path.pop_back();
            break;
        case EMenuKind::Separator:
            break;
        }
    }
}

const SMenuIndex& MenuIndex()
{
    // Built at the first call and kept until the program ends, which keeps the references and
    // pointers handed out by the lookups valid.
    static const SMenuIndex index = [] {
        SMenuIndex result;
        std::vector<std::string> path;
        IndexEntries(kMainMenu, nullptr, path, result);
        return result;
    }();
    return index;
}
}

std::span<const SMenuEntry> MainMenuTable()
{
    return kMainMenu;
}

std::optional<SRegsCommand> FindRegsCommand(int id)
{
    const auto& commands = MenuIndex().commands;
    const auto it = commands.find(id);
    if (it == commands.end())
        return std::nullopt;
    return it->second;
}

const std::vector<SMenuItem>& MenuItems()
{
    return MenuIndex().items;
}

const SMenuItem* FindMenuItem(int id)
{
    // A linear search is enough for a table of this size; the pointer returned leads into the
    // index and is not the caller's to free.
    for (const SMenuItem& item : MenuItems())
    {
        if (item.nId == id)
            return &item;
    }
    return nullptr;
}

std::vector<int> PortMenuItems()
{
    std::vector<int> ports;
    for (const SMenuItem& item : MenuItems())
    {
        if (item.eKind == EMenuKind::Port)
            ports.push_back(item.nId);
    }
    return ports;
}

bool IsRegsNumber(int id)
{
    const auto& commands = MenuIndex().commands;
    // This is a range test, not a lookup: it holds from 32775 to 32927, gaps included. 32778
    // passes although FindRegsCommand finds nothing for it, while the port items from 32771 to
    // 32774 lie below. The empty check must come first, as begin() and rbegin() may not be read on
    // an empty map.
    return !commands.empty() && id >= commands.begin()->first && id <= commands.rbegin()->first;
}

SFieldMenuMarks MenuMarksOf(std::string_view field)
{
    const auto& marks = MenuIndex().marks;
    const auto it = marks.find(field);
    // A field that is not in the menu gives empty marks, so callers need no separate test. The
    // result is a copy.
    return it == marks.end() ? SFieldMenuMarks{} : it->second;
}

std::string ValueItemText(const SMenuEntry& popup, int k)
{
    // A popup without a field asks for the texts of an empty name, as a string_view must not be
    // made from a null pointer.
    const auto texts = FieldValueTexts(popup.pszField ? popup.pszField : "", popup.pszShare);
    // A value outside the list, negative ones included, falls back to its decimal number, so the
    // item still has a text.
    std::string text =
        k >= 0 && k < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(k)] : std::to_string(k);
    // The ampersand goes in front of the whole text, making its first character the mnemonic:
    // "slow" becomes "&slow".
    return popup.bMnemonics ? "&" + text : text;
}
