#include "MenuTable.h"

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

constexpr SMenuEntry Value(int id, const char* text)
{
    return {EMenuKind::Value, id, text};
}

constexpr SMenuEntry Popup(const char* text, std::span<const SMenuEntry> children, const char* field = nullptr)
{
    return {EMenuKind::Popup, 0, text, field, children};
}

constexpr SMenuEntry kFile[] = {
    Item(32929, "&Save Setup..."),
    Item(32930, "&Load Setup..."),
    Separator(),
    Item(57665, "E&xit"),
};

constexpr SMenuEntry kPort[] = {
    Port(32771, "COM&1"),
    Port(32772, "COM&2"),
    Port(32773, "COM&3"),
    Port(32774, "COM&4"),
};

// RX Suppression
constexpr SMenuEntry kRsThd[] = {Value(32777, "6 dB"), Value(32779, "9 dB"), Value(32780, "12 dB")};
constexpr SMenuEntry kRDbtS[] = {Value(32782, "0 dB"), Value(32783, "3 dB"), Value(32784, "6 dB"), Value(32785, "9 dB")};
constexpr SMenuEntry kRDSRmp[] = {Value(32786, "&slow"), Value(32787, "&normal")};
constexpr SMenuEntry kRxSuppression[] = {
    Toggle(32775, "RS&D", "RSD"),
    Popup("RS&Thd", kRsThd, "RSThd"),
    Popup("RDbt&S", kRDbtS, "RDbtS"),
    Popup("RDS&Rmp", kRDSRmp, "RDSRmp"),
};

// TX Suppression
constexpr SMenuEntry kTSThd[] = {Value(32789, "15 dB"), Value(32790, "12 dB"), Value(32791, "9 dB"), Value(32792, "18 dB")};
constexpr SMenuEntry kTDbtS[] = {
    Value(32793, "0 dB"), Value(32794, "3 dB"), Value(32795, "6 dB"), Value(32796, "9 dB"),
    Value(32797, "12 dB"), Value(32798, "15 dB"), Value(32799, "18 dB"), Value(32800, "21 dB"),
};
constexpr SMenuEntry kTDSRmp[] = {Value(32801, "&slow"), Value(32802, "&normal")};
constexpr SMenuEntry kTSAtt[] = {Value(32803, "18 dB"), Value(32804, "12 dB"), Value(32805, "24 dB")};
constexpr SMenuEntry kTSBias[] = {Value(32806, "18 dB"), Value(32807, "15 dB"), Value(32808, "21 dB")};
constexpr SMenuEntry kTSMde[] = {Value(32809, "squelch"), Value(32810, "normal")};
constexpr SMenuEntry kTxSuppression[] = {
    Toggle(32788, "TS&D", "TSD"),
    Popup("TS&Thd", kTSThd, "TSThd"),
    Popup("TDbt&S", kTDbtS, "TDbtS"),
    Popup("TDS&Rmp", kTDSRmp, "TDSRmp"),
    Popup("TS&Att", kTSAtt, "TSAtt"),
    Popup("TS&Bias", kTSBias, "TSBias"),
    Popup("TS&Mde", kTSMde, "TSMde"),
};

// Network EC
constexpr SMenuEntry kNCC[] = {Value(32812, "&Normal"), Value(32813, "&Clear"), Value(32814, "&Freeze")};
constexpr SMenuEntry kNErle[] = {Value(32815, "24 dB"), Value(32816, "18 dB"), Value(32817, "30 dB")};
constexpr SMenuEntry kNFNse[] = {Value(32818, "zero"), Value(32819, "-42 dB"), Value(32820, "-54 dB")};
constexpr SMenuEntry kNecTaps[] = {Value(32821, "8 ms"), Value(32822, "16 ms"), Value(32823, "24 ms"), Value(32824, "32 ms")};
constexpr SMenuEntry kNetworkEc[] = {
    Toggle(32811, "NEC&D", "NECD"),
    Popup("NC&C", kNCC, "NCC"),
    Popup("N&Erle", kNErle, "NErle"),
    Popup("N&FNse", kNFNse, "NFNse"),
    Popup("&Taps", kNecTaps, "Taps"),
    Toggle(32825, "&AuNECD", "AuNECD"),
};

// Acoustic EC; its Taps items set the same field as the NEC ones, seen from
// the AEC's share.
constexpr SMenuEntry kACC[] = {Value(32827, "&Normal"), Value(32828, "&Clear"), Value(32829, "&Freeze")};
constexpr SMenuEntry kAErle[] = {Value(32830, "24 dB"), Value(32831, "18 dB"), Value(32832, "30 dB")};
constexpr SMenuEntry kAFNse[] = {Value(32833, "zero"), Value(32834, "-42 dB"), Value(32835, "-54 dB")};
constexpr SMenuEntry kAecTaps[] = {Value(32837, "55.5 ms"), Value(32838, "47.5 ms"), Value(32839, "39.5 ms"), Value(32840, "31.5 ms")};
constexpr SMenuEntry kGB[] = {Value(32841, "0.00 dB/ms"), Value(32842, "0.75 dB/ms"), Value(32843, "0.38 dB/ms"), Value(32844, "0.19 dB/ms")};
constexpr SMenuEntry kPCSen[] = {Value(32846, "&high"), Value(32847, "&low")};
constexpr SMenuEntry kAcousticEc[] = {
    Toggle(32826, "AEC&D", "AECD"),
    Popup("AC&C", kACC, "ACC"),
    Popup("A&Erle", kAErle, "AErle"),
    Popup("A&FNse", kAFNse, "AFNse"),
    Popup("&Taps", kAecTaps, "Taps"),
    Popup("&GB", kGB, "GB"),
    Popup("&PCSen", kPCSen, "PCSen"),
};

// Half-Duplex
constexpr SMenuEntry kHDly[] = {Value(32849, "200 ms"), Value(32850, "100 ms"), Value(32851, "150 ms")};
constexpr SMenuEntry kRHDet[] = {Value(32855, "6 dB"), Value(32856, "9 dB"), Value(32857, "12 dB")};
constexpr SMenuEntry kTHDet[] = {Value(32858, "6 dB"), Value(32859, "9 dB"), Value(32860, "12 dB")};
constexpr SMenuEntry kHalfDuplex[] = {
    Toggle(32848, "HD&D", "HDD"),
    Popup("HDl&y", kHDly, "HDly"),
    Toggle(32853, "H&Hold", "HHold"),
    Toggle(32854, "&IdlTx", "IdlTx"),
    Popup("&RHDet", kRHDet, "RHDet"),
    Popup("&THDet", kTHDet, "THDet"),
};

// Controls
constexpr SMenuEntry kNseRmp[] = {Value(32925, "3 dB/s"), Value(32926, "6 dB/s"), Value(32927, "12 dB/s")};
constexpr SMenuEntry kControls[] = {
    Toggle(32861, "&HwlD", "HwlD"),
    Toggle(32862, "&TD", "TD"),
    Toggle(32863, "&APCD", "APCD"),
    Toggle(32864, "&NPCD", "NPCD"),
    Toggle(32865, "A&PFD", "APFD"),
    Toggle(32866, "NP&FD", "NPFD"),
    Popup("Nse&Rmp", kNseRmp, "NseRmp"),
};

// Gain/Volume. The volumes read 30 - 3v dB for v = 0 to 14 and "mute" at 15;
// the TVol numbers have gaps.
constexpr SMenuEntry kRGain[] = {Value(32868, "0 dB"), Value(32869, "6 dB"), Value(32870, "9.5 dB"), Value(32871, "12 dB")};
constexpr SMenuEntry kTGain[] = {
    Value(32872, "0 dB"), Value(32873, "6 dB"), Value(32874, "9.5 dB"), Value(32875, "12 dB"),
    Separator(),
    Toggle(32867, "&Mic", "Mic"),
};
constexpr SMenuEntry kASdt[] = {Value(32876, "none"), Value(32877, "-24 dB"), Value(32878, "-18 dB"), Value(32879, "-12 dB")};
constexpr SMenuEntry kNSdt[] = {Value(32880, "none"), Value(32881, "-24 dB"), Value(32882, "-18 dB"), Value(32883, "-12 dB")};
constexpr SMenuEntry kRVol[] = {
    Value(32884, "+30 dB"), Value(32885, "+27 dB"), Value(32886, "+24 dB"), Value(32887, "+21 dB"),
    Value(32888, "+18 dB"), Value(32889, "+15 dB"), Value(32890, "+12 dB"), Value(32891, "+9 dB"),
    Value(32892, "+6 dB"), Value(32893, "+3 dB"), Value(32894, "0 dB"), Value(32895, "-3 dB"),
    Value(32896, "-6 dB"), Value(32897, "-9 dB"), Value(32898, "-12 dB"), Value(32899, "mute"),
};
constexpr SMenuEntry kTVol[] = {
    Value(32905, "+30 dB"), Value(32906, "+27 dB"), Value(32907, "+24 dB"), Value(32908, "+21 dB"),
    Value(32909, "+18 dB"), Value(32910, "+15 dB"), Value(32911, "+12 dB"), Value(32912, "+9 dB"),
    Value(32913, "+6 dB"), Value(32914, "+3 dB"), Value(32915, "0 dB"), Value(32917, "-3 dB"),
    Value(32919, "-6 dB"), Value(32922, "-9 dB"), Value(32923, "-12 dB"), Value(32924, "mute"),
};
constexpr SMenuEntry kGainVolume[] = {
    Popup("R&Gain", kRGain, "RGain"),
    Popup("TGa&in", kTGain, "TGain"),
    Popup("&ASdt", kASdt, "ASdt"),
    Popup("&NSdt", kNSdt, "NSdt"),
    Popup("&RVol", kRVol, "RVol"),
    Popup("&TVol", kTVol, "TVol"),
};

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
    Item(32931, "&Register Dialog..."),
    Item(32932, "&Debugger Dialog..."),
};

constexpr SMenuEntry kHelp[] = {
    Item(57664, "&About VXB2710..."),
};

constexpr SMenuEntry kMainMenu[] = {
    Popup("&File", kFile),
    Popup("&Port", kPort),
    Popup("&Regs", kRegs),
    Popup("&View", kView),
    Popup("&Help", kHelp),
};

void CollectRegsCommands(std::span<const SMenuEntry> entries, const char* valueField,
                         std::map<int, SRegsCommand>& commands)
{
    int k = 0;
    for (const SMenuEntry& entry : entries)
    {
        switch (entry.eKind)
        {
        case EMenuKind::Toggle:
            commands[entry.nId] = {EMenuKind::Toggle, entry.pszField, 0};
            break;
        case EMenuKind::Value:
            commands[entry.nId] = {EMenuKind::Value, valueField ? valueField : "", k++};
            break;
        case EMenuKind::Popup:
            CollectRegsCommands(entry.children, entry.pszField, commands);
            break;
        case EMenuKind::Command:
        case EMenuKind::Separator:
        case EMenuKind::Port:
            break;
        }
    }
}
}

std::span<const SMenuEntry> MainMenuTable()
{
    return kMainMenu;
}

std::optional<SRegsCommand> FindRegsCommand(int id)
{
    static const std::map<int, SRegsCommand> commands = [] {
        std::map<int, SRegsCommand> result;
        CollectRegsCommands(kMainMenu[kRegsMenuPosition].children, nullptr, result);
        return result;
    }();
    const auto it = commands.find(id);
    if (it == commands.end())
        return std::nullopt;
    return it->second;
}
