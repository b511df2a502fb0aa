/*
 * Gives link tests a common fixture that starts a serial log in a temporary folder before each
 * test and undoes both afterwards, together with the port variables.
 */
#pragma once

#include "support/Files.h"
#include "support/PseudoTerminal.h"
#include "support/WaitFor.h"

#include "link/SerialLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace linktest
{
// Every test runs in a fresh temporary folder with a fresh serial log.
class CLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pDir = std::make_unique<CTempDir>();
        m_tempDir = m_pDir->Path();
        CSerialLog::Start();
    }

    void TearDown() override
    {
        CSerialLog::Stop();
        // Environment variables outlive a test, so a leftover one would point the next test at
        // this one's device.
        for (int port = 1; port <= 4; ++port)
            unsetenv(("VXB2710_COM" + std::to_string(port)).c_str());
        m_pDir.reset();
    }

    static std::string Log() { return testsupport::ReadFile("rs232err.txt"); }

    std::unique_ptr<CTempDir> m_pDir;
    std::filesystem::path m_tempDir;
};
}
