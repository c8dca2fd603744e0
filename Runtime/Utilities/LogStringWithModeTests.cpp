/*
 * Checks the log-once filter: a record passes when its text, mode or instance ID differs from
 * those already logged, and ClearLoggedMessages lets it through again.
 */
#include "Runtime/Utilities/LogStringWithMode.h"

#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

TEST(LogStringWithModeTests, EachMessageModeAndInstanceIsLoggedOncePerScene)
{
    // Until the initializations have run, the set of logged messages does not exist and every call
    // logs, so the repeat below would be counted.
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    // Clearing first and last keeps entries from leaking between tests in the same process.
    ClearLoggedMessages();
    TestLogCapture log;
    const core::string message("Animator is not playing an AnimatorController");

    LogStringWithMode(message, LogMode::kWarning, 42);
    LogStringWithMode(message, LogMode::kWarning, 42);
    EXPECT_EQ(1u, log.Count());

    LogStringWithMode(message, LogMode::kWarning, 43);              // another object
    LogStringWithMode(message, LogMode::kError, 42);                // another mode
    LogStringWithMode(core::string("Animator is not playing"), LogMode::kWarning, 42);   // a prefix
    EXPECT_EQ(4u, log.Count());
    // Both calls repeat stored entries, so the count stays at 4.
    LogStringWithMode(message, LogMode::kWarning, 43);
    LogStringWithMode(core::string("Animator is not playing"), LogMode::kWarning, 42);
    EXPECT_EQ(4u, log.Count());

    ClearLoggedMessages();
    LogStringWithMode(message, LogMode::kWarning, 42);
    ASSERT_EQ(5u, log.Count());
    EXPECT_EQ(std::string(message.c_str()), log.Messages()[4]);
    EXPECT_EQ(LogMode::kWarning, log.Modes()[4]);
    EXPECT_EQ(42, log.InstanceIDs()[4]);
    EXPECT_EQ(43, log.InstanceIDs()[1]);
    EXPECT_EQ(LogMode::kError, log.Modes()[2]);
    ClearLoggedMessages();
}
