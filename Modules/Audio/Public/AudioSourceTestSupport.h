#pragma once
// Audio source tests: a started audio manager in slot 3 on the memory output (48 kHz, blocks of
// 1024), clips over WAV files, game objects with a source, the manager's update as the player
// loop runs it, and a filter component standing in for the built-in and script filters.

#include "Modules/Audio/Public/AudioBuiltInFilter.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Modules/Audio/Public/sound/SoundTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Math/Vector3.h"

#include <functional>
#include <vector>

class AudioClip;
class AudioListener;
class AudioSource;
class GameObject;

// A filter component: a pass-through kit unit made on first demand. onAsked runs inside every
// GetOrCreateAudioFilterDSP (it may destroy anything).
class TestAudioFilter : public Behaviour, public IAudioFilterComponent
{
    TRELM_DECLARE_OBJECT_CLASS(TestAudioFilter, Behaviour)
public:
    explicit TestAudioFilter(MemLabelId label) : Behaviour(label) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    bool IsBuiltInAudioFilter() const override { return builtIn; }
    AudioKit::Dsp GetOrCreateAudioFilterDSP() override;
    AudioKit::Dsp GetAudioFilterDSP() const override { return dsp; }
    void ReleaseAudioFilterDSP() override;
    void SetGeneratorSource(AudioSource* source) override { generatorSource = source; }

    bool builtIn = false;
    // The unit's description (a pass-through when none is set before the first demand).
    AudioKit::DspDescription description;
    AudioKit::Dsp dsp;
    AudioSource* generatorSource = nullptr;
    int asked = 0;
    std::function<void()> onAsked;

protected:
    ~TestAudioFilter() override;
};
// A built-in filter component of the kit's gain type.
class TestBuiltInFilter : public Behaviour, public AudioBuiltInFilter
{
    TRELM_DECLARE_OBJECT_CLASS(TestBuiltInFilter, Behaviour)
public:
    explicit TestBuiltInFilter(MemLabelId label);
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~TestBuiltInFilter() override {}
};

// Registered under the name of the 3-D rigid body ("Rigidbody"), which this build lacks: what
// the velocity update mode looks for.
class TestRigidbody : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(TestRigidbody, Behaviour)
public:
    explicit TestRigidbody(MemLabelId label) : Behaviour(label) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~TestRigidbody() override {}
};
void RegisterAudioSourceTestTypes();

class AudioSourceTest : public SoundTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A clip of the samples (48 kHz mono 16-bit WAV), loaded as loadType.
    AudioClip& Clip(const std::vector<float>& samples, int32_t loadType = 0);
    // An active game object with a transform and a source of clip; play-on-awake as given.
    AudioSource& Source(AudioClip* clip, bool playOnAwake = false);
    GameObject& ObjectOf(AudioSource& source);
    TestAudioFilter& AddFilter(GameObject& gameObject, bool builtIn);
    // The player loop's audio cell: the manager's update, then the sound manager's.
    void AudioUpdate();
    // Mixes frames on the memory output; interleaved stereo.
    std::vector<float> Mix(uint32_t frames);
    uint64_t Clock() const;
    int ChannelsPlaying() const;

    std::vector<int32_t> m_ObjectIDs;
};

// With a hand-driven clock installed as the time source (frames of 0.02 s to start with) and
// listeners on game objects of their own.
class AudioSpatialTest : public AudioSourceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a transform at the position and a listener.
    AudioListener& Listener(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    AudioListener& Listener(GameObject& gameObject);
    // An active (or not) game object with a transform at the position.
    GameObject& MakeObject(const Vector3f& position, bool active = true);

    ManualClock m_Clock;
};

// The first frame of interleaved stereo with a sample beyond 1e-4, or -1.
int64_t OnsetFrame(const std::vector<float>& stereo);
// Frames of the value (a DC clip shows its onset and length exactly).
std::vector<float> Constant(uint32_t frames, float value);
