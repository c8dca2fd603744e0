#include "Runtime/Logging/LogCallbacks.h"

#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogPrinter.h"
#include "Runtime/Logging/StackTraceSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    std::vector<std::string> s_CallbackConsole;
    std::vector<std::string> s_Seen;

    int CaptureCallbackConsole(int, const char* format, va_list args)
    {
        char buffer[1024];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_CallbackConsole.push_back(buffer);
        return 0;
    }

    void Record(const LogRecord& record, LogType type, bool isMainThread)
    {
        s_Seen.push_back(std::string(record.message) + "|" + std::to_string(type) + "|" + (isMainThread ? "main" : "other") +
            "|" + record.stackTrace);
    }

    void RecordWithData(const void* userData, const LogRecord& record, LogType, bool)
    {
        s_Seen.push_back(std::string(static_cast<const char*>(userData)) + ":" + record.message);
    }

    // Logs from inside its callback; that nested record logs once more from the console.
    void LogsAgain(const LogRecord& record, LogType, bool)
    {
        s_Seen.push_back(std::string("cb:") + record.message);
        DebugStringToFile("from callback", "cb", 1, LogMode::kLog);
    }

    int LogsFromConsole(int type, const char* format, va_list args)
    {
        CaptureCallbackConsole(type, format, args);
        if (GetLogNestingDepth() == 2)
            DebugStringToFile("third level", "cb", 2, LogMode::kLog);
        return 0;
    }

    void RemovesItself(const LogRecord& record, LogType, bool)
    {
        s_Seen.push_back(std::string("once:") + record.message);
        UnregisterLogCallback(&RemovesItself);
    }

    struct LogCallbacksTests : testing::Test
    {
        void SetUp() override
        {
            s_CallbackConsole.clear();
            s_Seen.clear();
            ResetStackTraceLogTypes();
            SetConsoleHooks({&CaptureCallbackConsole});
        }
        void TearDown() override
        {
            SetConsoleHooks({});
            ResetStackTraceLogTypes();
        }
    };
}

TEST_F(LogCallbacksTests, CallbacksSeeRecordsAtDepthOne)
{
    RegisterLogCallback(&Record);
    RegisterLogCallback(&RecordWithData, "tag");
    SetStackTraceLogType(kLogTypeWarning, kStackTraceFull);
    DebugStringToFile("careful", "w", 1, LogMode::kWarning);
    DebugStringToFile("plain", "l", 2, LogMode::kLog);

    LogRecord quiet{ "quiet", "", "", "", 0, "q", 3, LogMode::kError, 0, 0, false };
    LogDebugRecord(quiet);
    UnregisterLogCallback(&Record);
    UnregisterLogCallback(&RecordWithData, "tag");
    DebugStringToFile("after", "l", 4, LogMode::kLog);

    EXPECT_EQ(s_Seen, (std::vector<std::string>{
        "careful|2|main|Stacktrace is not supported on this platform.", "tag:careful", "plain|3|main|", "tag:plain" }));
    // The record that opted out and the one after unregistering still reach the console.
    EXPECT_EQ(s_CallbackConsole.size(), 4u);
}

TEST_F(LogCallbacksTests, NestedLogsAreServedOnceAndTheThirdLevelDropped)
{
    RegisterLogCallback(&LogsAgain);
    SetConsoleHooks({&LogsFromConsole});
    DebugStringToFile("outer", "o", 1, LogMode::kLog);
    UnregisterLogCallback(&LogsAgain);

    // The callback's record (depth 2) is printed without reaching the callbacks; the record its
    // printing logs (depth 3) is dropped.
    EXPECT_EQ(s_Seen, (std::vector<std::string>{ "cb:outer" }));
    EXPECT_EQ(s_CallbackConsole, (std::vector<std::string>{ "from callback\n", "outer\n" }));
    EXPECT_EQ(GetLogNestingDepth(), 0);
}

TEST_F(LogCallbacksTests, CallbackRemovingItselfRunsOnce)
{
    RegisterLogCallback(&RemovesItself);
    DebugStringToFile("first", "f", 1, LogMode::kLog);
    DebugStringToFile("second", "f", 2, LogMode::kLog);
    EXPECT_EQ(s_Seen, (std::vector<std::string>{ "once:first" }));
}

namespace
{
    std::atomic<int> s_Calls{0};
    std::atomic<int> s_Running{0};
    std::atomic<bool> s_AfterUnregister{false};
    std::atomic<bool> s_CalledAfterUnregister{false};

    void Counting(const void* userData, const LogRecord&, LogType, bool isMainThread)
    {
        EXPECT_FALSE(isMainThread);
        if (s_AfterUnregister && userData == &s_Calls)
            s_CalledAfterUnregister = true;
        ++s_Running;
        ++s_Calls;
        --s_Running;
    }

    int Silent(int, const char*, va_list) { return 0; }
}

TEST_F(LogCallbacksTests, ConcurrentLoggingAndRegistration)
{
    SetConsoleHooks({&Silent});
    s_Calls = 0;
    RegisterLogCallback(&Counting, &s_Calls);

    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 4; ++t)
    {
        loggers.emplace_back([&] {
            while (!stop)
                DebugStringToFile("worker", "t", 1, LogMode::kLog);
        });
    }
    for (int wait = 0; wait < 5000 && s_Calls < 100; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Other entries come and go while the workers log.
    static const char tags[64] = {};
    for (int round = 0; round < 200; ++round)
    {
        RegisterLogCallback(&Counting, &tags[round % 64]);
        UnregisterLogCallback(&Counting, &tags[round % 64]);
    }
    UnregisterLogCallback(&Counting, &s_Calls);
    s_AfterUnregister = true;
    int callsAtUnregister = s_Calls;
    // Invocations go on with another entry; the removed one must never run again.
    RegisterLogCallback(&Counting, &tags[0]);
    for (int wait = 0; wait < 5000 && s_Calls < callsAtUnregister + 100; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    UnregisterLogCallback(&Counting, &tags[0]);
    stop = true;
    for (std::thread& t : loggers)
        t.join();
    s_AfterUnregister = false;
    EXPECT_GT(callsAtUnregister, 0);
    EXPECT_FALSE(s_CalledAfterUnregister);
}
