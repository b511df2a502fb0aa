#pragma once

// Whole files read and written in one go, and a fresh working folder.

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport
{
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// False when the file could not be written whole.
bool WriteFile(const std::filesystem::path& path, const std::string& text);
// 0 when the file does not exist.
std::uintmax_t FileSize(const std::filesystem::path& path);
}

// A fresh folder that is the working directory while the object lives.
class CTempDir
{
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

// Sets an environment variable and restores it afterwards.
class CScopedEnv
{
public:
    CScopedEnv(const std::string& name, const std::string& value);
    ~CScopedEnv();
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_bHad = false;
};
