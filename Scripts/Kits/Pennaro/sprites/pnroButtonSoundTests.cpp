// The legacy button's sounds over the audio module's memory output: the source its set-up adds
// when a sound is set, and the press, leave and click sounds of each step, told apart by their
// levels in the block mixed after the step's frame.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/TestSupport/Core/ScratchFolder.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace PennaroButtonSoundTest
{
using namespace PennaroTest;
using Pennaro::pnroButton;

class pnroButtonSoundTests : public ButtonFixture
{
protected:
    void SetUp() override
    {
        ButtonFixture::SetUp();
        AudioKit::TestHooks::Reset();
        GetBootConfigData().Set("audio-output", "memory");
        CreateFileSystem();
        CreateAsyncReadManager();
        LoadAudioModule();
        audio = NewUnstartedAudioManager();
        SetManagerBySlot(ManagerContext::kAudioManager, audio);
        audio->AwakeFromLoad(0);
    }
    void TearDown() override
    {
        ButtonFixture::TearDown();
        for (int32_t id : clips)
            if (::Object* clip = ::Object::IDToPointer(id))
                ::Object::DestroyObject(clip);
        UnloadAudioModule();
        SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
        ::Object::DestroyObject(audio);
        AudioKit::TestHooks::Reset();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }
    // A 48 kHz mono clip of constant samples, decompressed on load.
    TE::AudioClip* Clip(float level)
    {
        AudioClipSamples input;
        input.frequency = 48000;
        input.interleaved.assign(48000, level);
        std::vector<uint8_t> wav;
        EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
        const std::string path = scratch.Path() + "/clip" + std::to_string(clips.size()) + ".wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        AudioClip* clip = static_cast<AudioClip*>(
            ::Object::CreateByType(::Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Offset = 0;
        clip->m_Resource.m_Size = wav.size();
        clip->m_LoadType = 0;
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 1.0f;
        clips.push_back(clip->GetInstanceID());
        return static_cast<TE::AudioClip*>(Scripting::ScriptingWrapperFor(clip));
    }
    // One frame with finger 0 in that phase at the pixel, then the peak of the block mixed after
    // it; the source's sounds are stopped again.
    float StepPeak(pnroButton* button, int32_t phase, float x, float y)
    {
        NativeTouch touch{};
        touch.phase = phase;
        touch.position[0] = x;
        touch.position[1] = y;
        platform.touches = {touch};
        Frame();
        GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
        AudioKit::System* system = audio->GetFMODSystem();
        EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(1024));
        const float* samples = nullptr;
        uint32_t mixed = 0;
        int channels = 0;
        EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
        float peak = 0.0f;
        for (size_t i = 0; i < size_t(mixed) * size_t(channels); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        button->GetComponent<TE::AudioSource>()->Stop();
        return peak;
    }

    AudioManager* audio = nullptr;
    ScratchFolder scratch;
    std::vector<int32_t> clips;
};

TEST_F(pnroButtonSoundTests, EachStepPlaysItsSoundOnce)
{
    pnroButton* quiet = NewButton("quiet", 150, 50);
    EXPECT_FALSE(Alive(quiet->GetComponent<TE::AudioSource>())) << "no sound, no source";

    TE::AudioClip* press = Clip(0.1f);
    TE::AudioClip* leave = Clip(0.2f);
    TE::AudioClip* click = Clip(0.4f);
    pnroButton* button = NewButton("sounding", 50, 50, [&](pnroButton* b) {
        b->pressedScale = 1.0f;
        Tarnix::Collector::StoreReference(&b->pressSound, press);
        Tarnix::Collector::StoreReference(&b->leaveSound, leave);
        Tarnix::Collector::StoreReference(&b->clickSound, click);
    });
    ASSERT_TRUE(Alive(button->GetComponent<TE::AudioSource>()));

    const float pressed = StepPeak(button, kTouchBegan, 50, 50);
    ASSERT_GT(pressed, 0.0f);
    struct Step
    {
        const char* what;
        int32_t phase;
        float x;
        float ratio;
    };
    const Step steps[] = {
        {"held inside: nothing", kTouchStationary, 50, 0.0f},
        {"off the button: the leave sound", kTouchMoved, 150, 2.0f},
        {"back on it: the press sound", kTouchMoved, 50, 1.0f},
        {"released inside: the click sound", kTouchEnded, 50, 4.0f},
    };
    for (const Step& step : steps)
        EXPECT_NEAR(step.ratio, StepPeak(button, step.phase, step.x, 50) / pressed, 0.05f) << step.what;
}
} // namespace PennaroButtonSoundTest
