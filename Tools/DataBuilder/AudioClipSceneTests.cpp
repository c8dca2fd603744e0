// Clips in the game's data end to end: the data builder writes two clips and their resource
// file, the persistent manager loads the file on a loading thread, and both clips play through
// a channel on the memory output.
#include "Tools/DataBuilder/AudioClipWriter.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
    // Makes an interleaved sine of amplitude 0.4 in which channel c carries 500 * (c + 1) Hz: 500
    // Hz on the left, 1000 Hz on the right. As the tones differ, a comparison with the wrong
    // channel fails.
    AudioClipSamples SceneSine(int channels, int frequency, uint32_t frames)
    {
        AudioClipSamples clip;
        clip.channels = channels;
        clip.frequency = frequency;
        for (uint32_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                clip.interleaved.push_back(float(0.4 * std::sin(2.0 * M_PI * 500.0 * (c + 1) * i / frequency)));
        return clip;
    }

    // Gives each test a sound system on the memory output, registered as the audio manager. Tests
    // put the instance IDs they load into m_Loaded, and TearDown destroys those objects while the
    // sound system still exists.
    class AudioClipSceneTests : public PersistentFileTest
    {
    protected:
        void SetUp() override
        {
            PersistentFileTest::SetUp();
            // The output has to be chosen before AwakeFromLoad starts the sound system below.
            GetBootConfigData().Set("audio-output", "memory");
            m_Audio = NewUnstartedAudioManager();
            m_Audio->AwakeFromLoad(kDefaultAwakeFromLoad);
            ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
            SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
        }
        void TearDown() override
        {
            // Clips go before the audio manager, because their sounds belong to its sound system.
            for (int32_t id : m_Loaded)
                Object::DestroyObject(Object::IDToPointer(id));
            // The slot is cleared first, so that it does not point to a destroyed manager.
            SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
            Object::DestroyObject(m_Audio);
            PersistentFileTest::TearDown();
        }

        // Mixes frames and answers the left output channel.
        std::vector<float> MixLeft(uint32_t frames)
        {
            AudioKit::System* system = m_Audio->GetFMODSystem();
            EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(frames));
            const float* mixed = nullptr;
            uint32_t got = 0;
            int channels = 0;
            EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&mixed, &got, &channels));
            std::vector<float> left;
            // Mixed samples are interleaved, so the left sample of frame n is at n * channels:
            // with two channels, frame 3 is at index 6.
            for (uint32_t n = 0; n < got; ++n)
                left.push_back(mixed[size_t(n) * size_t(channels)]);
            return left;
        }

        AudioManager* m_Audio = nullptr;
        // Instance IDs of the loaded objects, not pointers; TearDown looks each one up again.
        std::vector<int32_t> m_Loaded;
    };

    // Brings the clip's left channel to the left output at full level, which the sample by sample
    // comparisons rely on. The values are only buffered fields until ApplyBufferedParameters
    // passes them on, so that call comes last.
    void PlayHardLeft(SoundChannel& channel)
    {
        channel->m_PanLevel = 0.0f;
        channel->m_StereoPan = -1.0f;
        channel->m_SourcePaused = false;
        channel->ApplyBufferedParameters();
    }
}

// The two clips take different ways to their sound. The Vorbis clip keeps the default preloading
// and has its sound as soon as the file is integrated; the WAV clip has preloading off and gets
// its sound when a channel is first created. Each is then compared with the samples it was encoded
// from.
TEST_F(AudioClipSceneTests, WrittenClipsLoadThreadedAndOnDemandAndPlay)
{
    const int rate = 48000;
    // 0.8 * 48000 gives 38400 frames, the 0.8 seconds expected of the clip below. The 4800 frames
    // of the WAV last 0.1 seconds, more than the 1024 frames mixed from it.
    const AudioClipSamples vorbis = SceneSine(2, rate, uint32_t(0.8 * rate));
    AudioClipSamples wav = SceneSine(1, rate, 4800);
    std::vector<uint8_t> vorbisBytes, wavBytes;
    ASSERT_EQ("", EncodeAudioClip(vorbis, AudioClipVorbis, &vorbisBytes, 0.8));
    ASSERT_EQ("", EncodeAudioClip(wav, AudioClipPcm, &wavBytes));

    // The clips store this path as the place of their bytes, and the resource file is written to
    // the same path, so the loader finds it there.
    const std::string resourcePath = (m_Scratch / "level0.resource").c_str();
    AudioClipWriter clips(resourcePath.c_str());
    std::string error;
    AudioClipDef first;
    first.name = "whoosh";
    first.sourceFile = "whoosh.ogg";
    first.compressionFormat = AudioClipVorbis;
    first.loadType = kClipCompressedInMemory;
    AudioClip* written0 = clips.AddClip(first, vorbisBytes, &error);
    ASSERT_NE(nullptr, written0) << error;
    AudioClipDef second;
    second.name = "click";
    second.sourceFile = "click.wav";
    second.loadType = kClipDecompressOnLoad;
    second.preloadAudioData = false;
    AudioClip* written1 = clips.AddClip(second, wavBytes, &error);
    ASSERT_NE(nullptr, written1) << error;
    EXPECT_EQ(2, written0->m_Channels);
    EXPECT_EQ(rate, written0->m_Frequency);
    EXPECT_NEAR(0.8f, written0->m_Length, 1e-6f);
    EXPECT_EQ(16, written1->m_BitsPerSample);
    // The first clip starts at offset 0 in any case; only the second shows that the end of the
    // bytes before it was rounded up.
    EXPECT_EQ(0u, written1->m_Resource.m_Offset % 16);
    EXPECT_EQ(wavBytes.size(), written1->m_Resource.m_Size);
    ASSERT_TRUE(clips.WriteResourceFile(resourcePath.c_str()));

    SerializedFileWriter writer(m_Scratch.Path().c_str());
    // The order of these calls is the order of the loaded IDs: ids[0] is whoosh and ids[1] is
    // click.
    writer.AddObject(*written0);
    writer.AddObject(*written1);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
    // The originals are gone before loading starts, so the clips found later can only come from
    // the file.
    Object::DestroyObject(written0);
    Object::DestroyObject(written1);

    TestLogCapture log;
    int32_t ids[2] = {};
    const std::string level = (m_Scratch / "level0").c_str();
    std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids, -1, 0, 0); });
    // Joined before the manager is used again, so the two threads do not work on it at once.
    loader.join();
    // The clip is not integrated yet and is looked up as a pending object. A sound that exists at
    // this point was made without the main thread's integration step.
    AudioClip* pending = dynamic_cast<AudioClip*>(m_Manager.FindPendingObject(ids[0]));
    ASSERT_NE(nullptr, pending);
    EXPECT_TRUE(pending->HasPendingSound()) << "made on the loading thread";
    m_Manager.IntegrateAllQueuedObjects();
    // Noted ahead of the assertions below, which can leave the test early; TearDown then still
    // destroys both clips.
    m_Loaded.assign(ids, ids + 2);
    AudioClip* whoosh = dynamic_cast<AudioClip*>(Object::IDToPointer(ids[0]));
    AudioClip* click = dynamic_cast<AudioClip*>(Object::IDToPointer(ids[1]));
    ASSERT_NE(nullptr, whoosh);
    ASSERT_NE(nullptr, click);
    ExpectNothingLogged(log);
    EXPECT_EQ(SoundHandle::Loaded, whoosh->GetLoadState());
    // Without preloading, integration leaves the clip without a sound; CreateChannel below is what
    // loads it.
    EXPECT_EQ(SoundHandle::None, click->GetLoadState());

    // The WAV clip: exact to 16-bit storage.
    SoundChannel clickChannel = click->CreateChannel(true, 0);
    ASSERT_TRUE(clickChannel);
    EXPECT_EQ(SoundHandle::Loaded, click->GetLoadState());
    PlayHardLeft(clickChannel);
    std::vector<float> left = MixLeft(1024);
    ASSERT_EQ(1024u, left.size());
    // The clip is mono, so index n is frame n. The tolerance is one 16-bit step, 1/32767 or about
    // 0.00003, plus a little for float rounding.
    for (size_t n = 0; n < left.size(); ++n)
        ASSERT_NEAR(wav.interleaved[n], left[n], 1.0f / 32767.0f + 1e-6f) << "frame " << n;
    clickChannel->Stop();

    // The Vorbis clip: its left channel within what a lossy codec keeps of a sine.
    SoundChannel whooshChannel = whoosh->CreateChannel(true, 0);
    ASSERT_TRUE(whooshChannel);
    PlayHardLeft(whooshChannel);
    left = MixLeft(1024);
    ASSERT_EQ(1024u, left.size());
    // The source samples are stereo, so 2 * n picks the left one: frame 10 is at index 20.
    for (size_t n = 0; n < left.size(); ++n)
        ASSERT_NEAR(vorbis.interleaved[2 * n], left[n], 0.05f) << "frame " << n;

    // Closing the sound system takes the clips' sounds; reloading it reads the preloaded clip
    // from its file again, and with it its sound.
    whooshChannel.Release();
    m_Audio->ReloadSoundSystem();
    ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    EXPECT_EQ(SoundHandle::Loaded, whoosh->GetLoadState());
    EXPECT_EQ(SoundHandle::None, click->GetLoadState());
    // 38400 / 48000 narrowed to float is exactly 0.8f, so an equality check holds.
    EXPECT_EQ(0.8f, whoosh->GetLength());
}

// Three refusals of AddClip: a real WAV declared as Vorbis, a format number that is not written,
// and bytes that are no audio. Each refusal assigns the whole text anew, so one error string
// serves them all.
TEST_F(AudioClipSceneTests, WhatTheKitCannotDecodeIsRefusedByName)
{
    AudioClipWriter clips("level0.resource");
    std::vector<uint8_t> wav;
    ASSERT_EQ("", EncodeAudioClip(SceneSine(1, 48000, 100), AudioClipPcm, &wav));
    std::string error;
    AudioClipDef def;
    def.sourceFile = "click.wav";
    def.compressionFormat = AudioClipVorbis;
    EXPECT_EQ(nullptr, clips.AddClip(def, wav, &error));
    EXPECT_EQ("click.wav: the audio kit cannot decode it as Ogg Vorbis", error);
    def.compressionFormat = 7;
    EXPECT_EQ(nullptr, clips.AddClip(def, wav, &error));
    EXPECT_EQ("click.wav: compression format 7 is not written (PCM 0 and Vorbis 1 are)", error);
    // Without a WAV header the bytes already fail when the decoder opens them, so the text names
    // the format and not the samples.
    const std::vector<uint8_t> junk(64, 'x');
    def.compressionFormat = AudioClipPcm;
    EXPECT_EQ(nullptr, clips.AddClip(def, junk, &error));
    EXPECT_EQ("click.wav: the audio kit cannot decode it as WAV", error);
    // AddClip appends only after its last check, so three refusals leave the buffer empty.
    EXPECT_TRUE(clips.ResourceBytes().empty());
}

// Mended: the extensible WAV form (what sox writes for 24-bit or multichannel audio) was
// refused as a WAV the kit cannot decode.
TEST_F(AudioClipSceneTests, ExtensibleWavsAreWritten)
{
    const std::string path = (m_Scratch / "surround.wav").c_str();
    SF_INFO info = {};
    // EncodeAudioClip writes only 16-bit WAVs, so libsndfile is called directly for the extensible
    // header and 24-bit samples.
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_24;
    info.channels = 8;
    info.samplerate = 48000;
    const AudioClipSamples samples = SceneSine(8, 48000, 480);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(nullptr, file) << sf_strerror(nullptr);
    // sf_writef_float counts frames, not samples: 480 frames of 8 channels are 3840 floats.
    ASSERT_EQ(480, sf_writef_float(file, samples.interleaved.data(), 480));
    // Closing completes the file, so it has to come before the bytes are read back.
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    AudioClipWriter clips("level0.resource");
    AudioClipDef def;
    def.sourceFile = "surround.wav";
    def.compressionFormat = AudioClipPcm;
    std::string error;
    AudioClip* clip = clips.AddClip(def, bytes, &error);
    ASSERT_NE(nullptr, clip) << error;
    EXPECT_EQ(8, clip->m_Channels);
    // The bit depth comes from the decoded format; a value fixed to the encoder's 16 bits would
    // fail here.
    EXPECT_EQ(24, clip->m_BitsPerSample);
    EXPECT_EQ(48000, clip->m_Frequency);
    Object::DestroyObject(clip);
}

// Spoils one stored field in three of four clips and expects each of them to lose only its own
// sound. All four objects still load, the good clip has its sound, and every bad one logs a single
// message with its name.
TEST_F(AudioClipSceneTests, ABadClipStaysSilentAndTheRestOfTheFileLoads)
{
    std::vector<uint8_t> wav;
    ASSERT_EQ("", EncodeAudioClip(SceneSine(1, 48000, 480), AudioClipPcm, &wav));
    const std::string resourcePath = (m_Scratch / "level1.resource").c_str();
    AudioClipWriter clips(resourcePath.c_str());
    std::string error;
    AudioClipDef def;
    def.sourceFile = "a.wav";
    SerializedFileWriter writer(m_Scratch.Path().c_str());
    // Stored fields no builder writes: a range past the file, no rate, a file that is not there.
    // The last clip of the resource file, so that one byte more runs past it.
    const char* names[] = { "no rate", "no file", "good", "past the end" };
    for (const char* name : names)
    {
        def.name = name;
        AudioClip* clip = clips.AddClip(def, wav, &error);
        ASSERT_NE(nullptr, clip) << error;
        if (std::string(name) == "past the end")
            clip->m_Resource.m_Size += 1;
        if (std::string(name) == "no rate")
            clip->m_Frequency = 0;
        if (std::string(name) == "no file")
            clip->m_Resource.m_Source = (m_Scratch / "missing.resource").c_str();
        // The clip is destroyed right after this call and before writer.Write, so the writer has
        // to take the data here, with the spoiled field already in place.
        writer.AddObject(*clip);
        Object::DestroyObject(clip);
    }
    ASSERT_TRUE(clips.WriteResourceFile(resourcePath.c_str()));
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    m_Scratch.Write("level1", std::string(bytes.begin(), bytes.end()));

    TestLogCapture log;
    int32_t ids[4] = {};
    const std::string level = (m_Scratch / "level1").c_str();
    std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids, -1, 0, 0); });
    loader.join();
    m_Manager.IntegrateAllQueuedObjects();
    m_Loaded.assign(ids, ids + 4);
    // Checked ahead of the loop, which indexes the messages without a bounds check of its own.
    ASSERT_EQ(3u, log.Count());
    // Advances only for bad clips: names 0, 1 and 3 go with messages 0, 1 and 2. The messages must
    // therefore come in the order in which the clips were added.
    size_t message = 0;
    for (int i = 0; i < 4; ++i)
    {
        AudioClip* clip = dynamic_cast<AudioClip*>(Object::IDToPointer(ids[i]));
        ASSERT_NE(nullptr, clip) << names[i];
        const bool good = std::string(names[i]) == "good";
        EXPECT_EQ(good ? SoundHandle::Loaded : SoundHandle::None, clip->GetLoadState()) << names[i];
        if (!good)
        {
            EXPECT_NE(std::string::npos, log.Messages()[message].find(std::string("\"") + names[i] + "\"")) << log.Messages()[message];
            ++message;
            EXPECT_FALSE(clip->CreateChannel(false, 0)) << names[i];
        }
    }
}
