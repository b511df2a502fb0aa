/*
 * Reads and writes whole files in binary mode, and changes the working folder or an environment
 * variable for an object's lifetime. Both are process-wide, so nested objects must end in reverse
 * order.
 */
#include "support/Files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace testsupport
{
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a write error that shows only then is still caught by fail().
    out.close();
    return !out.fail();
}

std::uintmax_t FileSize(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}
}

CTempDir::CTempDir()
{
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "vxb-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    // Leaves the folder before deleting it; the error code keeps file system failures from
    // throwing out of the destructor.
    std::filesystem::current_path(m_previous, ec);
    std::filesystem::remove_all(m_path, ec);
}

CScopedEnv::CScopedEnv(const std::string& name, const std::string& value) : m_name(name)
{
    if (const char* old = std::getenv(name.c_str()))
    {
        // Tells a variable that was set but empty from one that was not set.
        m_bHad = true;
        m_old = old;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

CScopedEnv::~CScopedEnv()
{
    if (m_bHad)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}
