// Reads the input as a setup file and checks the reader against the real
// thing: the same lines run through the command processor, with every line
// the processor sends to the board echoed back through the board link's
// line assembly, as a board with echo on does, once the line has run. The
// words the bank then holds are the reader's. Also checks that every
// diagnostic names the file and a line of it and stays short, and that every
// word names its own register.

#include "FuzzSupport.h"

#include "engine/CommandProcessor.h"
#include "engine/ExclusiveFile.h"
#include "engine/SetupReader.h"
#include "engine/TokenList.h"
#include "link/BoardLink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "setup invariant broken: %s\n", what);
    std::abort();
}

// Keeps the lines the processor could not send (there is no port): those
// are the lines a board would echo.
class CEchoWindow : public CQuietNotifyWindow
{
public:
    void SendPrint(const std::string& text, int newline) override
    {
        static const std::string kPrefix = "Error sending command: ";
        if (text.compare(0, kPrefix.size(), kPrefix) == 0)
            m_astrSent.push_back(text.substr(kPrefix.size()));
        CQuietNotifyWindow::SendPrint(text, newline);
    }

    std::deque<std::string> m_astrSent;
};

std::string FirstWord(const std::string& line)
{
    const std::string_view trimmed = TrimCommandLine(line);
    return std::string(trimmed.substr(0, trimmed.find(' ')));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterScratchFolder("vxb-fuzz-setup");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    g_bReadBackArmed = 0;
    g_nReadBackCount = 0;
    {
        std::ofstream out("setup.txt", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const SSetup setup = ReadSetup("setup.txt");
    if (text.find('\0') != std::string::npos)
    {
        if (setup.bRead)
            Fail("a file with a zero byte was read");
        return 0;
    }
    if (!setup.bRead)
        Fail("a text file was not read");

    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    lines += !text.empty() && text.back() != '\n';
    for (const std::string& diagnostic : setup.astrDiagnostics)
    {
        if (diagnostic.compare(0, 10, "setup.txt:") != 0 || diagnostic.size() > 400)
            Fail("a diagnostic does not name the file or is too long");
        const unsigned long line = std::strtoul(diagnostic.c_str() + 10, nullptr, 10);
        if (line < 1 || line > lines)
            Fail("a diagnostic names a line the file does not have");
    }
    for (int r = 0; r < kSetupRegisters; ++r)
        if (((setup.anWords[static_cast<std::size_t>(r)] >> 1) & 7) != r)
            Fail("a word does not name its register");

    // The real thing. Lines the reader does not follow on purpose stay out:
    // "script" runs other files, "hardware" stops "set" from reaching the
    // board; a read-back ("rd", anything containing it) is answered by the
    // board's own words, so the processor is given no lines after one.
    CQuietPlatform platform;
    CEchoWindow window;
    CCommandProcessor processor(&window, &platform);
    std::size_t begin = 0;
    while (begin < text.size() && text.size() < CExclusiveFile::kMaxLine)
    {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string word = FirstWord(line);
        if (word == "script" || word == "hardware")
            continue;
        std::string reply;
        processor.Execute(line, reply);
        // The echo is handed over a board line at a time: a read-back that
        // one part of a line arms, a later part could end again.
        for (; !window.m_astrSent.empty(); window.m_astrSent.pop_front())
        {
            const std::string echo = window.m_astrSent.front() + "\n";
            for (std::size_t from = 0; from < echo.size();)
            {
                const std::size_t to = std::min(echo.find('\r', from), echo.size() - 1) + 1;
                processor.GetBoardLink()->OnReceive(echo.data() + from, static_cast<int>(to - from));
                if (g_bReadBackArmed)
                    return 0;
                from = to;
            }
        }
    }
    for (int r = 0; r < kSetupRegisters; ++r)
    {
        int word = 0;
        processor.GetRegister(r, word, 1);
        if (word != setup.anWords[static_cast<std::size_t>(r)])
            Fail("the reader and the processor disagree on a word");
    }
    return 0;
}
