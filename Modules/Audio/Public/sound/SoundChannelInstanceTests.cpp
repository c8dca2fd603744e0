#include "Modules/Audio/Public/sound/SoundChannelInstance.h"

#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Public/sound/SoundTestSupport.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    constexpr uint32_t kChannelTestSample = AudioKit::ModeCreateSample | AudioKit::ModeLoopOff;
    constexpr uint32_t kChannelTestNonBlocking = kChannelTestSample | AudioKit::ModeNonBlocking;
}

class SoundChannelInstanceTests : public SoundTest
{
};

TEST_F(SoundChannelInstanceTests, SettersOnALoadingSoundReachTheKitChannelWhenItLoads)
{
    TestWatchdog watchdog("buffered setters");
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", Ramp(4800)), -1, kChannelTestNonBlocking | AudioKit::Mode3D, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    const AudioKit::Vector3 pos { 1, 2, 3 }, vel { 4, 5, 6 };
    AudioKit::ReverbChannelProperties reverb;
    reverb.room = -300;
    channel->set3DAttributes(&pos, &vel);
    channel->set3DMinMaxDistance(2.0f, 30.0f);
    channel->set3DSpread(400.0f);
    channel->setChannelGroup(m_Audio->GetChannelGroup_FX_UseVolume());
    channel->setDelay(AudioKit::DelayDspClockEnd, 0, 96000);
    channel->setDelay(AudioKit::DelayEndMs, 7, 8);
    channel->setMute(true);
    channel->setPriority(17);
    channel->setReverbProperties(&reverb);
    channel->SetLoop(true);
    channel->SetPositionPCM(100);
    channel->m_SourceVolume = 0.25f;
    AudioKit::TestHooks::TakeCallLog();
    bool flag = false;
    channel->isVirtual(&flag);
    EXPECT_TRUE(flag) << "pending: virtual";
    channel->isPlaying(&flag);
    EXPECT_FALSE(flag) << "pending: not playing";
    uint32_t hi = 0, lo = 0;
    channel->getDelay(AudioKit::DelayEndMs, &hi, &lo);
    EXPECT_EQ(7u, hi);
    EXPECT_EQ(8u, lo);

    ASSERT_TRUE(UpdateUntil([&] { return bool(channel->GetFMODChannel()); }));
    AudioKit::Channel kit = channel->GetFMODChannel();
    // The buffer in its fixed order, then the factors.
    const std::vector<std::string> calls = CallsStartingWith(AudioKit::TestHooks::TakeCallLog(), "Channel.");
    const std::vector<std::string> expected = {
        "Channel.SetMute 1",
        "Channel.SetMode 0x2",
        "Channel.SetPosition 100 2",
        "Channel.SetChannelGroup",
        "Channel.SetPriority 17",
        "Channel.SetReverbProperties",
        "Channel.SetDelay 2 0 96000",
        "Channel.Set3DAttributes",
        "Channel.Set3DMinMaxDistance 2 30",
        "Channel.Set3DSpread 400",
        "Channel.SetVolume 0.25",
        "Channel.SetFrequency 48000",
        "Channel.SetPaused 1",
        "Channel.SetPan 0",
        "Channel.Set3DPanLevel 1",
    };
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(calls.begin(), calls.begin() + std::ptrdiff_t(expected.size())));
    // Delay type 0 keeps its marks: it is never sent.
    const uint32_t typeZero = SoundChannelInstance::ParameterBuffer::kDelayHighFirst | SoundChannelInstance::ParameterBuffer::kDelayLowFirst;
    EXPECT_EQ(typeZero, channel->GetBuffer().marks) << "everything else sent";
    AudioKit::Vector3 kitPos, kitVel;
    kit.Get3DAttributes(&kitPos, &kitVel);
    EXPECT_EQ(3.0f, kitPos.z);
    EXPECT_EQ(6.0f, kitVel.z);
    float a = 0, b = 0;
    kit.Get3DMinMaxDistance(&a, &b);
    EXPECT_EQ(2.0f, a);
    EXPECT_EQ(30.0f, b);
    kit.Get3DSpread(&a);
    EXPECT_EQ(360.0f, a) << "sent raw; the kit clamps";
    AudioKit::ChannelGroup group;
    kit.GetChannelGroup(&group);
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), group);
    kit.GetDelay(AudioKit::DelayDspClockEnd, &hi, &lo);
    EXPECT_EQ(96000u, lo);
    kit.GetDelay(AudioKit::DelayEndMs, &hi, &lo);
    EXPECT_EQ(0u, lo) << "delay type 0 is kept, never sent";
    bool mute = false;
    kit.GetMute(&mute);
    EXPECT_TRUE(mute);
    int priority = 0;
    kit.GetPriority(&priority);
    EXPECT_EQ(17, priority);
    AudioKit::ReverbChannelProperties kitReverb;
    kit.GetReverbProperties(&kitReverb);
    EXPECT_EQ(-300, kitReverb.room);
    uint32_t mode = 0;
    kit.GetMode(&mode);
    EXPECT_NE(0u, mode & AudioKit::ModeLoopNormal);
    kit.GetVolume(&a);
    EXPECT_EQ(0.25f, a);
}

TEST_F(SoundChannelInstanceTests, LiveSettersClampAndA2DChannelIgnoresThePanLevel)
{
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", Ramp(4800)), -1, kChannelTestSample | AudioKit::Mode3D, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel && channel->GetFMODChannel());
    AudioKit::Channel kit = channel->GetFMODChannel();
    float a = -1, b = -1;
    channel->set3DSpread(400.0f);
    kit.Get3DSpread(&a);
    EXPECT_EQ(360.0f, a);
    channel->set3DMinMaxDistance(-5.0f, -10.0f);
    kit.Get3DMinMaxDistance(&a, &b);
    EXPECT_EQ(0.0f, a);
    EXPECT_EQ(0.0f, b);
    channel->m_PanLevel = 0.25f;
    channel->Update3DPanLevel();
    kit.Get3DPanLevel(&a);
    EXPECT_EQ(0.25f, a);

    SoundHandle flat = m_Sounds->GetHandle(WriteWav("b.wav", Ramp(4800)), -1, kChannelTestSample | AudioKit::Mode2D, 0, nullptr, false);
    SoundChannel flatChannel = flat.CreateChannel(true);
    ASSERT_TRUE(flatChannel);
    AudioKit::Channel flatKit = flatChannel->GetFMODChannel();
    float before = -1, after = -1;
    flatKit.Get3DPanLevel(&before);
    flatChannel->m_PanLevel = 0.25f;
    flatChannel->Update3DPanLevel();
    flatKit.Get3DPanLevel(&after);
    EXPECT_EQ(before, after);
}

TEST_F(SoundChannelInstanceTests, StopOnAPendingChannelDestroysItAtOnce)
{
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", Ramp(4800)), -1, kChannelTestNonBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    SoundChannel copy = channel;
    ASSERT_TRUE(copy);
    channel->Stop();
    EXPECT_FALSE(channel);
    EXPECT_FALSE(copy);
    ASSERT_TRUE(UpdateUntil([&] { return handle->GetLoadState() == SoundHandle::Loaded; }));
    int playing = -1;
    m_Audio->GetFMODSystem()->GetChannelsPlaying(&playing);
    EXPECT_EQ(0, playing) << "nothing started for it";
}

TEST_F(SoundChannelInstanceTests, VolumeAndPitchInTheRenderedOutput)
{
    // A 480 Hz sine: at pitch 2 the kit's band-limited resampler passes it as every second
    // sample (past the few frames where it rings at the sound's start).
    std::vector<float> samples(9600);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.25 * std::sin(2.0 * M_PI * 480.0 * double(i) / 48000.0));
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", samples), -1, kChannelTestSample, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    AudioKit::System* system = m_Audio->GetFMODSystem();
    int rate = 0;
    system->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(48000, rate);
    channel->m_SourceVolume = 0.5f;
    channel->m_Pitch = 2.0f;
    channel->m_PanLevel = 0.0f;
    channel->m_StereoPan = -1.0f; // hard left: the left output is the mono samples
    channel->m_SourcePaused = false;
    channel->ApplyBufferedParameters();
    uint32_t hi = 0, lo = 0;
    system->GetDSPClock(&hi, &lo);
    // The end delay falls in the middle of a block: the voice ends exactly there.
    const uint32_t endFrame = 1500;
    channel->setDelay(AudioKit::DelayDspClockEnd, hi, lo + endFrame);
    ASSERT_EQ(AudioKit::ResultOk, system->MixFrames(2048));
    const float* mixed = nullptr;
    uint32_t frames = 0;
    int channels = 0;
    ASSERT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&mixed, &frames, &channels));
    ASSERT_EQ(2, channels);
    ASSERT_EQ(2048u, frames);
    for (uint32_t n = 64; n < frames; ++n)
    {
        // Pitch 2 reads every second sample; 16-bit storage keeps them to 1/32767.
        const float expected = n < endFrame ? 0.5f * samples[2 * n] : 0.0f;
        ASSERT_NEAR(expected, mixed[2 * n], 1e-4f) << "frame " << n;
        ASSERT_NEAR(0.0f, mixed[2 * n + 1], 1e-6f) << "frame " << n;
    }
    system->Update();
    EXPECT_FALSE(channel) << "the end callback destroyed the instance";

    // Stopped between two mixes that part a block: nothing after the frame where it stopped.
    SoundChannel stopped = handle.CreateChannel(true);
    ASSERT_TRUE(stopped);
    stopped->m_PanLevel = 0.0f;
    stopped->m_StereoPan = -1.0f;
    stopped->m_SourcePaused = false;
    stopped->ApplyBufferedParameters();
    ASSERT_EQ(AudioKit::ResultOk, system->MixFrames(700));
    ASSERT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&mixed, &frames, &channels));
    ASSERT_EQ(700u, frames);
    EXPECT_NEAR(samples[699], mixed[2 * 699], 1e-4f);
    stopped->Stop();
    EXPECT_FALSE(stopped) << "destroyed inside the stop";
    ASSERT_EQ(AudioKit::ResultOk, system->MixFrames(324));
    ASSERT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&mixed, &frames, &channels));
    for (uint32_t n = 0; n < frames; ++n)
        ASSERT_EQ(0.0f, mixed[2 * n]) << "frame " << 700 + n;
}

TEST_F(SoundChannelInstanceTests, ASetterFromAnotherThreadIsRefused)
{
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", Ramp(480)), -1, kChannelTestSample, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    TestLogCapture log;
    std::thread other([&] { channel->setMute(true); });
    other.join();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Function FMOD_RESULT SoundChannelInstance::setMute(bool mute) may only be called from main thread!", log.Messages()[0]);
    EXPECT_FALSE(channel->GetBuffer().mute);
}

TEST_F(SoundChannelInstanceTests, ASeekTheStreamIsNotReadyForIsRetriedEachFrame)
{
    TestWatchdog watchdog("seek retry");
    WriteWav("a.wav", Ramp(48000));
    GatedFile& file = m_GatedFile;
    file.bytes = m_Scratch.Read("a.wav");
    AudioKit::CreateSoundInfo info;
    file.InstallIn(info);
    const uint32_t streamMode = AudioKit::ModeCreateStream | AudioKit::ModeLoopOff;
    AudioKit::Sound kitSound;
    ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetFMODSystem()->CreateSound("gated", streamMode, &info, &kitSound));
    SoundHandle::Instance* adopted = new (TRELM_MALLOC_ALIGNED(kMemAudio, sizeof(SoundHandle::Instance), alignof(SoundHandle::Instance)))
        SoundHandle::Instance(streamMode, nullptr);
    adopted->m_Sound = kitSound;
    SoundHandle handle = m_Sounds->GetHandleFromFMODSound(adopted, kSoundOneInstancePerChannel, nullptr);
    ASSERT_EQ(SoundHandle::Loaded, handle->GetLoadState());
    // The voice cannot decode while the disk holds its reads: the kit is not ready for a seek.
    file.SetOpen(false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel && channel->GetFMODChannel());
    EXPECT_EQ(AudioKit::ResultOk, channel->SetPositionPCM(24000));
    EXPECT_TRUE(channel->GetBuffer().Has(SoundChannelInstance::ParameterBuffer::kPositionPCM)) << "kept for a retry";
    for (int frame = 0; frame < 5; ++frame)
        UpdateSoundsOnce(m_Sounds);
    EXPECT_TRUE(channel->GetBuffer().Has(SoundChannelInstance::ParameterBuffer::kPositionPCM)) << "still not ready";
    file.SetOpen(true);
    ASSERT_TRUE(UpdateUntil([&] { return !channel->GetBuffer().Has(SoundChannelInstance::ParameterBuffer::kPositionPCM); }));
    uint32_t position = 0;
    channel->GetFMODChannel().GetPosition(&position, AudioKit::TimeUnitPcm);
    EXPECT_EQ(24000u, position);
}

TEST_F(SoundChannelInstanceTests, AKitErrorIsLoggedWithItsCallText)
{
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", Ramp(4800)), -1, kChannelTestSample, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    // The kit voice goes behind the instance's back: every later call answers a stale handle.
    AudioKit::Channel kit = channel->GetFMODChannel();
    kit.SetCallback(nullptr);
    kit.Stop();
    const std::string stale = AudioKit::ResultText(AudioKit::ResultInvalidHandle);
    struct Case
    {
        const char* text;
        AudioKit::Result (*call)(SoundChannelInstance&);
    } const cases[] = {
        { "m_FMODChannel->setMute(mute)", [](SoundChannelInstance& c) { return c.setMute(true); } },
        { "m_FMODChannel->setPriority(priority)", [](SoundChannelInstance& c) { return c.setPriority(3); } },
        { "m_FMODChannel->set3DSpread(spread)", [](SoundChannelInstance& c) { return c.set3DSpread(10.0f); } },
        { "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)", [](SoundChannelInstance& c) { return c.setDelay(1, 0, 5); } },
        { "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)", [](SoundChannelInstance& c) { return c.SetLoop(true); } },
        { "result", [](SoundChannelInstance& c) { return c.SetPositionPCM(10); } },
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        c.call(*channel.Get());
        ASSERT_EQ(1u, log.Count()) << c.text;
        const std::string& message = log.Messages()[0];
        const std::string tail = std::string(" : Error executing ") + c.text + " (" + stale + ")";
        EXPECT_EQ(0u, message.rfind("Modules/Audio/Public/sound/SoundChannel(", 0)) << message;
        EXPECT_EQ(tail, message.substr(message.size() - std::min(message.size(), tail.size()))) << message;
    }
    EXPECT_TRUE(channel->GetBuffer().mute) << "the value stays stored";
    channel->Stop();
}
