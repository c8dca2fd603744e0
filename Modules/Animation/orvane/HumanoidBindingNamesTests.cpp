// The humanoid binding names: lookups by CRC-32 (hashes from Python's zlib.crc32) of listed and
// composed names, misses, the sorted pair index, the bone, muscle and TDoF tables.

#include "Modules/Animation/orvane/HumanoidBindingNames.h"


#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Builds the global tables before each test and frees the names after it, so no test relies on
// what another left behind.
class HumanoidBindingNamesTests : public ::testing::Test
{
protected:
    void SetUp() override { orvane::InitHumanoidBindingNames(); }
    void TearDown() override { orvane::ReleaseHumanoidBindingNames(); }
};

TEST_F(HumanoidBindingNamesTests, HashesFindTheirEntries)
{
    struct Case
    {
        const char* name;
        uint32_t zlibCrc32;
        int32_t index;
    };
    // The hits sit on block borders: the first and last motion or root names, then the first goal,
    // muscle, left finger, right finger and translation names, and the very last index. "Hips" is
    // a bone name but no binding, and "MotionT.X" differs from a binding only in case, so both
    // must miss.
    const Case cases[] = {
        { "MotionT.x", 0x0934fea1u, 0 },
        { "RootQ.w", 0x87a3e40cu, 13 },
        { "Spine Front-Back", 0x316cd34bu, 42 },
        { "LeftFootT.x", 0x9852ce61u, 14 },
        { "LeftHand.Thumb.1 Stretched", 0x65f9c0e9u, 97 },
        { "RightHand.Thumb.1 Stretched", 0x41aad2e1u, 117 },
        { "SpineTDOF.x", 0x48689436u, 137 },
        { "RightHandTDOF.z", 0x8a54551fu, 199 },
        { "Hips", 0xded10611u, -1 },
        { "MotionT.X", 0x325ade69u, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, orvane::FindHumanoidBindingIndex(c.zlibCrc32));
        // A miss has no name to compare, and -1 must not be used as an index into the list.
        if (c.index >= 0)
            EXPECT_EQ(c.name, std::string(orvane::GetHumanoidBindingNames()[c.index].c_str()));
    }
    // Last component of the first goal, 14 + 7 * 0 + 6 = 20, and below of the last goal, 14 + 7 *
    // 3 + 6 = 41.
    EXPECT_EQ("LeftFootQ.w", std::string(orvane::GetHumanoidBindingNames()[20].c_str()));
    EXPECT_EQ("RightHandQ.w", std::string(orvane::GetHumanoidBindingNames()[41].c_str()));
}

TEST_F(HumanoidBindingNamesTests, ThePairsAreSortedDistinctAndCoverEveryIndex)
{
    const orvane::HumanoidBindingHash* pairs = orvane::GetHumanoidBindingHashIndex();
    std::set<int32_t> indices;
    for (int i = 0; i < orvane::kHumanoidBindingCount; ++i)
    {
        indices.insert(pairs[i].index);
        // Strictly less proves the order and the absence of equal hashes in one go; with a
        // collision one of two names could not be found.
        if (i > 0)
            EXPECT_LT(pairs[i - 1].hash, pairs[i].hash) << i;
        EXPECT_EQ(pairs[i].index, orvane::FindHumanoidBindingIndex(pairs[i].hash));
    }
    EXPECT_EQ(size_t(orvane::kHumanoidBindingCount), indices.size());
}

TEST_F(HumanoidBindingNamesTests, BoneMuscleAndTranslationTables)
{
    EXPECT_STREQ("Hips", orvane::GetHumanBoneName(0));
    EXPECT_STREQ("Jaw", orvane::GetHumanBoneName(24));
    EXPECT_STREQ("Spine Front-Back", orvane::GetMuscleName(0));
    EXPECT_STREQ("Right Hand In-Out", orvane::GetMuscleName(54));
    // One past the end and one below zero, the two sides of the range check.
    EXPECT_EQ(-1, orvane::GetTDoFBoneIndex(21));
    EXPECT_EQ(-1, orvane::GetTDoFBoneIndex(-1));
    EXPECT_EQ(19, orvane::GetTDoFBoneIndex(20));
    EXPECT_EQ(7, orvane::GetTDoFBoneIndex(0));
}

// Not on the fixture, because it controls the build and release calls itself. The second build
// runs over filled tables and must neither lengthen the names nor disturb the lookup.
TEST(HumanoidBindingNamesLifecycleTests, ReleaseEmptiesTheNamesAndABuildTwiceIsTheSame)
{
    orvane::InitHumanoidBindingNames();
    orvane::InitHumanoidBindingNames();
    EXPECT_EQ(size_t(orvane::kHumanoidBindingCount), orvane::GetHumanoidBindingNames().size());
    EXPECT_EQ(0, orvane::FindHumanoidBindingIndex(0x0934fea1u));
    orvane::ReleaseHumanoidBindingNames();
    EXPECT_TRUE(orvane::GetHumanoidBindingNames().empty());
}
} // namespace
