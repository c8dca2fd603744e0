// The UI audio manager over the audio module's memory output (48 kHz, blocks of 1024): one
// manager, its source, and clips played at the global listener volume.
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <gtest/gtest.h>


namespace PennaroTest
{
using Pennaro::pnroUIAudioManager;

namespace
{
// Each test starts and ends without a shared manager, so what one test does to the class-wide
// pointer cannot reach the next.
class UIAudioManagerTests : public PennaroFixture
{
protected:
    void SetUp() override
    {
        PennaroFixture::SetUp();
        sound.Start();
        Forget();
    }

    void TearDown() override
    {
        // The manager goes while the fixture and the sound output are still up; the output is
        // stopped last.
        Forget();
        PennaroFixture::TearDown();
        sound.Stop();
    }

    // The class-wide manager dropped (its objects go with the fixture's or are untracked ones).
    void Forget()
    {
        // The static field is read directly below, so the class is initialized explicitly first.
        pnroUIAudioManager::StaticClass()->EnsureInitialized();
        if (Alive(pnroUIAudioManager::activeManager))
            TE::Object::DestroyImmediate(pnroUIAudioManager::activeManager->GetGameObject());
        // Cleared even when the manager was already dead, so no stale pointer stays behind in the
        // static field.
        Tarnix::Collector::StoreReference(&pnroUIAudioManager::activeManager, nullptr);
    }

    TE::AudioClip* Clip(float level) { return sound.Clip(level); }
    float MixPeak() { return sound.MixPeak(); }

    AudioTest::MemoryAudio sound;
};
} // namespace

TEST_F(UIAudioManagerTests, OneManagerWithItsOwnSource)
{
    pnroUIAudioManager* shared = pnroUIAudioManager::Shared();
    ASSERT_TRUE(Alive(shared));
    EXPECT_EQ(shared, pnroUIAudioManager::Shared());
    ASSERT_TRUE(Alive(shared->playbackSource));
    EXPECT_EQ(shared->GetGameObject(), shared->playbackSource->GetGameObject());

    // The second manager sits on an object of its own: only the component gives way, and the
    // object must survive.
    TE::GameObject* other = NewWrapped("Second");
    auto* second = other->AddComponent<pnroUIAudioManager>();
    EXPECT_EQ(shared, pnroUIAudioManager::Shared()) << "the second one removes itself";
    EXPECT_TRUE(Alive(other));
    (void)second;

    TE::Object::DestroyImmediate(shared->GetGameObject());
    pnroUIAudioManager* again = pnroUIAudioManager::Shared();
    EXPECT_TRUE(Alive(again));
    EXPECT_NE(shared, again) << "made again after it went";
}

TEST_F(UIAudioManagerTests, ClipsPlayAtTheListenerVolumeAsTheirScale)
{
    sound.Manager()->SetVolume(0.5f);
    sound.Manager()->AwakeFromLoad(0);
    TE::AudioClip* clip = Clip(0.25f);
    pnroUIAudioManager* manager = pnroUIAudioManager::Shared();

    // Two reference peaks are taken straight from the source under the same listener volume, one
    // at scale 0.5 and one at 1.0.
    manager->playbackSource->PlayOneShot(clip, 0.5f);
    const float halfScale = MixPeak();
    manager->playbackSource->Stop();
    // This result is dropped on purpose: the mix right after Stop must not count towards the next
    // measurement.
    MixPeak();
    manager->playbackSource->PlayOneShot(clip, 1.0f);
    const float fullScale = MixPeak();
    manager->playbackSource->Stop();
    MixPeak();
    // Without a clear gap between the two references, the match below would prove nothing.
    ASSERT_GT(fullScale, halfScale * 1.5f) << "the scale is heard";

    // PlayClip takes no scale from the caller. Matching the 0.5 reference shows that the listener
    // volume is passed on as the scale, on top of its effect on the whole mix; a play at scale 1.0
    // would give fullScale and fail.
    manager->PlayClip(clip);
    EXPECT_NEAR(halfScale, MixPeak(), 1e-4f) << "listener volume 0.5: half the volume scale";
}
} // namespace PennaroTest
