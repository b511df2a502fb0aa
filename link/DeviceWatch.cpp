#include "DeviceWatch.h"

#include <array>
#include <cstdlib>
#include <filesystem>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What makes a name on the way appear or go, and what udev does to a new
// node; never opens, reads or writes, so our own use of the device and its
// traffic wake nobody.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kNodeEvents = IN_ATTRIB | IN_DELETE_SELF;

bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// The deepest folder of the path that exists now.
std::string ExistingFolder(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    while (!folder.empty() && !Exists(folder.string()))
        folder = folder.parent_path();
    return folder.empty() ? std::string("/") : folder.string();
}

}

std::string DeviceNode(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string node = resolved;
    std::free(resolved);
    return node;
}

CDeviceWatch::CDeviceWatch(std::string path) : m_strPath(std::move(path))
{
    m_hNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Rewatch();
}

CDeviceWatch::~CDeviceWatch()
{
    if (m_hNotify >= 0)
        ::close(m_hNotify);
}

int CDeviceWatch::GetFd() const
{
    return m_hNotify;
}

bool CDeviceWatch::Check()
{
    if (m_hNotify >= 0)
    {
        alignas(inotify_event) std::array<char, 4096> events;
        while (::read(m_hNotify, events.data(), events.size()) > 0)
        {
        }
    }
    Rewatch();
    return Exists(m_strPath);
}

void CDeviceWatch::Rewatch()
{
    if (m_hNotify < 0)
        return;
    // Adding a watch that exists changes nothing and queues no event, so a
    // folder deleted and made anew between two checks is watched again.
    // Removing one queues an event, so that happens only when the folder or
    // node changed: the check it causes finds nothing to move and settles.
    const std::string folder = ExistingFolder(m_strPath);
    if (folder != m_strFolder)
        Unwatch(m_nFolderWatch);
    m_strFolder = folder;
    m_nFolderWatch = inotify_add_watch(m_hNotify, folder.c_str(), kFolderEvents);

    const std::string node = DeviceNode(m_strPath);
    if (node != m_strNode)
        Unwatch(m_nNodeWatch);
    m_strNode = node;
    if (!node.empty())
        m_nNodeWatch = inotify_add_watch(m_hNotify, node.c_str(), kNodeEvents);
}

void CDeviceWatch::Unwatch(int& watch)
{
    if (watch >= 0)
        inotify_rm_watch(m_hNotify, watch);
    watch = -1;
}
