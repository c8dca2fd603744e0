// The service recorder (a record a line, escaped, in the log and in process), the scripted
// answers (sections, and the refusals of bad files) and the main-thread pump (order, answers
// posted while draining, posts from many threads).
#include "Platform/ServiceKit/ServiceAnswers.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The name is appended without a separator; gtest's TempDir already ends with one.
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps line endings as written, so the comparison sees the exact bytes. A file
    // that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sends the same calls to both sinks, then closes the log to show that the in-process records go
// on without it.
TEST(ServiceRecorderTests, EveryCallIsOneLineInTheLogAndInProcess)
{
    const std::string path = TempPath("service-log.txt");
    std::string error;
    ASSERT_TRUE(ServiceKit::StartServiceLog(path, error)) << error;
    ServiceKit::KeepServiceRecords(true);
    ServiceKit::RecordServiceCall("GameKit", "authenticate");
    // Holds a line feed, a backslash and a carriage return, each of which must come out as a
    // two-character escape so the record stays on one line.
    ServiceKit::RecordServiceCall("GameKit", "reportScore", "board\nname\\ value=5\r");
    ServiceKit::StopServiceLog();
    ServiceKit::RecordServiceCall("GameKit", "after", "the log closed");
    EXPECT_EQ("GameKit authenticate\nGameKit reportScore board\\nname\\\\ value=5\\r\n", ReadAll(path));
    EXPECT_EQ((std::vector<std::string>{ "GameKit authenticate", "GameKit reportScore board\\nname\\\\ value=5\\r", "GameKit after the log closed" }),
              ServiceKit::TakeServiceRecords());
    EXPECT_TRUE(ServiceKit::TakeServiceRecords().empty()) << "taken once";
    // After this a call is neither logged nor kept, as the log is closed too.
    ServiceKit::KeepServiceRecords(false);
    ServiceKit::RecordServiceCall("GameKit", "unkept");
    EXPECT_TRUE(ServiceKit::TakeServiceRecords().empty());
    std::remove(path.c_str());
}

TEST(ServiceRecorderTests, ALogThatCannotBeWrittenIsRefusedWithItsReason)
{
    std::string error;
    // The folder does not exist, so opening the file for writing fails.
    EXPECT_FALSE(ServiceKit::StartServiceLog(TempPath("no-such-folder/log.txt"), error));
    EXPECT_NE(std::string::npos, error.find("cannot write the service log")) << error;
    EXPECT_FALSE(ServiceKit::IsServiceLogOpen());
}

TEST(ServiceAnswersTests, SectionsReadBackCompactAndMissingOnesAreEmpty)
{
    std::string error;
    // The spaces between tokens must vanish from the sections read back, and a section may be any
    // JSON value, here a bare number.
    ASSERT_TRUE(ServiceKit::SetServiceAnswers(" { \"gamekit\" : { \"alias\" : \"Ann\", \"n\" : [1, 2] }, \"ads\": 3 } ", error)) << error;
    EXPECT_EQ("{\"alias\":\"Ann\",\"n\":[1,2]}", ServiceKit::ServiceAnswersSection("gamekit"));
    EXPECT_EQ("3", ServiceKit::ServiceAnswersSection("ads"));
    EXPECT_EQ("", ServiceKit::ServiceAnswersSection("push"));

    const std::string path = TempPath("answers.json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "{\"push\":{\"token\":\"ab\"}}";
    ASSERT_TRUE(ServiceKit::LoadServiceAnswers(path, error)) << error;
    EXPECT_EQ("", ServiceKit::ServiceAnswersSection("gamekit")) << "a load replaces the answers";
    EXPECT_EQ("{\"token\":\"ab\"}", ServiceKit::ServiceAnswersSection("push"));
    std::remove(path.c_str());
    ServiceKit::ClearServiceAnswers();
}

TEST(ServiceAnswersTests, BadAnswersAreRefusedWithTheirReasonAndLeaveNone)
{
    // 65 nested arrays, one more than the limit of 64 even before the enclosing object is counted.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    // 100 brackets, but inside a string, so they add no depth and the text is accepted further
    // down.
    const std::string deepInString = "{\"a\":\"" + std::string(100, '[') + "\"}";
    struct Case
    {
        std::string text;
        const char* reason;
    };
    // Where the position matters it is checked: the third text is five bytes long and ends too
    // early, so the error is at byte 5. The last one is a single byte over the size limit.
    const Case cases[] = {
        { "", "not JSON at byte 0" },
        { "{\"a\":1} x", "not JSON at byte" },
        { "{\"a\":", "not JSON at byte 5" },
        { "[1,2]", "not a JSON object" },
        { "\"gamekit\"", "not a JSON object" },
        { "{\"a\":" + deep + "}", "nested deeper than 64 levels" },
        { std::string(ServiceKit::kMaxServiceAnswersBytes + 1, ' '), "more than 4194304 bytes" },
    };
    for (const Case& entry : cases)
    {
        std::string error;
        // Valid answers come first, so the empty section afterwards proves that the refusal
        // removed them.
        ASSERT_TRUE(ServiceKit::SetServiceAnswers("{\"gamekit\":{}}", error));
        // Only the first 40 characters are printed, as the largest case is over four million
        // bytes.
        EXPECT_FALSE(ServiceKit::SetServiceAnswers(entry.text, error)) << entry.text.substr(0, 40);
        EXPECT_NE(std::string::npos, error.find(entry.reason)) << entry.text.substr(0, 40) << ": " << error;
        EXPECT_EQ("", ServiceKit::ServiceAnswersSection("gamekit")) << "a refused text leaves no answers";
    }
    std::string error;
    EXPECT_TRUE(ServiceKit::SetServiceAnswers(deepInString, error)) << "brackets inside strings are text: " << error;
    EXPECT_FALSE(ServiceKit::LoadServiceAnswers(TempPath("missing.json"), error));
    EXPECT_NE(std::string::npos, error.find("missing.json: cannot be read")) << error;
    ServiceKit::ClearServiceAnswers();
}

// A global, because the waker is a plain function pointer and cannot capture. It needs no atomic:
// the test that uses it posts from one thread.
int s_Wakes = 0;
void CountWake()
{
    ++s_Wakes;
}

TEST(ServicePumpTests, AnswersRunOnDrainInOrderAndLaterPostsWait)
{
    s_Wakes = 0;
    ServiceKit::SetServiceAnswerWaker(&CountWake);
    std::vector<int> ran;
    ServiceKit::PostServiceAnswer([&] { ran.push_back(1); });
    // Posts from inside a drain. The third answer must not run in the same pass, or an answer that
    // keeps posting could hold the drain forever.
    ServiceKit::PostServiceAnswer([&] {
        ran.push_back(2);
        ServiceKit::PostServiceAnswer([&] { ran.push_back(3); });
    });
    ServiceKit::PostServiceAnswer(nullptr);
    // Three posts were made so far, but the null one neither queues nor wakes.
    EXPECT_EQ(2, s_Wakes) << "an empty answer is not posted";
    EXPECT_EQ(2u, ServiceKit::DrainServiceAnswers());
    EXPECT_EQ((std::vector<int>{ 1, 2 }), ran);
    EXPECT_EQ(1u, ServiceKit::PendingServiceAnswers()) << "posted while draining: the next drain's";
    EXPECT_EQ(1u, ServiceKit::DrainServiceAnswers());
    EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), ran);
    ServiceKit::PostServiceAnswer([&] { ran.push_back(4); });
    ServiceKit::DropServiceAnswers();
    EXPECT_EQ(0u, ServiceKit::DrainServiceAnswers());
    // The waker is shared by the whole process, so it is removed again.
    ServiceKit::SetServiceAnswerWaker(nullptr);
}

TEST(ServicePumpTests, PostsFromManyThreadsEachRunOnceInEachThreadsOrder)
{
    constexpr int kThreads = 4, kPosts = 2000;
    // Sized up front and changed only by answers, which run on this thread in the drains below, so
    // it needs no lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kPosts; ++i)
                ServiceKit::PostServiceAnswer([t, i, &seen] { seen[t].push_back(i); });
        });
    size_t ran = 0;
    // Drains while the threads are still posting and ends once 4 * 2000 = 8000 answers have run. A
    // lost answer would keep it looping.
    while (ran < size_t(kThreads * kPosts))
        ran += ServiceKit::DrainServiceAnswers();
    // A std::thread destroyed while still joinable terminates the process, so each is joined even
    // though all answers have run.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<int>& answers : seen)
    {
        ASSERT_EQ(size_t(kPosts), answers.size());
        // The value at index i must be i, which rules out loss, repeats and reordering within a
        // thread. Order between threads is not checked.
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(i, answers[i]);
    }
}
} // namespace
