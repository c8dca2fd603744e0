#pragma once
// A test's guard against a hang that fails that test alone: the scenario runs in a child
// process (a death test) which an alarm ends after the limit. The test passes when the child
// ends by itself with none of its expectations failed; a hang shows as "Terminated by signal
// 14", a failed expectation as exit code 1, with the child's output beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#define EXPECT_ENDS_WITHIN(seconds, scenario)                                                   \
    do                                                                                          \
    {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                         \
        EXPECT_EXIT(                                                                            \
            {                                                                                   \
                dup2(2, 1);                                                                     \
                alarm(seconds);                                                                 \
                scenario();                                                                     \
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                              \
            },                                                                                  \
            ::testing::ExitedWithCode(0), "");                                                  \
    } while (0)
