// Waiting for a device path to come back, with real inotify on temporary
// folders: a link made anew, a folder on the way made anew, and the wait
// itself idle (the descriptor stays quiet while nothing changes).
#include "link/DeviceWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{
class DeviceWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxb-watch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::ofstream(m_dir / "node") << "";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // True when the watch's descriptor becomes readable within the time.
    static bool Wakes(const CDeviceWatch& watch, int timeoutMs)
    {
        pollfd pfd{watch.GetFd(), POLLIN, 0};
        return ::poll(&pfd, 1, timeoutMs) == 1;
    }

    std::filesystem::path m_dir;
};

TEST_F(DeviceWatchTest, WakesWhenTheNameComesBack)
{
    const std::filesystem::path name = m_dir / "board";
    CDeviceWatch watch(name.string());
    ASSERT_GE(watch.GetFd(), 0);
    EXPECT_FALSE(watch.Check());
    // Made under another name and renamed, as udev and the virtual board do.
    std::filesystem::create_symlink(m_dir / "node", m_dir / "board.tmp");
    ASSERT_TRUE(Wakes(watch, 10000));
    EXPECT_FALSE(watch.Check());
    std::filesystem::rename(m_dir / "board.tmp", name);
    ASSERT_TRUE(Wakes(watch, 10000));
    EXPECT_TRUE(watch.Check());
}

TEST_F(DeviceWatchTest, FollowsFoldersThatAreMadeAnew)
{
    // /dev/serial/by-id goes with the last USB serial device.
    const std::filesystem::path byId = m_dir / "serial" / "by-id";
    const std::filesystem::path name = byId / "usb-Test_Board-if00";
    CDeviceWatch watch(name.string());
    EXPECT_FALSE(watch.Check());
    std::filesystem::create_directories(byId);
    for (int i = 0; i < 3 && Wakes(watch, 10000); ++i)
        EXPECT_FALSE(watch.Check());
    std::filesystem::create_symlink(m_dir / "node", name);
    ASSERT_TRUE(Wakes(watch, 10000));
    EXPECT_TRUE(watch.Check());
}

TEST_F(DeviceWatchTest, StaysQuietWhileNothingChanges)
{
    CDeviceWatch watch((m_dir / "absent").string());
    EXPECT_FALSE(watch.Check());
    // The checks' own moves of the watch settle: nothing more is pending.
    while (Wakes(watch, 0))
        watch.Check();
    EXPECT_FALSE(Wakes(watch, 200));
    // Using a file beside it (opening, writing, reading) wakes nobody.
    {
        std::ofstream(m_dir / "node") << "traffic";
        std::ifstream in(m_dir / "node");
        std::string text;
        in >> text;
    }
    EXPECT_FALSE(Wakes(watch, 200));
}
}
