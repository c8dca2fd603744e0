#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/Utilities/DateTime.h"

#include <cstring>
#include <vector>

namespace
{
    // File-level because the hooks are captureless lambdas, which cannot see the fixture's
    // members; SetUp resets both so that no test inherits another's values.
    bool s_TimingStatsOn = true;
    float s_RefreshRate = 0.0f;

    class FrameTimingManagerMetalTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            s_TimingStatsOn = true;
            s_RefreshRate = 0.0f;
            // Changes one hook in a copy of the current set, so the other hooks stay as they were.
            GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
            hooks.frameTimingStatsEnabled = [] { return s_TimingStatsOn; };
            SetGfxDeviceMetalPlatformHooks(hooks);
        }

        FrameTimingManagerMetal& Timing() { return *static_cast<FrameTimingManagerMetal*>(device->GetFrameTimingManager()); }
        // A frame whose main command buffer is returned (retained) for its GPU times.
        MTLRef<MTLCommandBuffer> PresentWithCommandBuffer()
        {
            // Referenced before the present, so the buffer's start and end times can still be read
            // once the device has moved on.
            MTLRef<MTLCommandBuffer> buffer(device->GetCommandBuffer(true));
            device->PresentFrame();
            return buffer;
        }
        std::vector<FrameTimingRecord> Captured()
        {
            // Takes what was recorded since the last capture: two presents, a capture and three
            // more presents give 2 records, then 3. Index 0 is the newest.
            Timing().CaptureFrameTimings();
            std::vector<FrameTimingRecord> records;
            for (uint32_t i = 0; i < Timing().GetLatestTimingCount(); ++i)
                records.push_back(Timing().GetLatestTiming(i));
            return records;
        }
        static double GPUSeconds(const MTLCommandBuffer& buffer) { return buffer.GPUEndTime() - buffer.GPUStartTime(); }
    };
}

TEST_F(FrameTimingManagerMetalTest, TheDeviceMakesItsManagerAndTheDisplayGivesTheRate)
{
    ASSERT_NE(nullptr, MakeDevice());
    ASSERT_NE(nullptr, device->GetFrameTimingManager());
    EXPECT_EQ(60.0f, Timing().GetVSyncsPerSecond()); // no display record
    GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
    hooks.displayRefreshRate = [] { return s_RefreshRate; };
    SetGfxDeviceMetalPlatformHooks(hooks);
    // The hook is set now but returns 0, which also falls back to 60.
    EXPECT_EQ(60.0f, Timing().GetVSyncsPerSecond());
    s_RefreshRate = 120.0f;
    EXPECT_EQ(120.0f, Timing().GetVSyncsPerSecond());
}

TEST_F(FrameTimingManagerMetalTest, PresentsRecordTheirCPUTimesNewestFirst)
{
    ASSERT_NE(nullptr, MakeDevice());
    EXPECT_TRUE(Captured().empty());
    // The same expression as in FrameTimingTicksNow, so it shares the epoch and unit of the
    // recorded ticks.
    const uint64_t before = uint64_t(GetCurrentTimeTicks() - kUnixEpochTicks);
    PresentWithCommandBuffer();
    PresentWithCommandBuffer();
    std::vector<FrameTimingRecord> records = Captured();
    ASSERT_EQ(2u, records.size());
    const FrameTimingRecord first = records[1];
    const FrameTimingRecord second = records[0];
    EXPECT_LE(before, first.cpuFrameStart);
    EXPECT_LE(first.cpuFrameStart, first.presentEnd);
    EXPECT_LE(first.presentEnd, second.cpuFrameStart);
    // The first frame counts from its own start, later ones from the previous present end.
    EXPECT_EQ(double(first.presentEnd - first.cpuFrameStart) / 10000.0, first.cpuFrameTime);
    EXPECT_EQ(double(second.presentEnd - first.presentEnd) / 10000.0, second.cpuFrameTime);

    for (int i = 0; i < 3; ++i)
        PresentWithCommandBuffer();
    records = Captured();
    ASSERT_EQ(3u, records.size());
    EXPECT_LT(second.presentEnd, records[2].presentEnd); // frames 3 to 5
    EXPECT_LE(records[2].presentEnd, records[1].presentEnd);
    EXPECT_LE(records[1].presentEnd, records[0].presentEnd);
}

TEST_F(FrameTimingManagerMetalTest, GPUTimesComeFromTheLastCompletedCommandBuffers)
{
    ASSERT_NE(nullptr, MakeDevice());
    // A frame without compute: the main command buffer's time alone.
    MTLRef<MTLCommandBuffer> main = PresentWithCommandBuffer();
    // The completion handlers store the GPU times, so the checks below need the GPU idle first.
    MTLStandInWaitForIdleGPU();
    EXPECT_LT(0.0, main->GPUEndTime()); // it ran
    EXPECT_EQ(GPUSeconds(*main), Timing().GetGPUTime(false));
    EXPECT_EQ(0.0, Timing().GetGPUTime(true));
    // The first present may have recorded before its buffer completed; this one records with the
    // time known to be stored.
    device->PresentFrame();
    EXPECT_EQ(GPUSeconds(*main) * 1000.0, Captured()[0].gpuFrameTime);

    // With compute work the two add up.
    ASSERT_NE(nullptr, device->GetComputeEncoder());
    // Held before the encoder ends and the frame is presented, to compare its GPU time afterwards.
    MTLRef<MTLCommandBuffer> compute(device->GetCommandState().m_ComputeCommandBuffer.get());
    device->EndComputeEncoder();
    MTLRef<MTLCommandBuffer> nextMain = PresentWithCommandBuffer();
    MTLStandInWaitForIdleGPU();
    device->PresentFrame();
    EXPECT_EQ((GPUSeconds(*nextMain) + GPUSeconds(*compute)) * 1000.0, Captured()[0].gpuFrameTime);
    EXPECT_EQ(GPUSeconds(*compute), Timing().GetGPUTime(true));
}

TEST_F(FrameTimingManagerMetalTest, CommandBuffersWithoutGPUTimesReportZero)
{
    MTLStandInProfile profile;
    profile.commandBufferGPUTimes = false;
    UseProfile(profile);
    ASSERT_NE(nullptr, MakeDevice());
    PresentWithCommandBuffer();
    MTLStandInWaitForIdleGPU();
    device->PresentFrame();
    EXPECT_EQ(0.0, Captured()[0].gpuFrameTime);
}

TEST_F(FrameTimingManagerMetalTest, NothingIsRecordedWithTheStatisticsOff)
{
    s_TimingStatsOn = false;
    ASSERT_NE(nullptr, MakeDevice());
    PresentWithCommandBuffer();
    MTLStandInWaitForIdleGPU();
    PresentWithCommandBuffer();
    EXPECT_TRUE(Captured().empty());
    EXPECT_EQ(0.0, Timing().GetGPUTime(false)); // no completion handler either
}

TEST_F(FrameTimingManagerMetalTest, DisplayValuesGoIntoEveryLaterRecord)
{
    ASSERT_NE(nullptr, MakeDevice());
    PresentWithCommandBuffer();
    const float scales[2] = {0.75f, 0.5f};
    uint32_t entry[3];
    // The first two words carry float bits, 0x3F400000 and 0x3F000000, and the third a plain
    // integer; the memcmp below shows that records keep all 12 bytes unchanged.
    std::memcpy(entry, scales, sizeof(scales));
    entry[2] = 2;
    device->SetFrameTimingParameters(entry);
    PresentWithCommandBuffer();
    PresentWithCommandBuffer();
    const std::vector<FrameTimingRecord> records = Captured();
    ASSERT_EQ(3u, records.size());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(0, std::memcmp(entry, records[i].displayValues, sizeof(entry))) << i;
    // The oldest record predates the call; the OR is 0 only if all three words are.
    EXPECT_EQ(0u, records[2].displayValues[0] | records[2].displayValues[1] | records[2].displayValues[2]);
}
