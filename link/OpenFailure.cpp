#include "OpenFailure.h"

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>

namespace
{
struct SReason
{
    int nError;
    const char* pszText;
};

// The system's own words are kept for everything else.
const SReason kReasons[] = {
    {ENOENT, "No such device"},
    {ENODEV, "No such device"},
    {ENXIO, "No such device"},
    // TIOCEXCL makes a second open fail with EBUSY, our flock with EWOULDBLOCK.
    {EBUSY, "in use by another program"},
    {EWOULDBLOCK, "in use by another program"},
    {ENOTTY, "not a serial device"},
};

// Serial devices belong to a group (dialout on Debian) whose members may
// open them; name it when it is not root's.
std::string PermissionText(const std::string& path)
{
    std::string text = "Permission denied";
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || st.st_gid == 0)
        return text;
    if (const group* groupEntry = ::getgrgid(st.st_gid); groupEntry && groupEntry->gr_name)
        text += std::string(": add your user to the group ") + groupEntry->gr_name;
    return text;
}
}

std::string OpenFailureText(int error, const std::string& path)
{
    if (error == 0)
        return "the device refused the line settings";
    if (error == EACCES || error == EPERM)
        return PermissionText(path);
    for (const SReason& reason : kReasons)
    {
        if (reason.nError == error)
            return reason.pszText;
    }
    return std::strerror(error);
}
