// The source's settings: limits of the setters and the consistency check, the stored layout
// (version 4) through both readers, the conversions of versions 1 and 2, and a record cut short.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // Lets a unique_ptr own engine objects: they come from Object::CreateByType and must go
    // through Object::DestroyObject, not delete.
    struct ObjectDeleter
    {
        void operator()(Object* object) const { Object::DestroyObject(object); }
    };
    using SourcePtr = std::unique_ptr<AudioSource, ObjectDeleter>;

    // A source on no game object, reset as the loader and AddComponent make it.
    SourcePtr NewSource()
    {
        // Reset follows at once, so tests start from known values such as a 2-D pan and a
        // MaxDistance of 500. Fields absent from an old record keep these values after a read.
        Object* object = Object::CreateByType(Object::GetTypeStatic(), AudioSource::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        return SourcePtr(static_cast<AudioSource*>(object));
    }

    // Sets the slopes explicitly, which the two-argument key constructor cannot do; the conversion
    // tests need them.
    AnimationCurve::Key Key(float time, float value, float inSlope, float outSlope)
    {
        AnimationCurve::Key key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    // The fields every stored source version starts with (the component and behaviour part).
    struct StoredBehaviour
    {
        PPtr<GameObject> gameObject;
        uint8_t enabled = 1;
        // Each stored version calls this first, because the base fields lead the record. Names,
        // order and the Align must agree with what the base class reads.
        template<class T>
        void TransferBase(T& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(enabled, "m_Enabled");
            transfer.Align();
        }
    };

    // Version 1: volume rolloff by the old parameters, no distance curves.
    struct Version1Source : StoredBehaviour
    {
        PPtr<AudioClip> clip;
        // The values here and below differ from the reset defaults (play on awake true, volume and
        // pitch 1, no loop), so a field the reader missed shows up in the test.
        bool playOnAwake = false;
        float volume = 0.8f, pitch = 1.5f;
        // Chosen so that both limits take part: at distance 0 the raw gain of 1.6 is cut to 0.9,
        // and from distance 31 on, where the denominator reaches 16, the floor of 0.05 holds.
        float minVolume = 0.05f, maxVolume = 0.9f, rolloffFactor = 0.5f;
        bool loop = true;
        // Carries the real class's type name, so the record passes for a stored AudioSource.
        static const char* GetTypeString() { return "AudioSource"; }
        template<class T>
        void Transfer(T& transfer)
        {
            TransferBase(transfer);
            // This number is what sends AudioSource::Transfer into its version 1 branch.
            transfer.SetVersion(1);
            transfer.Transfer(clip, "m_audioClip");
            transfer.Transfer(playOnAwake, "m_PlayOnAwake");
            transfer.Align();
            transfer.Transfer(volume, "m_Volume");
            transfer.Transfer(pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(loop, "Loop");
            transfer.Align();
        }
    };

    // Version 2: curves with key times in world distance.
    struct Version2Source : StoredBehaviour
    {
        // Gives a scale of 0.02, so key times shrink and slopes grow by a factor of 50.
        float maxDistance = 50.0f;
        int32_t rolloffMode = 2;
        AnimationCurve rolloff, panLevel, spread, reverbZoneMix;
        static const char* GetTypeString() { return "AudioSource"; }
        template<class T>
        void Transfer(T& transfer)
        {
            TransferBase(transfer);
            transfer.SetVersion(2);
            // Only the distance, the mode and the curves are stored; the source being read into
            // keeps its own values for the rest.
            transfer.Transfer(maxDistance, "MaxDistance");
            transfer.Transfer(rolloffMode, "rolloffMode");
            transfer.Transfer(rolloff, "rolloffCustomCurve");
            transfer.Transfer(panLevel, "panLevelCustomCurve");
            transfer.Transfer(spread, "spreadCustomCurve");
            transfer.Transfer(reverbZoneMix, "reverbZoneMixCustomCurve");
        }
    };

    // Lists the direct children in stored order without going down into them, so a curve counts as
    // one field.
    std::vector<std::string> ChildNames(const TypeTreeIterator& node)
    {
        std::vector<std::string> names;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            names.push_back(child.Name());
        return names;
    }
}

// The first half goes through the setters; the second writes the fields directly, as loading
// would, so that CheckConsistency alone has to repair them.
TEST(AudioSourceSettingsTests, SettersClampAndTheCheckRepairs)
{
    SourcePtr source = NewSource();
    source->SetSpatialBlend(1.5f);
    ASSERT_EQ(1, source->panLevelCustomCurve.GetKeyCount());
    EXPECT_EQ(1.0f, source->panLevelCustomCurve.GetKey(0).value);
    {
        // NaN or an infinity is refused with a warning: the old value stays.
        TestLogCapture log;
        source->SetSpatialBlend(std::nanf(""));
        EXPECT_EQ(1.0f, source->panLevelCustomCurve.GetKey(0).value);
        // A distinct value goes in first: had the infinity been clamped instead of refused, the
        // volume would read 1 rather than 0.25.
        source->SetVolume(0.25f);
        source->SetVolume(INFINITY);
        EXPECT_EQ(0.25f, source->GetVolume());
        // Exactly two: the accepted 0.25 must not log.
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("AudioSource.spatialBlend was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[0]);
        EXPECT_EQ("AudioSource.volume was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[1]);
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
    }
    // A finite value out of range is clamped without a refusal, here to 0.
    source->SetSpatialBlend(-1.0f);
    EXPECT_EQ(0.0f, source->panLevelCustomCurve.GetKey(0).value);
    source->SetPriority(300);
    EXPECT_EQ(256, source->GetPriority());
    source->SetPriority(-5);
    EXPECT_EQ(0, source->GetPriority());
    source->SetVolume(1.7f);
    EXPECT_EQ(1.0f, source->GetVolume());

    // Loaded distances through the consistency check.
    source->MinDistance = -2.0f;
    // Both distances are negative: the minimum is raised to 0 first and the maximum is then placed
    // just above it.
    source->MaxDistance = -1.0f;
    source->m_Pitch = 7.0f;
    source->DopplerLevel = -1.0f;
    // An empty rolloff curve should come back as the two-key ramp, not as a single constant.
    source->rolloffCustomCurve.Assign(nullptr, nullptr);
    // A single key of 4 should be cut to 1.1, the reverb mix's own limit.
    const AnimationCurve::Key loud(0.0f, 4.0f);
    source->reverbZoneMixCustomCurve.Assign(&loud, &loud + 1);
    source->CheckConsistency();
    EXPECT_EQ(0.0f, source->MinDistance);
    EXPECT_FLOAT_EQ(0.000001f, source->MaxDistance);
    EXPECT_EQ(3.0f, source->m_Pitch);
    EXPECT_EQ(0.0f, source->DopplerLevel);
    ASSERT_EQ(2, source->rolloffCustomCurve.GetKeyCount()) << "no keys: the reset keys";
    EXPECT_EQ(1.0f, source->rolloffCustomCurve.GetKey(0).value);
    EXPECT_EQ(0.0f, source->rolloffCustomCurve.GetKey(1).value);
    EXPECT_FLOAT_EQ(1.1f, source->reverbZoneMixCustomCurve.GetKey(0).value);
}

// Construction and Reset differ on purpose in this check: a constructed source has a pan of 1 and
// no rolloff keys, while a reset one has a pan of 0 and the two-key ramp.
TEST(AudioSourceSettingsTests, ConstructionAndResetDefaults)
{
    Object* object = Object::CreateByType(Object::GetTypeStatic(), AudioSource::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    SourcePtr constructed(static_cast<AudioSource*>(object));
    EXPECT_EQ(1.0f, constructed->panLevelCustomCurve.GetKey(0).value) << "constructed 3-D";
    EXPECT_EQ(0, constructed->rolloffCustomCurve.GetKeyCount());
    constructed->Reset();
    EXPECT_EQ(0.0f, constructed->panLevelCustomCurve.GetKey(0).value) << "reset 2-D";
    EXPECT_EQ(2, constructed->rolloffCustomCurve.GetKeyCount());
    EXPECT_EQ(128, constructed->GetPriority());
    EXPECT_EQ(500.0f, constructed->MaxDistance);
    EXPECT_TRUE(constructed->GetPlayOnAwake());
}

TEST(AudioSourceSettingsTests, StoredLayoutVersion4RoundTrips)
{
    SourcePtr written = NewSource();
    written->SetOutputAudioMixerGroup(nullptr);
    written->SetPlayOnAwake(false);
    // These settings are moved off their reset values, because the sources read into start from
    // Reset and a skipped field would otherwise go unnoticed.
    written->m_Volume = 0.25f;
    written->m_Pitch = -1.5f;
    written->Loop = written->Mute = written->Spatialize = written->SpatializePostEffects = true;
    written->Priority = 17;
    written->DopplerLevel = 2.5f;
    written->MinDistance = 3.0f;
    written->MaxDistance = 90.0f;
    written->Pan2D = -0.5f;
    written->rolloffMode = AudioSource::kRolloffLinear;
    written->BypassEffects = written->BypassListenerEffects = written->BypassReverbZones = true;
    const AnimationCurve::Key keys[] = { Key(0.0f, 0.9f, 0.0f, -1.0f), Key(0.5f, 0.3f, -1.0f, 0.0f) };
    written->rolloffCustomCurve.Assign(keys, keys + 2);
    written->SetSpatialBlend(0.75f);
    Stored stored = StoreObject(*written);

    // Pins the names and their order, since a reader that goes by position depends on them. Of the
    // 24 names, the first two belong to the base part.
    const std::vector<std::string> fields = ChildNames(stored.tree.Root());
    const std::vector<std::string> expected = { "m_GameObject", "m_Enabled", "OutputAudioMixerGroup", "m_audioClip", "m_PlayOnAwake",
        "m_Volume", "m_Pitch", "Loop", "Mute", "Spatialize", "SpatializePostEffects", "Priority", "DopplerLevel", "MinDistance",
        "MaxDistance", "Pan2D", "rolloffMode", "BypassEffects", "BypassListenerEffects", "BypassReverbZones", "rolloffCustomCurve",
        "panLevelCustomCurve", "spreadCustomCurve", "reverbZoneMixCustomCurve" };
    EXPECT_EQ(expected, fields) << "the 22 fields after the behaviour's";
    EXPECT_EQ(4, stored.tree.Root().GetNode().m_Version);

    // The same bytes go through both readers: the plain one, which follows the current layout, and
    // the checked one, which works from the stored type tree.
    SourcePtr plain = NewSource();
    DeserializeObjectFromBytes(*plain, stored.bytes, 0);
    EXPECT_FALSE(plain->HasReadFailed());
    SourcePtr checked = NewSource();
    // The returned size shows that the checked read used up the whole record.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*checked, stored));
    for (AudioSource* read : { plain.get(), checked.get() })
    {
        // Storing each result again and comparing the bytes covers the fields that have no
        // expectation of their own.
        Stored again = StoreObject(*read);
        EXPECT_EQ(std::vector<uint8_t>(stored.bytes.begin(), stored.bytes.end()), std::vector<uint8_t>(again.bytes.begin(), again.bytes.end()));
        EXPECT_EQ(written->rolloffCustomCurve, read->rolloffCustomCurve);
        EXPECT_EQ(0.75f, read->panLevelCustomCurve.GetKey(0).value);
        EXPECT_FALSE(read->GetPlayOnAwake());
    }
}

TEST(AudioSourceSettingsTests, Version2CurvesAreNormalisedByMaxDistance)
{
    Version2Source old;
    // Halfway to the distance of 50, so the time becomes 0.5. The slopes are multiplied by 50:
    // 0.02 becomes 1 and -0.04 becomes -2.
    const AnimationCurve::Key key = Key(25.0f, 0.5f, 0.02f, -0.04f);
    old.rolloff.Assign(&key, &key + 1);
    const AnimationCurve::Key pan[] = { Key(0.0f, 1.0f, 0.0f, 0.0f), Key(10.0f, 0.0f, 0.1f, 0.1f) };
    old.panLevel.Assign(pan, pan + 2);
    // The reverb mix gets the same keys as the pan, so any difference after the read comes from
    // the conversion: the second key moves from 10 to 0.2 in the pan curve and stays at 10 here.
    old.reverbZoneMix.Assign(pan, pan + 2);
    Stored stored = Store(old, "AudioSource");
    SourcePtr read = NewSource();
    CheckedReadInto(*read, stored);
    ASSERT_EQ(1, read->rolloffCustomCurve.GetKeyCount());
    EXPECT_FLOAT_EQ(0.5f, read->rolloffCustomCurve.GetKey(0).time);
    EXPECT_FLOAT_EQ(1.0f, read->rolloffCustomCurve.GetKey(0).inSlope);
    EXPECT_FLOAT_EQ(-2.0f, read->rolloffCustomCurve.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(0.2f, read->panLevelCustomCurve.GetKey(1).time);
    EXPECT_FLOAT_EQ(5.0f, read->panLevelCustomCurve.GetKey(1).inSlope);
    EXPECT_EQ(10.0f, read->reverbZoneMixCustomCurve.GetKey(1).time) << "not converted";
}

// The mended conversion: the version-1 curve is read at distance / MaxDistance like every custom
// curve, so it gives the version-1 gain at each distance.
TEST(AudioSourceSettingsTests, Version1RolloffBecomesANormalisedCurve)
{
    Version1Source old;
    Stored stored = Store(old, "AudioSource");
    SourcePtr read = NewSource();
    CheckedReadInto(*read, stored);
    EXPECT_EQ(0.8f, read->GetVolume());
    EXPECT_EQ(1.5f, read->GetPitch());
    EXPECT_TRUE(read->GetLoop());
    EXPECT_FALSE(read->GetPlayOnAwake());
    EXPECT_EQ(AudioSource::kRolloffCustom, read->rolloffMode);
    // The conversion spreads its keys over the MaxDistance already in the source, here the 500 set
    // by Reset.
    const float maxDistance = read->MaxDistance;
    ASSERT_EQ(500.0f, maxDistance) << "not stored in version 1: as it was";
    // g(x) = min(maxVolume, volume / ((x - 1) rolloffFactor + 1)), at least minVolume.
    auto expected = [&](float x) {
        // Works out the gain independently from the stored parameters. At distance 3.2 the
        // denominator is 2.1, so 0.8 becomes about 0.381.
        const float denominator = (x - 1.0f) * old.rolloffFactor + 1.0f;
        return std::max(old.minVolume, std::min(old.maxVolume, old.volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f)));
    };
    const AnimationCurve& curve = read->rolloffCustomCurve;
    // Keys at 0, 0.1, 0.2, ... 409.6 and 500.
    ASSERT_EQ(1 + 13 + 1, curve.GetKeyCount());
    // The last key lies at 500 / 500, which shows that the times were normalised.
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(curve.GetKeyCount() - 1).time);
    // Each of these distances has a key of its own, so the curve must return that key's gain and
    // the tolerance can be tight.
    for (float distance : { 0.1f, 0.8f, 3.2f, 51.2f, 409.6f, 500.0f })
        EXPECT_NEAR(expected(distance), curve.Evaluate(distance / maxDistance), 1e-5f) << distance;
    // At the old minimum distance (1, between the keys at 0.8 and 1.6): the interpolated gain.
    EXPECT_NEAR(expected(read->MinDistance), curve.Evaluate(read->MinDistance / maxDistance), 0.01f);
    const float slope = curve.GetKey(2).outSlope; // at 0.2: world slope x MaxDistance
    EXPECT_NEAR((expected(0.22f) - expected(0.2f)) / 0.02f * maxDistance, slope, 0.01f * std::fabs(slope));
}

TEST(AudioSourceSettingsTests, OlderTwoDimensionalDataLosesItsPanAndSend)
{
    // One clip serves both passes of the loop and is destroyed after it, by which time the sources
    // that referred to it are gone.
    AudioClip* clip = static_cast<AudioClip*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    Version2Source old;
    // The upgrade touches only a pan curve with a single key, so one key of 1 is stored; a value
    // of 0 afterwards can only come from the upgrade.
    const AnimationCurve::Key one(0.0f, 1.0f);
    old.panLevel.Assign(&one, &one + 1);
    old.reverbZoneMix.Assign(&one, &one + 1);
    Stored stored = Store(old, "AudioSource");
    for (bool legacy3D : { false, true })
    {
        clip->m_Legacy3D = legacy3D;
        SourcePtr read = NewSource();
        CheckedReadInto(*read, stored);
        // The record names no clip, so one is set before the check; without it CheckConsistency
        // would skip the upgrade and both passes would give 1.
        read->SetClip(clip);
        read->CheckConsistency();
        // A clip marked m_Legacy3D keeps pan and send at 1; for the other, both fall to 0.
        EXPECT_EQ(legacy3D ? 1.0f : 0.0f, read->panLevelCustomCurve.GetKey(0).value);
        EXPECT_EQ(legacy3D ? 1.0f : 0.0f, read->reverbZoneMixCustomCurve.GetKey(0).value);
    }
    Object::DestroyObject(clip);
}

// Adds nothing of its own; it lends the tests below the base fixture's helpers, such as Clip,
// Source and AudioUpdate, under a separate suite name.
class AudioSourceStoredTests : public AudioSourceTest
{
};

TEST_F(AudioSourceStoredTests, ARecordCutShortPlaysNothing)
{
    SourcePtr written = NewSource();
    written->SetPlayOnAwake(true);
    Stored stored = StoreObject(*written);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Half the record is kept, so the reader runs out of bytes partway through the fields.
    for (size_t i = 0; i < stored.bytes.size() / 2; ++i)
        bytes.push_back(stored.bytes[i]);

    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    m_ObjectIDs.push_back(gameObject->GetInstanceID());
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    AudioSource* source = static_cast<AudioSource*>(GameObjectUtility::AddComponent(*gameObject, AudioSource::GetTypeStatic()));
    {
        // Takes up whatever the failing read logs, so that the capture opened later holds only
        // messages from activating and playing.
        TestLogCapture quiet;
        MemoryCacheReader reader(bytes);
        BinaryStreamRead read(0, kMemDefault);
        // The reader is told the shortened length, so reading past it counts as a failure instead
        // of running into other memory.
        read.InitRead(reader, 0, bytes.size());
        source->TransferStreamRead(read);
    }
    EXPECT_TRUE(source->HasReadFailed());
    TestLogCapture log;
    // Both ways to start are tried, activation and an explicit Play; the failed read has to hold
    // back each of them.
    gameObject->Activate();
    source->Play(0.0);
    AudioUpdate();
    // Checked besides the channel: a source whose read failed must not even get its routing built.
    EXPECT_FALSE(source->GetDryGroup()) << "no group made";
    EXPECT_EQ(nullptr, source->GetMainChannel().Get());
    EXPECT_FALSE(source->IsPlaying());
    // An assertion, because the next line takes the first message and would index an empty list.
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("could not be read whole"));
}

TEST_F(AudioSourceStoredTests, SettingTheSameClipKeepsPlaying)
{
    // Both clips hold the same samples, so only their identity can tell them apart, which is what
    // SetClip compares.
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioClip& other = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    AudioUpdate();
    // Setting the current clip returns before Stop, so the sound goes on undisturbed.
    source.SetClip(&clip);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NE(nullptr, source.GetMainChannel().Get());
    // A different clip does go through Stop, and the source then holds the new clip without
    // starting it.
    source.SetClip(&other);
    EXPECT_EQ(nullptr, source.GetMainChannel().Get()) << "another clip stops the main channel";
    EXPECT_EQ(&other, source.GetClip());
}

