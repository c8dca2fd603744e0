// Interface sounds on the audio module's memory output: the repeat guard of a tenth of a second
// on the kit's clock, two clips in one frame, the level heard (the call's volume times the
// interface volume), an interface volume of 0, the volume preference written only on a change,
// the scene's listener, one added to the main camera when the scene has none, and no camera.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace OxbelToolsSoundTest
{
using namespace Oxbel;
using Tarnix::Collector;
namespace TE = TrelmEngine;

// The float preferences, in memory, with the writes counted.
std::map<std::string, float>& Stored()
{
    // The hooks below capture nothing, so the map they share has to be static.
    static std::map<std::string, float> s_Stored;
    return s_Stored;
}
int s_Writes = 0;

// Each test starts with a tagged camera, no listener, empty preferences and the sound state
// cleared. Tests move the clock with Advance, call PlayUISound and measure the mixed output with
// Heard.
class OxbelToolsSoundTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        sound.Start();
        m_SavedHooks = GetPlatformHooks();
        // Changing a copy leaves every hook but the two float preferences as it was.
        PlatformHooks hooks = m_SavedHooks;
        hooks.preferences.setFloat = [](PlatformText key, float value) {
            Stored()[std::string(key.data, key.size)] = value;
            ++s_Writes;
            return true;
        };
        hooks.preferences.getFloat = [](PlatformText key, float fallback) {
            auto found = Stored().find(std::string(key.data, key.size));
            return found != Stored().end() ? found->second : fallback;
        };
        SetPlatformHooks(hooks);
        // The map, the counter and OxbelTools' fields are static and outlive a test, so each is
        // reset here.
        Stored().clear();
        s_Writes = 0;
        Forget();
        camera = NewWrapped("camera")->AddComponent<TE::Camera>();
        camera->GetGameObject()->SetTag(Tarnix::String::New("MainCamera"));
    }
    void TearDown() override
    {
        Forget();
        WidgetFixture::TearDown();
        SetPlatformHooks(m_SavedHooks);
        sound.Stop();
    }
    // The kit's sound state as a new process has it.
    static void Forget()
    {
        // The class is initialised first, so that a later first use does not set its fields over
        // the values given here.
        OxbelTools::StaticClass()->EnsureInitialized();
        Collector::StoreReference(&OxbelTools::soundListener, static_cast<TE::AudioListener*>(nullptr));
        Collector::StoreReference(&OxbelTools::soundSource, static_cast<TE::AudioSource*>(nullptr));
        Collector::StoreReference(&OxbelTools::lastClip, static_cast<TE::AudioClip*>(nullptr));
        OxbelTools::volumeLoaded = false;
        OxbelTools::volume = 1.0f;
        OxbelTools::lastSoundTime = 0.0f;
    }
    // Moves the fake clock and then lets the time manager read it. Calls with no Advance between
    // them share one time, as in a single frame.
    void Advance(double seconds)
    {
        *platform.clock += seconds;
        time->Update();
    }
    // The loudest sample of the next quarter second, then the source stopped.
    float Heard()
    {
        float loudest = 0.0f;
        for (int block = 0; block < 12; ++block)
            loudest = std::max(loudest, sound.MixPeak());
        // The source is null in tests where nothing has played yet.
        if (IsLive(OxbelTools::soundSource))
            OxbelTools::soundSource->Stop();
        // One more block is mixed and thrown away after the stop, so the next measurement does not
        // pick up the end of this sound.
        sound.MixPeak();
        return loudest;
    }

    AudioTest::MemoryAudio sound;
    TE::Camera* camera = nullptr;
    PlatformHooks m_SavedHooks;
};

// A mono clip panned to the middle of two channels at equal power.
const float kCentre = std::sqrt(0.5f);

TEST_F(OxbelToolsSoundTests, ARepeatWithinATenthPlaysOnceAndTwoClipsInAFrameBoth)
{
    TE::AudioClip* tap = sound.Clip(0.25f);
    // The two levels differ, so their sum of 0.375 cannot be mistaken for either clip alone.
    TE::AudioClip* chime = sound.Clip(0.125f);
    Advance(1.0);
    TE::AudioSource* source = OxbelTools::PlayUISound(tap);
    ASSERT_NE(nullptr, source);
    EXPECT_TRUE(IsLive(camera->GetComponent<TE::AudioListener>())) << "a listener on the main camera";
    EXPECT_EQ(camera->GetGameObject(), source->GetGameObject()) << "the shared source beside it";
    // With no volume stored the level is unscaled: 0.25 * 0.7071 is about 0.177.
    EXPECT_NEAR(0.25f * kCentre, Heard(), 1e-4f);

    Advance(0.05);
    EXPECT_EQ(nullptr, OxbelTools::PlayUISound(tap)) << "0.05 s later";
    EXPECT_EQ(0.0f, Heard());
    // The clock is now 0.15 s past the accepted play. The tenth is counted from there, not from
    // the ignored call at 0.05 s.
    Advance(0.1);
    EXPECT_EQ(source, OxbelTools::PlayUISound(tap)) << "0.15 s after the first";
    EXPECT_EQ(source, OxbelTools::PlayUISound(chime)) << "another clip in the same frame";
    // 0.25 + 0.125 = 0.375, about 0.265 after panning; a single clip would give 0.177 or 0.088.
    EXPECT_NEAR(0.375f * kCentre, Heard(), 1e-4f) << "both are mixed";
}

TEST_F(OxbelToolsSoundTests, TheLevelIsTheVolumeTimesTheInterfaceVolumeAndZeroSilences)
{
    TE::AudioClip* tap = sound.Clip(0.5f);
    OxbelTools::SetInterfaceVolume(0.5f);
    Advance(1.0);
    ASSERT_NE(nullptr, OxbelTools::PlayUISound(tap, 0.8f, 1.0f));
    // 0.5 * 0.8 * 0.5 = 0.2, about 0.141 after panning.
    EXPECT_NEAR(0.5f * 0.8f * 0.5f * kCentre, Heard(), 1e-4f);

    OxbelTools::SetInterfaceVolume(0.0f);
    // The clock moves on before each repeat of the clip, so a null result comes from the volume
    // and not from the repeat guard.
    Advance(1.0);
    EXPECT_EQ(nullptr, OxbelTools::PlayUISound(tap));
    EXPECT_EQ(0.0f, Heard());
    OxbelTools::SetInterfaceVolume(1.0f);
    Advance(1.0);
    EXPECT_EQ(nullptr, OxbelTools::PlayUISound(tap, 0.01f)) << "0.01 or less is silence";
    // A null clip differs from the last one and passes the repeat guard; the check for a live clip
    // is what stops it.
    EXPECT_EQ(nullptr, OxbelTools::PlayUISound(nullptr));
}

TEST_F(OxbelToolsSoundTests, TheVolumeIsReadOnceAndWrittenOnlyWhenItChanges)
{
    // Written straight into the map, past the hook, so s_Writes stays 0.
    Stored()["OxbelInterfaceVolume"] = 0.25f;
    EXPECT_EQ(0.25f, OxbelTools::GetInterfaceVolume());
    Stored()["OxbelInterfaceVolume"] = 0.75f;
    EXPECT_EQ(0.25f, OxbelTools::GetInterfaceVolume()) << "read once";
    // Compared with the 0.25 held in memory, not with the 0.75 now in the map, so nothing is
    // written.
    OxbelTools::SetInterfaceVolume(0.25f);
    EXPECT_EQ(0, s_Writes) << "the current volume";
    OxbelTools::SetInterfaceVolume(0.5f);
    EXPECT_EQ(1, s_Writes);
    // Exact comparison works here because 0.25, 0.5 and 0.75 have exact float values.
    EXPECT_EQ(0.5f, Stored()["OxbelInterfaceVolume"]);
}

TEST_F(OxbelToolsSoundTests, TheSceneListenerIsUsedAndWithoutACameraNothingPlays)
{
    // Both a listener and a camera exist now, so the test can show that the camera is left without
    // one.
    TE::GameObject* ears = NewWrapped("ears");
    ears->AddComponent<TE::AudioListener>();
    Advance(1.0);
    TE::AudioSource* source = OxbelTools::PlayUISound(sound.Clip(0.5f));
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(ears, source->GetGameObject()) << "the scene's active listener";
    EXPECT_FALSE(IsLive(camera->GetComponent<TE::AudioListener>()));
    // Stops the sound before its object goes, so the silence expected at the end is not disturbed
    // by what is left of it.
    Heard();

    TE::Object::DestroyImmediate(ears);
    // Drops the references to the destroyed listener and source, as well as the last clip and its
    // time.
    Forget();
    // With the listener and the camera both gone, PlayUISound has no object to put a listener on.
    // The fixture's camera pointer must not be used after this.
    TE::Object::DestroyImmediate(camera->GetGameObject());
    Advance(1.0);
    EXPECT_EQ(nullptr, OxbelTools::PlayUISound(sound.Clip(0.5f)));
    EXPECT_EQ(0.0f, Heard());
}
} // namespace OxbelToolsSoundTest
