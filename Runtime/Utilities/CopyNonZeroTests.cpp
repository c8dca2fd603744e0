/*
 * Runs the filter on short literal lists and compares the destination as a std::vector. The first
 * test body reuses one destination throughout, so each expectation depends on the calls before it.
 */
#include "Runtime/Utilities/CopyNonZero.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    dynamic_array<int32_t> Make(std::vector<int32_t> values)
    {
        dynamic_array<int32_t> array;
        for (int32_t v : values)
            array.push_back(v);
        return array;
    }
    std::vector<int32_t> Values(const dynamic_array<int32_t>& array) { return std::vector<int32_t>(array.begin(), array.end()); }
}

TEST(CopyNonZeroTests, NonZeroEntriesReplaceTheDestination)
{
    dynamic_array<int32_t> destination = Make({ 9, 9 });
    EXPECT_TRUE(CopyNonZero(Make({ 0, 3, 0, 4 }), 20, destination));
    EXPECT_EQ((std::vector<int32_t>{ 3, 4 }), Values(destination));

    // Only zeros: the destination stays.
    EXPECT_FALSE(CopyNonZero(Make({ 0, 0 }), 20, destination));
    EXPECT_EQ((std::vector<int32_t>{ 3, 4 }), Values(destination));

    // Entries past the maximum are not looked at.
    EXPECT_FALSE(CopyNonZero(Make({ 0, 0, 5 }), 2, destination));
    // With a maximum of 2 only 1 and 0 are read; 5 stays out although it is non-zero.
    EXPECT_TRUE(CopyNonZero(Make({ 1, 0, 5 }), 2, destination));
    EXPECT_EQ((std::vector<int32_t>{ 1 }), Values(destination));

    // Source and destination are one list here, so clearing it before the values are set aside
    // would lose 7 and 8.
    dynamic_array<int32_t> self = Make({ 0, 7, 8 });
    EXPECT_TRUE(CopyNonZero(self, 20, self));
    EXPECT_EQ((std::vector<int32_t>{ 7, 8 }), Values(self));
}
