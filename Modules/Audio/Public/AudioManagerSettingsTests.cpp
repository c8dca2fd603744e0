// The audio settings: defaults, clamps on load and in the setters, the stored form (field order,
// round trip, version 1, a record cut short).
#include "Modules/Audio/Public/AudioManagerTestFixture.h"

#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// The record as version 1 stored it: no requested buffer size.
struct VersionOneRecord
{
    // Values unlike the defaults of a new manager, so a field that was not read shows up in the
    // test.
    float volume = 0.5f, rolloff = 2.0f, doppler = 3.0f;
    int32_t speakerMode = 5, sampleRate = 44100, dspBufferSize = 256, virtualVoices = 100, realVoices = 16;
    core::string spatializer, ambisonic;
    bool disable = false, virtualize = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the record as the older layout, which is what lets the reader tell that the
        // requested buffer size is absent rather than lost.
        transfer.SetVersion(1);
        // The names and their order must stay those of the stored record, spaces included, because
        // the checked reader matches fields against the stored type tree.
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloff, "Rolloff Scale");
        transfer.Transfer(doppler, "Doppler Factor");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        transfer.Transfer(ambisonic, "m_AmbisonicDecoderPlugin");
        transfer.Transfer(disable, "m_DisableAudio");
        transfer.Transfer(virtualize, "m_VirtualizeEffects");
        // The record ends after the two bools: version 1 has no requested size to follow them.
        transfer.Align();
    }
};

// Every stored field set away from its default (and inside its clamp).
void SetEveryField(AudioManager& m)
{
    // Values are written straight to the members, past the setters, so each must lie inside its
    // clamp or the read copy would come back changed.
    m.m_Volume = 0.25f;
    m.m_RolloffScale = 3.5f;
    m.m_DopplerFactor = 0.5f;
    m.m_DefaultSpeakerMode = 5;
    m.m_SampleRate = 44100;
    m.m_DSPBufferSize = 512;
    m.m_VirtualVoiceCount = 77;
    m.m_RealVoiceCount = 9;
    m.m_SpatializerPlugin = "Room Spatializer";
    m.m_AmbisonicDecoderPlugin = "Decoder";
    m.m_DisableAudio = true;
    m.m_VirtualizeEffects = false;
    // Differs from the 512 of m_DSPBufferSize on purpose: a reader that filled this field from the
    // other, as it does for version 1, would be caught.
    m.m_RequestedDSPBufferSize = 1024;
}

// Compares field by field so that a failure names the setting. Floats are compared exactly, since
// a round trip must give back the same value. A new stored setting needs a line here and in
// SetEveryField, or the round-trip test does not cover it.
void ExpectSameSettings(const AudioManager& a, const AudioManager& b)
{
    EXPECT_EQ(a.m_Volume, b.m_Volume);
    EXPECT_EQ(a.m_RolloffScale, b.m_RolloffScale);
    EXPECT_EQ(a.m_DopplerFactor, b.m_DopplerFactor);
    EXPECT_EQ(a.m_DefaultSpeakerMode, b.m_DefaultSpeakerMode);
    EXPECT_EQ(a.m_SampleRate, b.m_SampleRate);
    EXPECT_EQ(a.m_DSPBufferSize, b.m_DSPBufferSize);
    EXPECT_EQ(a.m_VirtualVoiceCount, b.m_VirtualVoiceCount);
    EXPECT_EQ(a.m_RealVoiceCount, b.m_RealVoiceCount);
    EXPECT_STREQ(a.m_SpatializerPlugin.c_str(), b.m_SpatializerPlugin.c_str());
    EXPECT_STREQ(a.m_AmbisonicDecoderPlugin.c_str(), b.m_AmbisonicDecoderPlugin.c_str());
    EXPECT_EQ(a.m_DisableAudio, b.m_DisableAudio);
    EXPECT_EQ(a.m_VirtualizeEffects, b.m_VirtualizeEffects);
    EXPECT_EQ(a.m_RequestedDSPBufferSize, b.m_RequestedDSPBufferSize);
}

class AudioManagerSettingsTests : public AudioManagerTest
{
};
} // namespace

TEST_F(AudioManagerSettingsTests, ResetGivesTheTableDefaults)
{
    // Made but not started, so the values are those of the reset alone and no load or clamp has
    // touched them.
    const AudioManager& m = *Make();
    EXPECT_EQ(1.0f, m.m_Volume);
    EXPECT_EQ(1.0f, m.m_RolloffScale);
    EXPECT_EQ(1.0f, m.m_DopplerFactor);
    EXPECT_EQ(2, m.m_DefaultSpeakerMode);
    EXPECT_EQ(0, m.m_SampleRate);
    EXPECT_EQ(0, m.m_DSPBufferSize);
    EXPECT_EQ(512, m.m_VirtualVoiceCount);
    EXPECT_EQ(32, m.m_RealVoiceCount);
    EXPECT_TRUE(m.m_SpatializerPlugin.empty() && m.m_AmbisonicDecoderPlugin.empty());
    EXPECT_FALSE(m.m_DisableAudio);
    EXPECT_TRUE(m.m_VirtualizeEffects);
    EXPECT_EQ(0, m.m_RequestedDSPBufferSize);
    EXPECT_EQ(1.0f, m.GetVolume());
    // Making a manager opens no sound system; that waits for the awake step.
    EXPECT_EQ(nullptr, m.GetFMODSystem());
}

// Runs each out-of-range value through two routes, the loaded field repaired by CheckConsistency
// and the public setter, and expects the same limit from both. Values that are not finite follow
// below, because there the two routes differ.
TEST_F(AudioManagerSettingsTests, ConsistencyAndSettersClampEveryField)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        // Names the row in a failure message.
        const char* field;
        std::function<void(AudioManager&, double)> setField;  // as loading stores it
        std::function<void(AudioManager&, double)> setter;
        std::function<double(const AudioManager&)> read;
        // A double holds every int32_t and float exactly, so one table serves both kinds of field.
        double stored, expected;
    };
    // Builds a writer for the given member. The member pointer is captured by value, because the
    // returned lambda outlives this call.
    auto intField = [](int32_t AudioManager::*field) {
        return [field](AudioManager& m, double v) { m.*field = int32_t(v); };
    };
    auto floatField = [](float AudioManager::*field) {
        return [field](AudioManager& m, double v) { m.*field = float(v); };
    };
    // The readers widen to double to match the expected column.
    auto readInt = [](int32_t AudioManager::*field) { return [field](const AudioManager& m) { return double(m.*field); }; };
    auto readFloat = [](float AudioManager::*field) { return [field](const AudioManager& m) { return double(m.*field); }; };
    // For example \"rate above\" puts 192000 into m_SampleRate and expects 96000 after
    // CheckConsistency; a second manager is given SetSampleRate(192000) and must hold 96000 too.
    // Rows below a range work the same way: virtual voices of 0 become 1.
    const Case cases[] = {
        { "volume below", floatField(&AudioManager::m_Volume), [](AudioManager& m, double v) { m.SetVolume(float(v)); }, readFloat(&AudioManager::m_Volume), -0.5, 0.0 },
        { "volume above", floatField(&AudioManager::m_Volume), [](AudioManager& m, double v) { m.SetVolume(float(v)); }, readFloat(&AudioManager::m_Volume), 1.5, 1.0 },
        { "rolloff above", floatField(&AudioManager::m_RolloffScale), [](AudioManager& m, double v) { m.SetRolloffScale(float(v)); }, readFloat(&AudioManager::m_RolloffScale), 11.0, 10.0 },
        { "rolloff below", floatField(&AudioManager::m_RolloffScale), [](AudioManager& m, double v) { m.SetRolloffScale(float(v)); }, readFloat(&AudioManager::m_RolloffScale), -1.0, 0.0 },
        { "doppler above", floatField(&AudioManager::m_DopplerFactor), [](AudioManager& m, double v) { m.SetDopplerFactor(float(v)); }, readFloat(&AudioManager::m_DopplerFactor), 20.0, 10.0 },
        { "speaker mode 0", intField(&AudioManager::m_DefaultSpeakerMode), [](AudioManager& m, double v) { m.SetSpeakerMode(int32_t(v)); }, readInt(&AudioManager::m_DefaultSpeakerMode), 0, 1 },
        { "speaker mode 9", intField(&AudioManager::m_DefaultSpeakerMode), [](AudioManager& m, double v) { m.SetSpeakerMode(int32_t(v)); }, readInt(&AudioManager::m_DefaultSpeakerMode), 9, 7 },
        { "rate negative", intField(&AudioManager::m_SampleRate), [](AudioManager& m, double v) { m.SetSampleRate(int32_t(v)); }, readInt(&AudioManager::m_SampleRate), -8000, 0 },
        { "rate above", intField(&AudioManager::m_SampleRate), [](AudioManager& m, double v) { m.SetSampleRate(int32_t(v)); }, readInt(&AudioManager::m_SampleRate), 192000, 96000 },
        { "buffer above", intField(&AudioManager::m_DSPBufferSize), [](AudioManager& m, double v) { m.SetDSPBufferSize(int32_t(v)); }, readInt(&AudioManager::m_DSPBufferSize), 10000, 8192 },
        { "buffer negative", intField(&AudioManager::m_DSPBufferSize), [](AudioManager& m, double v) { m.SetDSPBufferSize(int32_t(v)); }, readInt(&AudioManager::m_DSPBufferSize), -1, 0 },
        { "virtual voices 0", intField(&AudioManager::m_VirtualVoiceCount), [](AudioManager& m, double v) { m.SetVirtualVoiceCount(int32_t(v)); }, readInt(&AudioManager::m_VirtualVoiceCount), 0, 1 },
        { "virtual voices above", intField(&AudioManager::m_VirtualVoiceCount), [](AudioManager& m, double v) { m.SetVirtualVoiceCount(int32_t(v)); }, readInt(&AudioManager::m_VirtualVoiceCount), 5000, 4095 },
        { "real voices 0", intField(&AudioManager::m_RealVoiceCount), [](AudioManager& m, double v) { m.SetRealVoiceCount(int32_t(v)); }, readInt(&AudioManager::m_RealVoiceCount), -3, 1 },
        { "real voices above", intField(&AudioManager::m_RealVoiceCount), [](AudioManager& m, double v) { m.SetRealVoiceCount(int32_t(v)); }, readInt(&AudioManager::m_RealVoiceCount), 256, 255 },
        { "requested above", intField(&AudioManager::m_RequestedDSPBufferSize), [](AudioManager& m, double v) { m.SetRequestedDSPBufferSize(int32_t(v)); }, readInt(&AudioManager::m_RequestedDSPBufferSize), 9000, 8192 },
    };
    for (const Case& c : cases)
    {
        // Each route gets a manager of its own, so a value clamped by one cannot hide a failure of
        // the other.
        AudioManager& loaded = *Make();
        c.setField(loaded, c.stored);
        // Called by hand, since the value was set directly and nothing has been read.
        loaded.CheckConsistency();
        EXPECT_EQ(c.expected, c.read(loaded)) << c.field << " (load)";
        AudioManager& set = *Make();
        c.setter(set, c.stored);
        EXPECT_EQ(c.expected, c.read(set)) << c.field << " (setter)";
    }
    // A stored NaN becomes the minimum; a setter refuses NaN or an infinity with a warning and
    // keeps its value.
    AudioManager& loaded = *Make();
    // NaN compares false with both limits, so a clamp made of plain comparisons could let it
    // through; 0 is the minimum expected here.
    loaded.m_Volume = nan;
    loaded.CheckConsistency();
    EXPECT_EQ(0.0f, loaded.m_Volume);
    AudioManager& set = *Make();
    // Neither defaults nor limits, so keeping the value can be told apart from a reset to 1 or a
    // clamp to 0, 1 or 10.
    set.SetVolume(0.5f);
    set.SetRolloffScale(2.0f);
    set.SetDopplerFactor(3.0f);
    TestLogCapture log;
    set.SetVolume(nan);
    // Infinity is refused too, not clamped to 10 as a finite 11 would be.
    set.SetRolloffScale(std::numeric_limits<float>::infinity());
    set.SetDopplerFactor(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(0.5f, set.m_Volume);
    EXPECT_EQ(2.0f, set.m_RolloffScale);
    EXPECT_EQ(3.0f, set.m_DopplerFactor);
    // One warning for each refused call; the text is checked for the volume alone.
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("AudioListener.volume was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[0]);
}

// Guards the stored form: renaming, reordering or retyping a field changes the tree and would
// break the reading of existing records.
TEST_F(AudioManagerSettingsTests, StoredLayoutIsVersionTwoInTheTableOrder)
{
    const std::string tree = DescribeObjectTypeTree(*Make());
    // Position 0 means the type's own line comes first; the version is then looked for in that
    // line only, so a nested version cannot satisfy the check.
    EXPECT_EQ(0u, tree.find("AudioManager Base")) << tree;
    EXPECT_NE(std::string::npos, tree.substr(0, tree.find('\n')).find(" v2")) << tree;
    size_t at = 0;
    for (const char* field : { "float m_Volume 4", "float Rolloff Scale 4", "float Doppler Factor 4", "int Default Speaker Mode 4",
                               "int m_SampleRate 4", "int m_DSPBufferSize 4", "int m_VirtualVoiceCount 4", "int m_RealVoiceCount 4",
                               "string m_SpatializerPlugin", "string m_AmbisonicDecoderPlugin", "bool m_DisableAudio 1",
                               "bool m_VirtualizeEffects 1", "int m_RequestedDSPBufferSize 4" })
    {
        // The line break and two spaces tie the match to the start of a line one level down.
        // Searching from the last match makes the list an order check: a field that stands too
        // early is not found.
        const size_t found = tree.find(std::string("\n  ") + field, at);
        ASSERT_NE(std::string::npos, found) << field << " after offset " << at << " in\n" << tree;
        // One past the match, so the next search cannot find the same line again.
        at = found + 1;
    }
}

// The two readers are separate paths: the checked one follows the type tree stored with the bytes,
// the plain one takes the bytes in the order the code expects. Both must give the same settings.
TEST_F(AudioManagerSettingsTests, EveryFieldSurvivesBothReaders)
{
    AudioManager& written = *Make();
    SetEveryField(written);
    Stored stored = Store(written, "AudioManager");

    AudioManager& checked = *Make();
    const uint64_t end = CheckedReadInto(checked, stored);
    // Ending exactly at the size shows that nothing was left over and nothing was read past the
    // record.
    EXPECT_EQ(stored.bytes.size(), end);
    ExpectSameSettings(written, checked);
    EXPECT_TRUE(checked.IsLoadAccepted());

    AudioManager& plain = *Make();
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    // The range covers the whole record from offset 0, so the end position below can be compared
    // with its size.
    reader.InitRead(source, 0, stored.bytes.size());
    plain.TransferStreamRead(reader);
    EXPECT_EQ(stored.bytes.size(), reader.GetCachedReader().End());
    ExpectSameSettings(written, plain);
}

TEST_F(AudioManagerSettingsTests, VersionOneRequestsTheStoredBufferSize)
{
    VersionOneRecord old;
    Stored stored = Store(old, "AudioManager");
    AudioManager& read = *Make();
    CheckedReadInto(read, stored);
    EXPECT_EQ(256, read.m_DSPBufferSize);
    // Version 1 never stored this field, so the reader fills it from the stored buffer size of 256
    // instead of leaving the default 0.
    EXPECT_EQ(256, read.m_RequestedDSPBufferSize);
    EXPECT_EQ(0.5f, read.m_Volume);
    EXPECT_EQ(100, read.m_VirtualVoiceCount);
    // The default is true, so false shows that the last field of the old record was read.
    EXPECT_FALSE(read.m_VirtualizeEffects);
}

TEST_F(AudioManagerSettingsTests, ReadRepairsOutOfRangeValues)
{
    AudioManager& written = *Make();
    // Set through the members because the setters would clamp or refuse these values before they
    // were stored.
    written.m_DefaultSpeakerMode = 0;
    written.m_VirtualVoiceCount = 100000;
    written.m_Volume = std::numeric_limits<float>::infinity();
    Stored stored = Store(written, "AudioManager");
    AudioManager& read = *Make();
    CheckedReadInto(read, stored);
    // The checked read repairs without a separate CheckConsistency call: 0 rises to 1 and 100000
    // falls to 4095.
    EXPECT_EQ(1, read.m_DefaultSpeakerMode);
    EXPECT_EQ(4095, read.m_VirtualVoiceCount);
    // A stored infinity is clamped to the maximum, whereas SetVolume refuses it and keeps the old
    // value.
    EXPECT_EQ(1.0f, read.m_Volume);
}

TEST_F(AudioManagerSettingsTests, ARecordCutShortIsRefusedAndStartsNothing)
{
    AudioManager& written = *Make();
    SetEveryField(written);
    // SetEveryField disables audio, which could by itself explain a system that was not started;
    // enabled, the refused load is the only reason left.
    written.m_DisableAudio = false;
    Stored stored = Store(written, "AudioManager");
    // The requested buffer size at the end takes four bytes, so a cut of six removes it and
    // reaches into what is stored before it.
    stored.bytes.resize_uninitialized(stored.bytes.size() - 6);

    AudioManager& read = *Make();
    CheckedReadInto(read, stored);
    // The flag is set by the read and acted on only in AwakeFromLoad, which is why the error is
    // captured from there.
    EXPECT_FALSE(read.IsLoadAccepted());
    TestLogCapture log;
    read.AwakeFromLoad(0);
    EXPECT_EQ(nullptr, read.GetFMODSystem());
    // An empty call log is stricter than a null system: it also rules out one that was created and
    // then released.
    EXPECT_TRUE(AudioKit::TestHooks::TakeCallLog().empty());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The audio settings could not be read whole: audio is not started.", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
}
