/*
 * Builds clips, sources and listeners for the audio tests, drives them by hand and hands the mixed
 * output back as samples. AudioUpdate pushes parameters and Mix renders frames; time and sound
 * advance only when a test asks, so the order of these calls decides what is heard. Clips and game
 * objects are remembered by instance ID and destroyed in TearDown while the audio manager is still
 * in its slot. The test components have to be registered before one can be added to an object.
 */
#include "Modules/Audio/Public/AudioSourceTestSupport.h"

#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestClassIDs.h"

#include <cmath>
#include <cstring>

TRELM_IMPLEMENT_OBJECT_CLASS(TestAudioFilter)
TRELM_IMPLEMENT_OBJECT_CLASS(TestRigidbody)
TRELM_IMPLEMENT_OBJECT_CLASS(TestBuiltInFilter)

TestBuiltInFilter::TestBuiltInFilter(MemLabelId label) : Behaviour(label), AudioBuiltInFilter(AudioKit::DspTypeGain) {}

void RegisterAudioSourceTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestAudioFilter>("TestAudioFilter", "", "AudioTests", TestClassIDs::kAudio + 1));
    // Registered under the name "Rigidbody" and an ID of its own, unlike the other two, which take
    // theirs from the audio tests' range.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestRigidbody>("Rigidbody", "", "AudioTests", 54));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestBuiltInFilter>("TestBuiltInFilter", "", "AudioTests", TestClassIDs::kAudio + 2));
}

namespace
{
    AudioKit::Result PassThrough(AudioKit::DspState*, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        std::memcpy(out, in, size_t(length) * size_t(outChannels) * sizeof(float));
        return AudioKit::ResultOk;
    }
}

AudioKit::Dsp TestAudioFilter::GetOrCreateAudioFilterDSP()
{
    ++asked;
    if (onAsked)
    {
        // The call may destroy this filter (and the function with it).
        const std::function<void()> call = onAsked;
        // Read before the call, because afterwards this filter may be gone. The check then uses
        // only the local ID and the pointer's value, and no member is touched until it has passed.
        const int32_t id = GetInstanceID();
        call();
        if (!Object::IsRegistered(id, this))
            return AudioKit::Dsp();
    }
    // The unit is made on the first ask and kept for later ones. Without a manager or a system the
    // empty handle is returned, and the next ask tries again.
    if (!dsp)
        if (AudioManager* manager = GetAudioManagerPtr())
            if (AudioKit::System* system = manager->GetFMODSystem())
            {
                // A description that a test filled in beforehand is left alone; only one without a
                // read callback becomes a pass-through.
                if (description.read == nullptr)
                {
                    std::strcpy(description.name, "TestAudioFilter");
                    description.read = &PassThrough;
                }
                system->CreateDSP(&description, &dsp);
            }
    return dsp;
}

void TestAudioFilter::ReleaseAudioFilterDSP()
{
    if (dsp)
        dsp.Release();
    // Clearing the handle makes a second release do nothing and lets the next ask create a new
    // unit.
    dsp = AudioKit::Dsp();
}

TestAudioFilter::~TestAudioFilter()
{
    // The contract: a filter played as a source stops it when its unit goes.
    if (generatorSource != nullptr && Object::IDToPointer(generatorSource->GetInstanceID()) == generatorSource)
        generatorSource->Stop(true);
    // Comes after the stop, so the source is no longer playing the unit when it is released.
    ReleaseAudioFilterDSP();
}

void AudioSourceTest::SetUp()
{
    // The base goes first, because m_Audio is read straight after it. The slot is what
    // GetAudioManagerPtr looks in, so without it the filters and AudioUpdate would find no
    // manager.
    SoundTest::SetUp();
    SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
}

void AudioSourceTest::TearDown()
{
    // Going by ID lets a test destroy objects itself: those come back as null and are skipped. A
    // game object is destroyed together with its components, a clip on its own.
    for (int32_t id : m_ObjectIDs)
        if (Object* object = Object::IDToPointer(id))
        {
            if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                GameObjectUtility::DestroyObjectFully(gameObject);
            else
                Object::DestroyObject(object);
        }
    m_ObjectIDs.clear();
    SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
    SoundTest::TearDown();
}

AudioClip& AudioSourceTest::Clip(const std::vector<float>& samples, int32_t loadType)
{
    // Counts across all tests in the process, so no two clips write the same file name.
    static int s_Count = 0;
    const std::string name = "clip" + std::to_string(++s_Count) + ".wav";
    AudioClip* clip = static_cast<AudioClip*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name.c_str());
    clip->m_Resource = WriteWav(name.c_str(), samples);
    clip->m_LoadType = loadType;
    // The fields are filled in by hand to agree with the mono file just written: 48000 samples at
    // 48 kHz give a length of 1 second.
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = float(samples.size()) / 48000.0f;
    m_ObjectIDs.push_back(clip->GetInstanceID());
    return *clip;
}

AudioSource& AudioSourceTest::Source(AudioClip* clip, bool playOnAwake)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName("source object");
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    AudioSource* source = static_cast<AudioSource*>(GameObjectUtility::AddComponent(*gameObject, AudioSource::GetTypeStatic()));
    source->SetPlayOnAwake(playOnAwake);
    source->SetClip(clip);
    m_ObjectIDs.push_back(gameObject->GetInstanceID());
    // Activated last, so the clip and the play-on-awake choice are already set when the source
    // wakes.
    gameObject->Activate();
    return *source;
}

GameObject& AudioSourceTest::ObjectOf(AudioSource& source)
{
    return source.GetGameObject();
}

TestAudioFilter& AudioSourceTest::AddFilter(GameObject& gameObject, bool builtIn)
{
    TestAudioFilter* filter = static_cast<TestAudioFilter*>(GameObjectUtility::AddComponent(gameObject, TestAudioFilter::GetTypeStatic()));
    filter->builtIn = builtIn;
    return *filter;
}

void AudioSourceTest::AudioUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        manager->Update();
        if (SoundManager* sounds = GetSoundManager())
            sounds->Update();
    }
}

std::vector<float> AudioSourceTest::Mix(uint32_t frames)
{
    AudioKit::System* system = m_Audio->GetFMODSystem();
    // These checks are non-fatal because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(frames));
    const float* samples = nullptr;
    uint32_t mixed = 0;
    int channels = 0;
    EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
    EXPECT_EQ(2, channels);
    // Copied out, so a block stays valid after the next mix: 1024 stereo frames become 2048
    // floats.
    return std::vector<float>(samples, samples + size_t(mixed) * size_t(channels));
}

uint64_t AudioSourceTest::Clock() const
{
    return m_Audio->GetDSPClock();
}

int AudioSourceTest::ChannelsPlaying() const
{
    int count = 0;
    m_Audio->GetFMODSystem()->GetChannelsPlaying(&count);
    return count;
}

void AudioSpatialTest::SetUp()
{
    AudioSourceTest::SetUp();
    SetTimeSource(&m_Clock);
    // Starts a first step of 0.02 s, so a test that never touches the clock still updates with a
    // real time step.
    m_Clock.BeginFrame(0.02);
}

void AudioSpatialTest::TearDown()
{
    AudioSourceTest::TearDown();
    // Done after the objects are gone, so their destruction still finds a clock, and before
    // m_Clock itself goes away with the fixture.
    SetTimeSource(nullptr);
}

GameObject& AudioSpatialTest::MakeObject(const Vector3f& position, bool active)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName("listener object");
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    gameObject->GetTransformPtr()->SetPosition(position);
    m_ObjectIDs.push_back(gameObject->GetInstanceID());
    if (active)
        gameObject->Activate();
    return *gameObject;
}

AudioListener& AudioSpatialTest::Listener(GameObject& gameObject)
{
    // Not recorded in m_ObjectIDs: the component goes with its game object.
    return *static_cast<AudioListener*>(GameObjectUtility::AddComponent(gameObject, AudioListener::GetTypeStatic()));
}

AudioListener& AudioSpatialTest::Listener(const Vector3f& position)
{
    return Listener(MakeObject(position));
}

int64_t OnsetFrame(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size(); ++i)
        if (std::fabs(stereo[i]) > 1e-4f)
            return int64_t(i / 2);
    return -1;
}

std::vector<float> Constant(uint32_t frames, float value)
{
    return std::vector<float>(frames, value);
}
