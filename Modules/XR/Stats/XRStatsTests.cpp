/*
 * Drives the statistics through the same C record a plug-in uses and reads the results back with
 * XRStats::TryGetStat. A source is known by its address, a statistic by source and name, and a
 * written value by the index that RegisterStatDefinition returned. The low bits of an index, under
 * kSlotMask, pick the slot, and the remaining bits tell one XRStats object from the next. The
 * tests follow that chain: registration, definition, writing, the reset at frame start, and the
 * end of the object when its last source leaves.
 */
#include "Modules/XR/Stats/XRStats.h"

#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class XRStatsTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Without this, sources and slots of one test would still be there in the next, and
            // checks such as the count of 2 or the first slot being 0 would depend on test order.
            XRStats::Destroy();
            XRFrameHooks::Destroy();
        }

        // Plug-ins reach the statistics only through the C record.
        const XRStatsInterface& api = XRStats::GetInterface();
        // Only the addresses of these two are used, as source handles; their values are not read.
        int m_SourceA = 0;
        int m_SourceB = 0;
    };
}

TEST_F(XRStatsTests, SourcesDefiningOneNameGetIndicesOfTheirOwn)
{
    EXPECT_EQ(0, api.RegisterStatsSource(&m_SourceA));
    EXPECT_EQ(0, api.RegisterStatsSource(&m_SourceB));
    EXPECT_EQ(0, api.RegisterStatsSource(&m_SourceB)) << "a second registration changes nothing";
    const uint32_t a = api.RegisterStatDefinition(&m_SourceA, "gpuLastFrameTime", 0);
    const uint32_t b = api.RegisterStatDefinition(&m_SourceB, "gpuLastFrameTime", 0);
    // Masked because the bits above the slot need not be zero, even for the first index of an
    // object.
    EXPECT_EQ(0u, a & XRStats::kSlotMask);
    // Slots are handed out in sequence across sources, so the second source's statistic takes slot
    // 1.
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(a, api.RegisterStatDefinition(&m_SourceA, "gpuLastFrameTime", 1)) << "defined again: the same index";

    EXPECT_EQ(0, api.SetStat(a, 11.0f));
    EXPECT_EQ(0, api.SetStat(b, 3.0f));
    EXPECT_EQ(0, api.IncrementStat(b, 0.5f));
    float value = -1.0f;
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceA, "gpuLastFrameTime", &value));
    EXPECT_EQ(11.0f, value);
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceB, "gpuLastFrameTime", &value));
    // 3.0 + 0.5 = 3.5, while the statistic of the same name in the other source stays at 11. These
    // values are exact in binary, so plain equality works.
    EXPECT_EQ(3.5f, value);

    value = -1.0f;
    EXPECT_FALSE(XRStats::TryGetStat(&m_SourceA, "droppedFrameCount", &value));
    // The address of the local serves as a handle that was not registered, and as the output as
    // well.
    EXPECT_FALSE(XRStats::TryGetStat(&value, "gpuLastFrameTime", &value));
    EXPECT_EQ(-1.0f, value) << "a failed query leaves the output alone";
}

TEST_F(XRStatsTests, AStatisticFlaggedForResetReadsItsValueUntilTheNextFrameStart)
{
    api.RegisterStatsSource(&m_SourceA);
    const uint32_t reset = api.RegisterStatDefinition(&m_SourceA, "presentCount", 1);
    const uint32_t kept = api.RegisterStatDefinition(&m_SourceA, "droppedFrameCount", 0);
    // Defined again with the flag: still not reset.
    EXPECT_EQ(kept, api.RegisterStatDefinition(&m_SourceA, "droppedFrameCount", 1));
    api.SetStat(reset, 5.0f);
    api.SetStat(kept, 7.0f);
    float value = 0.0f;
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceA, "presentCount", &value));
    EXPECT_EQ(5.0f, value);

    // Stands for the start of a frame: presentCount goes from 5 to 0, droppedFrameCount keeps its
    // 7.
    XRFrameHooks::Get().RaiseEarlyUpdate();
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceA, "presentCount", &value));
    EXPECT_EQ(0.0f, value);
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceA, "droppedFrameCount", &value));
    EXPECT_EQ(7.0f, value);
}

TEST_F(XRStatsTests, IndicesNotHandedOutAreRefused)
{
    api.RegisterStatsSource(&m_SourceA);
    api.RegisterStatDefinition(&m_SourceA, "a", 0);
    const uint32_t last = api.RegisterStatDefinition(&m_SourceA, "b", 0);
    EXPECT_EQ(2u, XRStats::Get().GetCount());
    EXPECT_EQ(1u, last & XRStats::kSlotMask);
    // Slot 2 when slots 0 and 1 exist: the upper bits match the live object, so only the bound on
    // the slot can refuse it.
    const uint32_t atCount = last + 1;
    EXPECT_EQ(2, api.SetStat(atCount, 1.0f));
    EXPECT_EQ(2, api.IncrementStat(atCount, 1.0f));
    EXPECT_EQ(2, api.SetStat(XRStats::kInvalidIndex, 1.0f));
    EXPECT_EQ(2, api.SetStat(0x80000000u, 1.0f));
    EXPECT_EQ(0, api.SetStat(last, 1.0f)) << "defined this frame: the values grow first";
    float value = 0.0f;
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceA, "b", &value));
    EXPECT_EQ(1.0f, value);
}

TEST_F(XRStatsTests, AfterTheLastSourceLeavesIndicesStartAgainAndOldOnesAreRefused)
{
    api.RegisterStatsSource(&m_SourceA);
    const uint32_t old = api.RegisterStatDefinition(&m_SourceA, "gpuLastFrameTime", 0);
    // An unknown source is refused and does not count as a departure: source A is still registered
    // and can leave normally on the next line.
    EXPECT_EQ(2, api.UnregisterStatsSource(&m_SourceB));
    EXPECT_EQ(0, api.UnregisterStatsSource(&m_SourceA));
    // The object goes with its last source, with no call to Destroy.
    EXPECT_EQ(nullptr, XRStats::GetIfCreated());

    api.RegisterStatsSource(&m_SourceB);
    const uint32_t fresh = api.RegisterStatDefinition(&m_SourceB, "gpuLastFrameTime", 0);
    EXPECT_EQ(0u, fresh & XRStats::kSlotMask) << "the new object's first index";
    // Both indices have slot 0, so they can differ only in the bits above kSlotMask.
    EXPECT_NE(old, fresh);
    // Slot 0 exists again in the new object, so a check of the slot alone would let this write
    // reach the wrong statistic.
    EXPECT_EQ(2, api.SetStat(old, 9.0f)) << "an index of the object before";
    EXPECT_EQ(2, api.IncrementStat(old, 9.0f));
    EXPECT_EQ(0, api.SetStat(fresh, 4.0f));
    float value = 0.0f;
    ASSERT_TRUE(XRStats::TryGetStat(&m_SourceB, "gpuLastFrameTime", &value));
    EXPECT_EQ(4.0f, value);
}

TEST_F(XRStatsTests, NamesPast127CharactersAndUnknownSourcesAreWarnedAbout)
{
    TestLogCapture log;
    api.RegisterStatsSource(&m_SourceA);
    const std::string longest(127, 'n');
    EXPECT_NE(XRStats::kInvalidIndex, api.RegisterStatDefinition(&m_SourceA, longest.c_str(), 0));
    const std::string tooLong(128, 'n');
    EXPECT_EQ(XRStats::kInvalidIndex, api.RegisterStatDefinition(&m_SourceA, tooLong.c_str(), 0));
    EXPECT_EQ(XRStats::kInvalidIndex, api.RegisterStatDefinition(&m_SourceA, nullptr, 0));
    EXPECT_EQ(XRStats::kInvalidIndex, api.RegisterStatDefinition(&m_SourceB, "x", 0));
    // One warning each for the 128-character name, the null name and the unknown source; the
    // 127-character name gives none.
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("XRStats::RegisterStatDefinition Failed. The name was invalid.", log.Messages()[0]);
    EXPECT_EQ(log.Messages()[0], log.Messages()[1]);
    EXPECT_EQ("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid", log.Messages()[2]);
    // The refused definitions took no slot.
    EXPECT_EQ(1u, XRStats::Get().GetCount());
}

TEST(XRInterfaceGUIDTests, TheStatisticsAndTheExampleKindAreTwoGUIDs)
{
    // Each half is compared by itself, which is stricter than uniqueness needs: the registry looks
    // an interface up by both halves.
    EXPECT_NE(kXRStatsInterfaceGUID.high, kXRExampleInterfaceGUID.high);
    EXPECT_NE(kXRStatsInterfaceGUID.low, kXRExampleInterfaceGUID.low);
}
