/*
 * Builds the reference that registers are compared with, keeps the choice of it in the settings,
 * and computes which field bits differ. A remembered choice goes back through ReadReference, so a
 * setup file is read afresh each time and its words are never stored in the settings.
 */
#include "ReferenceSetup.h"

#include "PlatformServices.h"

#include <filesystem>

namespace
{
const char kEntryReference[] = "Reference";
const char kEntryFile[] = "File";

struct SKindName
{
    EReferenceKind eKind;
    const char* pszName;
};

// Used in both directions, for writing the setting and for reading it back. Changing a word here
// makes choices already stored under the old word come back as power-up.
const SKindName kKindNames[] = {
    {EReferenceKind::Off, "off"},
    {EReferenceKind::PowerUp, "power-up"},
    {EReferenceKind::File, "file"},
};

// The bits that hold fields; the register number below them never differs.
constexpr int kFieldBits = 0xFFF0;
}

std::string SReference::Name() const
{
    if (eKind == EReferenceKind::File)
        return std::filesystem::path(strPath).filename().string();
    return "power-up";
}

std::string SReference::Label() const
{
    return eKind == EReferenceKind::File ? "reference (" + Name() + ")" : Name();
}

SReferenceRead ReadReference(EReferenceKind kind, const std::string& path)
{
    // The reference starts out with the power-up words, so kinds without a file can be returned as
    // they are.
    SReferenceRead read;
    read.reference.eKind = kind;
    if (kind != EReferenceKind::File)
        return read;
    const SSetup setup = ReadSetup(path);
    if (!setup.bRead)
    {
        // The path stays empty and the words stay at power-up; only strError tells this from a
        // chosen Off.
        read.reference.eKind = EReferenceKind::Off;
        read.strError = setup.strError;
        return read;
    }
    read.reference.strPath = path;
    read.reference.anWords = setup.anWords;
    read.astrDiagnostics = setup.astrDiagnostics;
    return read;
}

void RememberReference(IPlatformServices& platform, EReferenceKind kind, const std::string& path)
{
    for (const SKindName& name : kKindNames)
    {
        if (name.eKind == kind)
            platform.WriteProfileString(kReferenceSection, kEntryReference, name.pszName);
    }
    platform.WriteProfileString(kReferenceSection, kEntryFile, kind == EReferenceKind::File ? path : "");
}

SReferenceRead ReadRememberedReference(IPlatformServices& platform)
{
    const std::string remembered = platform.GetProfileString(kReferenceSection, kEntryReference, "");
    // Stands when the stored word is missing or matches no row.
    EReferenceKind kind = EReferenceKind::PowerUp;
    for (const SKindName& name : kKindNames)
    {
        if (remembered == name.pszName)
            kind = name.eKind;
    }
    return ReadReference(kind, platform.GetProfileString(kReferenceSection, kEntryFile, ""));
}

SetupWords DifferingBits(const SetupWords& current, const SetupWords& reference)
{
    SetupWords bits{};
    // Exclusive or leaves a 1 where the words differ: 0x1230 against 0x1250 gives 0x0060, bits 5
    // and 6.
    for (std::size_t r = 0; r < bits.size(); ++r)
        bits[r] = (current[r] ^ reference[r]) & kFieldBits;
    return bits;
}
