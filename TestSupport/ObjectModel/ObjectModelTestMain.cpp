/*
 * Holds the test result across the shutdown, so the caller gets the tests' outcome although
 * afterTests and StopObjectModel still run after them.
 */
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

#include "Runtime/BaseClasses/ObjectModelStartup.h"

#include <gtest/gtest.h>

int RunTestsInObjectModel(int argc, char** argv, void (*registerTypes)(), void (*beforeTests)(), void (*afterTests)())
{
    ::testing::InitGoogleTest(&argc, argv);

    StartObjectModel(registerTypes);
    if (beforeTests)
        beforeTests();

    const int result = RUN_ALL_TESTS();

    if (afterTests)
        afterTests();
    StopObjectModel();
    return result;
}
