#pragma once
// A test's guard against a hang that fails that test alone: the scenario runs in a child
// process (a death test) which an alarm ends after the limit. The test passes when the child
// ends by itself with none of its expectations failed; a hang shows as "Terminated by signal
// 14", a failed expectation as exit code 1 with the failures in the child's output. The child
// is a new process (the program started again for this test alone): EXPECT_IN_NEW_PROCESS
// checks what holds before anything of the process's earlier tests.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace TestDeadline
{
    template<class Scenario> [[noreturn]] void RunInChild(unsigned seconds, Scenario& scenario)
    {
        alarm(seconds);
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            scenario();
        }
        bool failed = false;
        for (int i = 0; i < results.size(); ++i)
        {
            const ::testing::TestPartResult& result = results.GetTestPartResult(i);
            if (!result.failed())
                continue;
            failed = true;
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?", result.line_number(), result.message());
        }
        std::fflush(stderr);
        std::_Exit(failed ? 1 : 0);
    }
}

#define EXPECT_ENDS_WITHIN(seconds, scenario)                                                   \
    do                                                                                          \
    {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                         \
        EXPECT_EXIT(TestDeadline::RunInChild(seconds, scenario), ::testing::ExitedWithCode(0), ""); \
    } while (0)

#define EXPECT_IN_NEW_PROCESS(scenario) EXPECT_ENDS_WITHIN(60, scenario)
