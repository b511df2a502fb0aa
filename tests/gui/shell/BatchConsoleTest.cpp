#include "app/BatchConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string Contents(std::FILE* pFile)
{
    std::fflush(pFile);
    std::rewind(pFile);
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
        text.append(buffer, read);
    return text;
}

// Lines as the receive thread sends them: each its own burst that waits for
// nothing.
void BoardSends(CBatchConsole& console, const std::vector<std::string>& lines)
{
    std::thread board([&] {
        for (const std::string& line : lines)
        {
            console.BeginPrintBurst();
            console.SendPrint(line, 1);
            console.EndPrintBurst(EBurstWait::None);
        }
    });
    board.join();
}
}

// The start port opens while the processor is constructed, so the board
// may talk before the console is attached: those lines are shown, the
// processor's own start-up and shutdown prints are not.
TEST(BatchConsole, BoardLinesBeforeAttachAreShownTheProcessorsStartAndEndAreNot)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        CBatchConsole console(out);
        console.SendPrint("Opened COM2", 1);
        BoardSends(console, {"-> the board's first line", "-> and its second"});
        console.Attach(nullptr);
        console.ServicePendingPrints();
        BoardSends(console, {"-> a line during the script"});
        console.ServicePendingPrints();
        console.SendPrint("a script's own line", 1);
        console.Detach();
        console.SendPrint("COM2 now closed.", 1);
        BoardSends(console, {"-> a line after the end"});
        console.ServicePendingPrints();
        console.Shutdown();
    }
    EXPECT_EQ(Contents(out),
              "-> the board's first line\n-> and its second\n-> a line during the script\n"
              "a script's own line\n");
    std::fclose(out);
}
