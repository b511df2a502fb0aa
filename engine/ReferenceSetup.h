#pragma once

#include "SetupReader.h"

#include <string>
#include <vector>

class IPlatformServices;

// What the difference marks compare the registers with: nothing (marks
// off), the power-up words, or the words a setup file leaves.
enum class EReferenceKind
{
    Off,
    PowerUp,
    File,
};

struct SReference
{
    EReferenceKind eKind = EReferenceKind::PowerUp;
    std::string strPath; // the setup file, for File only
    SetupWords anWords = PowerUpWords();

    // "power-up", or the setup file's name ("tuned.txt").
    std::string Name() const;
    // How a help text introduces the reference's value: "power-up" or
    // "reference (tuned.txt)".
    std::string Label() const;
};

// The outcome of taking a reference. When a setup file cannot be read the
// reference is Off and strError says what and why ("FILE: message").
struct SReferenceRead
{
    SReference reference;
    std::string strError;
    // Lines of a readable file that were skipped, as ReadSetup reports them.
    std::vector<std::string> astrDiagnostics;
};

// path is used for File only.
SReferenceRead ReadReference(EReferenceKind kind, const std::string& path);

// The choice is kept in the settings section "DifferenceMarks": entry
// "Reference" ("off", "power-up" or "file") and, for a file, entry "File".
inline constexpr const char* kReferenceSection = "DifferenceMarks";

void RememberReference(IPlatformServices& platform, EReferenceKind kind, const std::string& path);
// The remembered choice, read again; power-up when none is remembered.
SReferenceRead ReadRememberedReference(IPlatformServices& platform);

// Register bits that differ between two sets of words (bits 15..4, by
// register). A field differs when it has a differing bit.
SetupWords DifferingBits(const SetupWords& current, const SetupWords& reference);
