/*
 * Installs a hook that records each formatted print, then compares the recorded lines with the
 * pieces expected from PrintConsoleLines.
 */
#include "Runtime/Logging/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_Prints;

    int Capture(int consoleType, const char* format, va_list args)
    {
        // Type 5 and this format show that the text came through printf_console as an argument, so
        // percent signs in it are not interpreted.
        EXPECT_EQ(consoleType, 5);
        EXPECT_STREQ(format, "%s\n");
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_Prints.push_back(buffer);
        // Answering 0 suppresses the default output, so the captured lines do not reach standard
        // output.
        return 0;
    }

    std::vector<std::string> PrintLines(const std::string& text, int maxLength)
    {
        // Emptied on each call, as the cases share one vector.
        s_Prints.clear();
        SetConsoleHooks({&Capture});
        PrintConsoleLines(text.c_str(), maxLength);
        SetConsoleHooks({});
        return s_Prints;
    }
}

TEST(ConsoleTests, PrintConsoleLinesSplitsLinesAndChunks)
{
    // -1 selects the default limit of 1,023, and 3000 = 1023 + 1023 + 954.
    std::vector<std::string> chunks = PrintLines(std::string(3000, 'x'), -1);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0], std::string(1023, 'x') + "\n");
    EXPECT_EQ(chunks[1], std::string(1023, 'x') + "\n");
    EXPECT_EQ(chunks[2], std::string(954, 'x') + "\n");

    struct Case { const char* name; const char* text; int maxLength; std::vector<std::string> expected; };
    const Case cases[] = {
        { "leading and repeated breaks are skipped", "\r\n\nab\r\n\r\ncd\n", -1, { "ab\n", "cd\n" } },
        { "a chunk ends where the limit cuts the line", "abcdefg\nhi", 3, { "abc\n", "def\n", "g\n", "hi\n" } },
        { "only breaks", "\n\r\n", -1, {} },
        { "empty", "", -1, {} },
        { "a limit of 0 behaves like -1 instead of looping", "abc", 0, { "abc\n" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintLines(c.text, c.maxLength), c.expected);
    }
}
