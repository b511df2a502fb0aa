// The register bank under two threads: the UI thread sets and reads
// bitfields while the receive thread stores the words the board echoes back.
// ThreadSanitizer checks the shared words; the test checks that the bank
// ends on the word sent last.

#include "FaultSupport.h"

#include "engine/CommandProcessor.h"
#include "link/BoardLink.h"
#include "link/SerialLog.h"

#include <gtest/gtest.h>

namespace
{
using namespace faults;

TEST(BankRaceTest, EchoedWordsAndUiChangesMeetInTheBank)
{
    CTempDir dir;
    CSerialLog::Start();
    CBoardProcess board;
    ASSERT_FALSE(board.GetSlavePath().empty());
    CScopedEnv com1("VXB2710_COM1", board.GetSlavePath());
    CFakePlatform platform;
    CCountingWindow window;
    CCommandProcessor processor(&window, &platform);
    ASSERT_EQ(processor.RunCommand("open"), "1");

    constexpr int kRounds = 2000;
    const std::size_t before = window.Count();
    int value = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        value = i % 16;
        EXPECT_EQ(processor.RunCommand("set RVol " + std::to_string(value)), std::to_string(value));
        processor.RunCommand("set TVol " + std::to_string(15 - value));
        processor.GetBitfield("ACC", 1);
        int word = 0;
        processor.GetRegister(1, word, 1);
    }
    // Each "set" prints "Sent command: ...", its success line and, when the
    // board's echo comes back, "-> wr ...". The link shows a run of received
    // lines before it stores their words, so the last line shown does not
    // mean its word is in; each prompt is counted after the word before it,
    // so once every sent line is answered every echo has stored its word and
    // the last ones are the words sent last.
    const std::size_t expected = before + 3 * 2 * kRounds;
    EXPECT_TRUE(WaitFor([&] { return window.Count() >= expected; })) << window.Count() << " of " << expected;
    const CBoardLink& link = *processor.GetBoardLink();
    EXPECT_TRUE(WaitFor([&] { return link.GetLinesAnswered() == link.GetLinesSent(); }))
        << link.GetLinesAnswered() << " of " << link.GetLinesSent() << " lines answered";
    EXPECT_EQ(window.Count(), expected);
    EXPECT_EQ(processor.GetBitfield("RVol", 1), value);
    EXPECT_EQ(processor.GetBitfield("TVol", 1), 15 - value);
    processor.RunCommand("close");
    CSerialLog::Stop();
}
}
