/*
 * Checks the table of internal call names for null, malformed and repeated entries, then compares
 * two entries in full.
 */
#include "Runtime/Transform/TransformInternalCalls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// A name left out of the table shifts every later one onto the wrong native function.
TEST(TransformInternalCallsTests, EveryCallHasItsOwnFullSignature)
{
    std::set<std::string> seen;
    for (int call = 0; call < kTransformInternalCallCount; ++call)
    {
        // Stops the test here, because a std::string must not be built from null.
        ASSERT_NE(kTransformInternalCallNames[call], nullptr) << call;
        const std::string name = kTransformInternalCallNames[call];
        EXPECT_EQ(name.rfind("TrelmEngine.Transform::", 0), 0u) << name;
        EXPECT_EQ(name.back(), ')') << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    // Shifted names are still distinct and well-formed, so only exact comparisons at known indices
    // reveal a shift.
    EXPECT_STREQ(kTransformInternalCallNames[kTransformSetParent], "TrelmEngine.Transform::SetParent(TrelmEngine.Transform,System.Boolean)");
    EXPECT_STREQ(kTransformInternalCallNames[kTransformSetHasChanged], "TrelmEngine.Transform::set_hasChanged(System.Boolean)");
}
