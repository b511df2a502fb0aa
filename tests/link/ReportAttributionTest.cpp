// Which sent line a register report answers: the board ends every answer
// with its prompt, so a report that arrives after n prompts answers line
// n + 1, however the received bytes are split into chunks.
#include "LinkTestSupport.h"
#include "support/RecordingHost.h"

#include "link/BoardLink.h"
#include "registers/RegisterBank.h"

#include <cstdint>
#include <tuple>
#include <vector>

namespace
{
// Register, word before, word stored, answered line.
using Report = std::tuple<int, int, int, std::uint64_t>;

class CReportAttribution : public linktest::CLinkTest
{
protected:
    void SetUp() override
    {
        CLinkTest::SetUp();
        ASSERT_TRUE(m_pty.Ok());
        m_pty.ExportAs(1);
        m_link.SetWriteReportHook([this](int reg, int before, int word, std::uint64_t line) {
            m_reports.emplace_back(reg, before, word, line);
        });
        // The receive thread stays idle: the test hands the bytes on itself.
        ASSERT_EQ(m_link.OpenConnection(1), 1);
    }
    void TearDown() override
    {
        m_link.CloseConnection();
        CLinkTest::TearDown();
    }

    void Send(int lines)
    {
        for (int i = 0; i < lines; ++i)
        {
            std::string line = "ver";
            ASSERT_EQ(m_link.SendLine(line), 1);
        }
    }
    void Receive(const std::string& stream, std::size_t chunk)
    {
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            m_link.OnReceive(stream.data() + at, static_cast<int>(std::min(chunk, stream.size() - at)));
    }

    CPseudoTerminal m_pty{CPseudoTerminal::ESlave::Free};
    CRecordingHost m_host;
    CRegisterBank m_bank{&m_host, 0};
    CBoardLink m_link{&m_host, &m_bank};
    std::vector<Report> m_reports;
};
}

TEST_F(CReportAttribution, ReportsAnswerTheLineBeforeTheNextPrompt)
{
    // Echoes, a Reset's reports (the second line), a third line, and a
    // report after every line was answered.
    const std::string stream =
        "ver\r\nVXB2710\r\n>r\r\nwr a400\r\nwr 2a02\r\n>xy\r\nwr 0004\r\n>"
        "wr 0006\r\n>";
    for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk)
    {
        m_reports.clear();
        m_link.ForgetUnanswered();
        const std::uint64_t base = m_link.GetLinesSent();
        const std::vector<Report> expected = {{0, 0xa400, 0xa400, base + 2},
                                              {1, 0x2a02, 0x2a02, base + 2},
                                              {2, 0x0004, 0x0004, base + 3},
                                              {3, 0x0006, 0x0006, 0}};
        Send(3);
        Receive(stream, chunk);
        EXPECT_EQ(m_reports, expected) << "chunks of " << chunk;
        EXPECT_EQ(m_link.GetLinesAnswered(), m_link.GetLinesSent()) << "chunks of " << chunk;
    }
}

// A '>' echoed inside a command counts as a prompt: the rest of that answer
// is taken as answering the next line (none here), so it belongs to no
// step: undo then leaves it alone rather than reverting someone else's
// change. Prompts are never counted beyond the lines sent, so the count is
// right again once the board has caught up.
TEST_F(CReportAttribution, SurplusPromptHealsWhenTheBoardCatchesUp)
{
    Send(1);
    Receive("x>y\r\nwr a500\r\n>>", 127);
    EXPECT_EQ(m_reports, (std::vector<Report>{{0, 0xa400, 0xa500, 0}}));
    EXPECT_EQ(m_link.GetLinesAnswered(), 1u);
    m_reports.clear();
    Send(1);
    Receive("wr a600\r\n>", 127);
    EXPECT_EQ(m_reports, (std::vector<Report>{{0, 0xa500, 0xa600, 2}}));
}

TEST_F(CReportAttribution, BeforeWordIsTheBanksAndReopenForgetsUnansweredLines)
{
    Send(2);
    Receive("wr a500\r\n", 127);
    EXPECT_EQ(m_reports, (std::vector<Report>{{0, 0xa400, 0xa500, 1}}));

    // A line the board never answered: after a reopen, the next answer is
    // taken as the answer to the next line sent.
    m_link.CloseConnection();
    ASSERT_EQ(m_link.OpenConnection(1), 1);
    m_reports.clear();
    Send(1);
    Receive("wr a600\r\n>", 127);
    EXPECT_EQ(m_reports, (std::vector<Report>{{0, 0xa500, 0xa600, 3}}));

    // Register 7 is not a register: nothing is stored, nothing reported.
    m_reports.clear();
    Receive("wr 000e\r\n", 127);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(CReportAttribution, LinesThatCannotGoOutAreNotCounted)
{
    m_link.CloseConnection();
    std::string line = "ver";
    EXPECT_EQ(m_link.SendLine(line), 0);
    EXPECT_EQ(m_link.GetLinesSent(), 0u);
}
