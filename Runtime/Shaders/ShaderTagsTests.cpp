/*
 * Checks the tag registry through its public functions: fixed built-in ids, case-blind lookup, the
 * results for the empty name and an unknown id, and registration from several threads. The
 * expected numbers hold only for a registry with nothing but the built-in names in it, which is
 * why the fixture rebuilds it around each test.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // A fresh registry per test, as at shader start-up; the next test finds one too.
    struct ShaderTagsTests : ::testing::Test
    {
        void SetUp() override
        {
            // StaticInitialize returns at once when a registry exists, so without this call names
            // from earlier tests would stay and shift the ids.
            ShaderTags::StaticDestroy();
            ShaderTags::StaticInitialize();
        }
        void TearDown() override { SetUp(); }
    };
}

// Reference values: the registration order of the built-in names and light-mode values.
TEST_F(ShaderTagsTests, BuiltinIdsFollowTheRegistrationOrder)
{
    EXPECT_EQ(1, kTagLightMode);
    EXPECT_EQ(4, kTagVertex);
    EXPECT_EQ(17, kTagRenderPipeline);
    // Light modes that repeat a built-in tag name reuse its id, as with 4, 5, 6, 2 and 3; the
    // others continue from 18 to 27.
    const int32_t expected[kLightModeCount] = { 18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26, 27 };
    for (int i = 0; i < kLightModeCount; ++i)
        EXPECT_EQ(expected[i], kLightModeValueIDs[i]) << i;
    EXPECT_EQ(28, ShaderTags::FindTagID("Opaque"));
}

TEST_F(ShaderTagsTests, NamesIgnoreLetterCase)
{
    EXPECT_EQ(1, ShaderTags::FindTagID("lightmode"));
    EXPECT_EQ(4, ShaderTags::FindTagID("Vertex"));
    EXPECT_EQ(4, ShaderTags::FindTagID("VERTEX"));
    // The spelling registered first wins: "Vertex" from the tag table comes before "VERTEX" from
    // the light modes.
    EXPECT_STREQ("Vertex", ShaderTags::GetTagName(4).c_str());
}

TEST_F(ShaderTagsTests, TheEmptyNameIsNoTagAndUnknownIdsSaySo)
{
    EXPECT_EQ(0, ShaderTags::FindTagID(""));
    EXPECT_EQ(28, ShaderTags::FindTagID("Next")); // the empty name registered nothing
    EXPECT_STREQ("", ShaderTags::GetTagName(0).c_str());
    EXPECT_STREQ("<unknown tag>", ShaderTags::GetTagName(100000).c_str());
}

TEST_F(ShaderTagsTests, ThreadsRegisteringNamesAgree)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // All threads register the same names, so they race to insert each one. Each thread
            // writes only its own row of ids, which needs no lock.
            for (int i = 0; i < kNames; ++i)
                ids[t][i] = ShaderTags::FindTagID(("Tag" + std::to_string(i)).c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    // With 28 built-in ids, the 200 new names must fill 28 to 227, each used once. The range is
    // asserted first because the id then indexes this vector.
    std::vector<bool> used(28 + kNames, false);
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(ids[0][i], ids[t][i]);
        ASSERT_GE(ids[0][i], 28);
        ASSERT_LT(ids[0][i], 28 + kNames);
        EXPECT_FALSE(used[ids[0][i]]) << "two names share id " << ids[0][i];
        used[ids[0][i]] = true;
    }
}
