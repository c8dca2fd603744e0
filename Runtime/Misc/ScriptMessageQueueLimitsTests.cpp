// The script-message queue's bounds, without the script runtime (no object has the paths):
// plug-in threads sending faster than frames lose what does not fit, the next delivery says
// how many once, and long names are printed cut.
#include "Runtime/Misc/ScriptMessageQueue.h"

#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
struct ScriptMessageQueueLimitsTests : ::testing::Test
{
    void SetUp() override { Deliver(); }
    void TearDown() override { Deliver(); }

    // One delivery's console lines.
    static std::vector<std::string> Deliver()
    {
        ConsoleCapture console;
        DeliverQueuedMessages();
        std::vector<std::string> texts;
        for (const CapturedLine& line : console.Lines())
            texts.push_back(line.text);
        return texts;
    }

    static size_t Count(const std::vector<std::string>& lines, const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : lines)
            count += line == text ? 1 : 0;
        return count;
    }
};

// Four threads flood the queue, by bytes (64 KiB texts) and by messages (empty texts): what
// fits waits for the frame whole and in order per thread, the rest is counted, reported once
// at the next delivery, and the next frame has room again.
TEST_F(ScriptMessageQueueLimitsTests, AFloodKeepsWhatFitsAndTheNextDeliveryCountsTheRest)
{
    const size_t perMessageText = 65536;
    const size_t bytesFit = kMaxQueuedScriptMessageBytes / (7 + 7 + perMessageText);
    const struct
    {
        size_t perThread;
        size_t textBytes;
        size_t kept;
    } cases[] = {
        {100, perMessageText, bytesFit},
        {kMaxQueuedScriptMessages / 4 + 1, 0, kMaxQueuedScriptMessages},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.textBytes);
        const std::string text(c.textBytes, 'x');
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (size_t i = 0; i < c.perThread; ++i)
                    SendMessageToScripts("Missing", "Receive", text.c_str());
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(c.kept, GetQueuedScriptMessageCount());

        const size_t dropped = 4 * c.perThread - c.kept;
        const std::vector<std::string> lines = Deliver();
        EXPECT_EQ(c.kept, Count(lines, "SendMessage: object Missing not found!\n"));
        const std::string warning = "SendMessage: " + std::to_string(dropped) + " message(s) dropped since the last frame: at most 65536 messages and 16777216 bytes wait for one frame";
        size_t warnings = 0;
        for (const std::string& line : lines)
            warnings += line.find(warning) != std::string::npos ? 1 : 0;
        EXPECT_EQ(1u, warnings) << "once, with the count";
        EXPECT_EQ(lines.size(), c.kept + 1) << "nothing else";

        // A frame later: room again, and nothing more to report.
        SendMessageToScripts("Missing", "Receive", text.c_str());
        EXPECT_EQ(std::vector<std::string>({"SendMessage: object Missing not found!\n"}), Deliver());
    }
}

// An object path or method name longer than 256 bytes is printed as its first 256 bytes and
// "...", never ending inside a UTF-8 sequence.
TEST_F(ScriptMessageQueueLimitsTests, LongNamesArePrintedCut)
{
    const std::string mib(size_t(1) << 20, 'a');
    const std::string accented = std::string(255, 'b') + "\xC3\xA9" + std::string(10, 'b');
    const struct
    {
        std::string path;
        std::string printed;
    } cases[] = {
        {mib, std::string(256, 'a') + "..."},
        {accented, std::string(255, 'b') + "..."},
        {std::string(256, 'c'), std::string(256, 'c')},
    };
    for (const auto& c : cases)
    {
        SendMessageToScripts(c.path.c_str(), "Receive", "");
        EXPECT_EQ(std::vector<std::string>({"SendMessage: object " + c.printed + " not found!\n"}), Deliver());
    }
}
} // namespace
