// A script filter's unit read on the mixer thread of a real-time output while the main thread
// enables and disables the filter and finally destroys it (a run for ThreadSanitizer, which
// cannot follow the script runtime's collector: the filter here has no behaviour and no
// runtime, so its read stops at the record's checks, which are what the threads share).
#include "Modules/Audio/Public/AudioCustomFilter.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioManagerTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    class AudioCustomFilterThreadTests : public AudioManagerTest
    {
    };
}

TEST_F(AudioCustomFilterThreadTests, TheMixerReadsTheRecordWhileTheMainThreadTogglesAndDestroysTheFilter)
{
    GetBootConfigData().Set("audio-output", "none");
    AudioManager* manager = MakeStarted();
    ASSERT_NE(nullptr, manager->GetFMODSystem());
    SetManagerBySlot(ManagerContext::kAudioManager, manager);
    AudioCustomFilter* filter = new AudioCustomFilter(nullptr);
    AudioKit::Dsp unit = filter->GetDSP();
    ASSERT_TRUE(bool(unit));
    ASSERT_EQ(AudioKit::ResultOk, manager->GetChannelGroup_FMODMaster().AddDSP(unit, nullptr));
    const uint64_t start = manager->GetEffectHostData().dspTick.load();
    const uint64_t blocks = 16;
    {
        TestWatchdog watchdog("the mixer thread mixing the script filter's unit");
        bool enabled = false;
        while (manager->GetEffectHostData().dspTick.load() < start + blocks * uint64_t(manager->GetDSPBufferSize()))
        {
            enabled = !enabled;
            filter->SetEnabled(enabled);
            manager->Update();
            std::this_thread::yield();
        }
    }
    bool bypass = true;
    filter->SetEnabled(true);
    ASSERT_EQ(AudioKit::ResultOk, unit.GetBypass(&bypass));
    EXPECT_FALSE(bypass);
    // Destroyed while the mixer may be inside the unit's read: the record goes after the unit.
    delete filter;
    manager->Update();
    EXPECT_NE(AudioKit::ResultOk, unit.GetBypass(&bypass)) << "the unit is gone";
    SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
}
