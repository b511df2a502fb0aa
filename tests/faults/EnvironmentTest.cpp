// A hostile environment: the serial log cannot be created (the working
// directory is gone), and, for the batch program, a settings file with a
// garbage port. The program must work on without the log and fall back to
// COM1.

#include "FaultSupport.h"

#include "engine/CommandProcessor.h"
#include "link/SerialLog.h"

#include <gtest/gtest.h>

namespace
{
using namespace faults;

const std::string kVersion = "VXB2710 firmware version 1.0 (virtual)";

// The working directory of this process is removed while we are in it, so
// nothing can be created there; put back afterwards.
class CDeletedWorkingDirectory
{
public:
    CDeletedWorkingDirectory() : m_previous(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxb-gone-XXXXXX").string();
        if (mkdtemp(pattern.data()))
        {
            std::filesystem::current_path(pattern);
            std::filesystem::remove(pattern);
        }
    }
    ~CDeletedWorkingDirectory()
    {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
    }
    CDeletedWorkingDirectory(const CDeletedWorkingDirectory&) = delete;
    CDeletedWorkingDirectory& operator=(const CDeletedWorkingDirectory&) = delete;

private:
    std::filesystem::path m_previous;
};

TEST(EnvironmentTest, PortWorksWithoutTheSerialLog)
{
    CBoardProcess board;
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    CDeletedWorkingDirectory gone;
    CSerialLog::Start();
    EXPECT_FALSE(std::filesystem::exists("rs232err.txt"));

    CFakePlatform platform;
    CCountingWindow window;
    window.Watch("-> " + kVersion);
    window.Watch("Sent command: ver\r");
    {
        CCommandProcessor processor(&window, &platform);
        EXPECT_EQ(processor.RunCommand("open"), "1");
        processor.RunCommand("ver");
        EXPECT_EQ(window.Seen("Sent command: ver\r"), 1);
        EXPECT_TRUE(WaitFor([&] { return window.Seen("-> " + kVersion) == 1; }));
        processor.RunCommand("close");
    }
    CSerialLog::Stop();
}
}
