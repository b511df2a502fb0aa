// Floods of bytes from the board: random bytes (zero bytes, carriage
// returns, line feeds and prompts among them) and a board that never ends a
// line. Nothing may crash, memory must stay bounded, the lines before the
// flood must all arrive and the link must still work afterwards.

#include "FaultSupport.h"
#include "support/RecordingHost.h"

#include "link/BoardLink.h"
#include "link/SerialLog.h"
#include "registers/CommandHost.h"
#include "registers/RegisterBank.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>

namespace
{
using namespace faults;

constexpr std::size_t kFloodBytes = 50u << 20;
// Generous: the flood itself is 50 MB; keeping it would exceed this.
constexpr long kMemoryMargin = 100l << 20;
constexpr std::size_t kTerminalBuffer = 64u << 10;

// The board link, counting the raw bytes the receive thread hands it.
class CCountingLink : public CBoardLink
{
public:
    using CBoardLink::CBoardLink;
    void OnReceive(const char* data, int count) override
    {
        m_nReceived += static_cast<std::size_t>(count);
        CBoardLink::OnReceive(data, count);
    }
    std::atomic<std::size_t> m_nReceived{0};
};

class FloodTest : public ::testing::Test
{
protected:
    FloodTest() : m_bank(&m_host, 0), m_link(&m_host, &m_bank)
    {
        m_host.KeepAtMost(CCountingWindow::kKept, CCountingWindow::kKeptLength);
    }
    void SetUp() override
    {
        CSerialLog::Start();
        g_bReadBackArmed = 0;
        g_nReadBackCount = 0;
    }
    void TearDown() override
    {
        m_link.CloseConnection();
        CSerialLog::Stop();
    }

    std::array<int, 6> Words()
    {
        std::array<int, 6> words{};
        for (int i = 0; i < 6; ++i)
            m_bank.GetRegister(i, words[static_cast<std::size_t>(i)], 1);
        return words;
    }

    CTempDir m_dir;
    CRecordingHost m_host;
    CRegisterBank m_bank;
    CCountingLink m_link;
};

TEST_F(FloodTest, RandomFloodFromTheBoardKeepsMemoryBoundedAndTheLinkWorking)
{
    const long before = ResidentBytes();
    CBoardProcess board({"--flood", std::to_string(kFloodBytes), "--flood-random"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    ASSERT_EQ(m_link.OpenConnection(1), 1);

    // Opening purges the port, which may drop what the board sent at once:
    // at most what the terminal buffers.
    ASSERT_TRUE(WaitFor([&] { return m_link.m_nReceived >= kFloodBytes - kTerminalBuffer; }, std::chrono::seconds(150)))
        << "received " << m_link.m_nReceived << " of " << kFloodBytes << " bytes";
    EXPECT_LT(ResidentBytes() - before, kMemoryMargin);
    EXPECT_GT(m_host.Prints().Count(), 1000u);
    for (const std::string& line : m_host.Prints().Lines())
        ASSERT_EQ(line.find_first_of(std::string("\r\n>\0", 4), 3), std::string::npos) << line;

    // After the flood the board's read-back lands in the bank, whatever
    // register words the random bytes announced meanwhile. The answer can
    // share a received chunk with the flood's last bytes, and a zero byte
    // there drops the rest of that chunk, so ask again until it comes.
    const std::array<int, 6> defaults{0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};
    bool restored = false;
    for (int attempt = 0; attempt < 5 && !restored; ++attempt)
    {
        std::string rd = "rd";
        ASSERT_EQ(m_link.SendLine(rd), 1);
        restored = WaitFor([&] { return Words() == defaults; }, std::chrono::seconds(5));
    }
    EXPECT_TRUE(restored);
}

TEST_F(FloodTest, LinesBeforeARandomFloodAllArrive)
{
    CPseudoTerminal pty;
    CScopedEnv com1("VXB2710_COM1", pty.SlavePath());
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    constexpr int kLines = 1000;
    m_host.Prints().Watch("-> after the flood");

    const long before = ResidentBytes();
    const auto write = [&pty](const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();)
        {
            const ssize_t n = ::write(pty.MasterFd(), bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    };
    std::thread writer([&] {
        std::string text;
        for (int i = 0; i < kLines; ++i)
            text += "line " + std::to_string(i) + "\r\n>";
        write(text);
        std::mt19937 random(7);
        std::string block(64 * 1024, '\0');
        for (std::size_t sent = 0; sent < kFloodBytes; sent += block.size())
        {
            for (char& c : block)
                c = static_cast<char>(random());
            write(block);
        }
        write("\rafter the flood\r\n");
    });
    const bool arrived =
        WaitFor([&] { return m_host.Prints().Seen("-> after the flood") == 1; }, std::chrono::seconds(150));
    writer.join();
    ASSERT_TRUE(arrived);
    EXPECT_LT(ResidentBytes() - before, kMemoryMargin);

    const std::vector<std::string> kept = m_host.Prints().Lines();
    ASSERT_GE(kept.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(kept[static_cast<std::size_t>(i)], "-> line " + std::to_string(i));
}

// A board that ends its lines with a line feed only: no line ever ends for
// us. The partial line is bounded, so memory stays bounded and the text is
// handed on in pieces of the bound.
TEST_F(FloodTest, BoardWithoutCarriageReturnsKeepsMemoryBounded)
{
    const long before = ResidentBytes();
    CBoardProcess board({"--flood", std::to_string(kFloodBytes), "--drop-cr"});
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    ASSERT_EQ(m_link.OpenConnection(1), 1);

    // The board counts its flood before it drops the carriage returns, so a
    // little less than the flood arrives.
    ASSERT_TRUE(WaitFor([&] { return m_link.m_nReceived >= kFloodBytes / 10 * 9; }, std::chrono::seconds(150)));
    const long growth = ResidentBytes() - before;
    EXPECT_LT(growth, kMemoryMargin);
    std::printf(
        "no carriage returns: %zu bytes received, %zu pieces printed, longest %zu bytes, "
        "resident memory grew by %ld KB\n",
        m_link.m_nReceived.load(), m_host.Prints().Count(), m_host.Prints().Longest(), growth / 1024);
    // "-> " and at most one chunk beyond the bound.
    EXPECT_LE(m_host.Prints().Longest(), CBoardLink::kMaxPartial + 3 + 127);
    // Nothing is held back or lost: all but the line feeds and prompts, and
    // the last unfinished piece, has been printed.
    const std::size_t printed = m_host.Prints().Bytes() - 3 * m_host.Prints().Count();
    EXPECT_GE(printed + CBoardLink::kMaxPartial, m_link.m_nReceived / 10 * 9);
}
}
