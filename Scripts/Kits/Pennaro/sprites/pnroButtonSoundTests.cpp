// The legacy button's sounds over the audio module's memory output: the source its set-up adds
// when a sound is set, and the press, leave and click sounds of each step, told apart by their
// levels in the block mixed after the step's frame.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/Input/NativeTouch.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <gtest/gtest.h>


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
        sound.Start();
    }
    void TearDown() override
    {
        ButtonFixture::TearDown();
        sound.Stop();
    }
    TE::AudioClip* Clip(float level) { return sound.Clip(level); }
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
        const float peak = sound.MixPeak();
        button->GetComponent<TE::AudioSource>()->Stop();
        return peak;
    }

    AudioTest::MemoryAudio sound;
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
