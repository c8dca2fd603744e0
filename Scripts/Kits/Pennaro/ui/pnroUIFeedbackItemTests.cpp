// The feedback items: the tween item's pressed scale over UI time (held, played through,
// instant, restarted, while the game is paused), the sound item's subscriptions, and the UI
// sprite animator stepped by the UI clock while the game's time stands still.
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUISoundItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUISpriteAnimator.h"
#include "Scripts/Kits/Pennaro/ui/pnroUITweenItem.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroUIItem;
using Pennaro::pnroUITweenItem;
using Tarnix::Collector;

namespace
{
// A rest scale other than 1 tells an absolute pressed scale from a relative one: the item must
// reach 0.9, not 2 * 0.9 = 1.8. The pressed scale is not set by the tests, so kPressed has to
// match the item's default.
constexpr float kRest = 2.0f;
constexpr float kPressed = 0.9f;

class UITweenItemTests : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Manager(); // it ticks the UI clock each frame
    }
    // A tween item at rest scale 2, configured before it wakes.
    pnroUITweenItem* NewTween(const std::function<void(pnroUITweenItem*)>& configure = {})
    {
        // The item sleeps until NewControl has run the configuration, so the scale set here is in
        // place when Awake takes it as the rest scale.
        pnroUIItem* item = SleepingItem("button");
        item->GetTransform()->SetLocalScale(TE::Vector3{kRest, kRest, kRest});
        return NewControl<pnroUITweenItem>(item, configure);
    }
    // The tests scale uniformly, so x stands for all three axes.
    static float Scale(pnroUITweenItem* tween) { return tween->GetTransform()->GetLocalScale().x; }
    // The scale after each of n frames of 0.02 s.
    std::vector<float> Frames(pnroUITweenItem* tween, int n)
    {
        std::vector<float> scales;
        for (int i = 0; i < n; ++i)
        {
            Step(0.02);
            scales.push_back(Scale(tween));
        }
        return scales;
    }
    // Frames until the scale reaches the value (at most 20), and with settled no tween runs:
    // their count.
    int FramesUntil(pnroUITweenItem* tween, float value, bool settled = true)
    {
        // Twenty frames are 0.4 s, twice the longest play tested. The -1 for a value not reached
        // fails the lower bounds that the callers check.
        for (int i = 1; i <= 20; ++i)
        {
            Step(0.02);
            // The comparison is exact, so the tween has to end on its target value itself and not
            // on an interpolated one near it. With settled false the frame counts even if a
            // following tween is already running.
            if (Scale(tween) == value && !(settled && tween->tweenRunning))
                return i;
        }
        return -1;
    }
    static void Press(pnroUITweenItem* tween) { tween->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f)); }
    static void Release(pnroUITweenItem* tween) { tween->boundItem->FinishPress(); }
};
} // namespace

TEST_F(UITweenItemTests, ThePressScalesToTheAbsolutePressedScaleOverATenthOfAUISecondAndBack)
{
    pnroUITweenItem* tween = NewTween();
    EXPECT_FLOAT_EQ(kRest, tween->restScale.x) << "taken at Awake";
    Press(tween);
    // No frame has passed since the press, so the scale is still the starting one.
    EXPECT_FLOAT_EQ(kRest, Scale(tween)) << "the tween's first step is at its start";
    const std::vector<float> down = Frames(tween, 2);
    // Each 0.02 s frame is a fifth of the 0.1 s tween, so the scale goes from 2 to 1.78 and then
    // 1.56. Three more frames complete it; a fourth is allowed because the summed frame times may
    // fall just short of 0.1.
    EXPECT_NEAR(kRest + (kPressed - kRest) * 0.2f, down[0], 1e-3f);
    EXPECT_NEAR(kRest + (kPressed - kRest) * 0.4f, down[1], 1e-3f);
    const int rest = FramesUntil(tween, kPressed);
    EXPECT_GE(rest, 3);
    EXPECT_LE(rest, 4) << "0.1 s in all";
    Frames(tween, 3);
    EXPECT_FLOAT_EQ(kPressed, Scale(tween)) << "held while pressed";

    Release(tween);
    // The first tween has ended, so none of its time carries over and the way back takes five
    // frames, or six with rounding.
    const int back = FramesUntil(tween, kRest);
    EXPECT_GE(back, 5);
    EXPECT_LE(back, 6) << "a full 0.1 s back after the first tween ended";
}

TEST_F(UITweenItemTests, AReleaseDuringTheTweenTurnsBackInTheTimeLeft)
{
    pnroUITweenItem* tween = NewTween();
    Press(tween);
    // Two frames leave the tween at 0.04 s of 0.1 s and the scale at 1.56.
    Frames(tween, 2);
    const float turned = Scale(tween);
    Release(tween);
    const std::vector<float> back = Frames(tween, 1);
    // The elapsed 0.04 s is kept, so one more frame gives (0.04 + 0.02) / 0.1 = 0.6 of the way
    // from 1.56 to 2, about 1.82. A tween begun afresh would be at 0.2. Two further frames finish
    // it, give or take one.
    EXPECT_NEAR(turned + (kRest - turned) * 0.6f, back[0], 1e-3f) << "from the scale reached, with the elapsed time";
    const int rest = FramesUntil(tween, kRest);
    EXPECT_GE(rest, 1);
    EXPECT_LE(rest, 3);

    Press(tween);
    Frames(tween, 1);
    Press(tween); // a second touch on the same item is no new press
    // The item swallows the second press, so the handler is called directly to reach the restart.
    // The scale jumps from about 1.78 back to 2 within the call.
    tween->OnTweenPressed();
    EXPECT_FLOAT_EQ(kRest, Scale(tween)) << "a press during a tween restarts from rest";
}

TEST_F(UITweenItemTests, WithoutHoldAPressPlaysDownAndUpInTwoTenths)
{
    // Set before the item wakes, because the subscriptions made on enabling depend on it.
    pnroUITweenItem* tween = NewTween([](pnroUITweenItem* t) { t->holdUntilRelease = false; });
    EXPECT_EQ(nullptr, tween->boundItem->PressEnded) << "no release subscription";
    EXPECT_EQ(nullptr, tween->boundItem->TouchEnded);
    Press(tween);
    // Not settled: the way back starts as soon as the pressed scale is reached, so waiting for the
    // tween to stop would miss this frame.
    const int down = FramesUntil(tween, kPressed, false);
    EXPECT_GE(down, 5);
    EXPECT_LE(down, 6);
    EXPECT_TRUE(tween->tweenRunning) << "the way back started at once";
    const int up = FramesUntil(tween, kRest);
    EXPECT_GE(down + up, 10);
    EXPECT_LE(down + up, 12) << "0.2 s in all";
    // Ten idle frames are enough for another round trip, so a tween that looped would show here.
    Frames(tween, 10);
    EXPECT_FALSE(tween->tweenRunning) << "back at rest it stops";
    EXPECT_FLOAT_EQ(kRest, Scale(tween));
}

TEST_F(UITweenItemTests, ZeroDurationSwitchesAtOnce)
{
    // No frame is stepped in this test, so both scale changes have to happen inside the press and
    // release calls.
    pnroUITweenItem* tween = NewTween([](pnroUITweenItem* t) { t->duration = 0.0f; });
    Press(tween);
    EXPECT_FLOAT_EQ(kPressed, Scale(tween));
    EXPECT_FALSE(tween->tweenRunning);
    Release(tween);
    EXPECT_FLOAT_EQ(kRest, Scale(tween));
}

TEST_F(UITweenItemTests, TheTweenRunsWhileTheGameIsPaused)
{
    pnroUITweenItem* tween = NewTween();
    // A time scale of 0 freezes game time, while the UI clock goes on measuring real time. Steps
    // of 0.02 s are below the 1/15 s limit, so they count in full.
    time->SetTimeScale(0.0f);
    Step(0.02);
    Press(tween);
    const int down = FramesUntil(tween, kPressed);
    EXPECT_GE(down, 4);
    EXPECT_LE(down, 6) << "on real time, a frame at most 1/15 s";
}

TEST_F(UITweenItemTests, DisablingDropsTheSubscriptionsAndEnablingRestsTheScale)
{
    pnroUITweenItem* tween = NewTween();
    Press(tween);
    // One frame leaves the scale at about 1.78, so enabling again must both restore 2 and forget
    // the interrupted tween.
    Frames(tween, 1);
    tween->SetEnabled(false);
    EXPECT_EQ(nullptr, tween->boundItem->PressStarted);
    EXPECT_EQ(nullptr, tween->boundItem->PressEnded);
    tween->SetEnabled(true);
    EXPECT_FLOAT_EQ(kRest, Scale(tween));
    EXPECT_FALSE(tween->tweenRunning);
}

TEST_F(UITweenItemTests, DestroyingTheItemMidTweenEndsTheTween)
{
    pnroUITweenItem* tween = NewTween();
    Press(tween);
    Step(0.02);
    // Only the component is destroyed; its game object stays. The two steps that follow give a
    // tween left running the chance to touch the dead item.
    TE::Object::DestroyImmediate(tween);
    Step(0.02);
    Step(0.02);
    EXPECT_FALSE(Alive(tween));
}

namespace
{
class UISoundItemTests : public ControlFixture
{
protected:
    void TearDown() override
    {
        // Clips are remembered by instance ID and not by pointer, so one that is already gone is
        // looked up as null and skipped. They are destroyed before the base fixture is taken down.
        for (int32_t id : clips)
            if (::Object* clip = ::Object::IDToPointer(id))
                ::Object::DestroyObject(clip);
        ControlFixture::TearDown();
    }
    TE::AudioClip* Clip()
    {
        // The native clip is created directly, reset to its defaults and remembered for TearDown;
        // the item gets the script wrapper made for it.
        auto* clip = static_cast<AudioClip*>(
            ::Object::CreateByType(::Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clips.push_back(clip->GetInstanceID());
        return static_cast<TE::AudioClip*>(Scripting::ScriptingWrapperFor(clip));
    }
    std::vector<int32_t> clips;
};

// Which of the item's four press signals have a listener, as "PETT" letters or '-'.
std::string Subscribed(pnroUIItem* item)
{
    // The letters keep a fixed order, P, E, T, U, so "P-TU" means that PressEnded alone has no
    // listener.
    std::string letters;
    letters += item->PressStarted != nullptr ? 'P' : '-';
    letters += item->PressEnded != nullptr ? 'E' : '-';
    letters += item->Tapped != nullptr ? 'T' : '-';
    letters += item->TouchEnded != nullptr ? 'U' : '-';
    return letters;
}
} // namespace

TEST_F(UISoundItemTests, OnlySignalsWithAClipAreListenedTo)
{
    pnroUIItem* item = SleepingItem("button");
    TE::AudioClip* tap = Clip();
    // The clip is stored before the item wakes, since enabling decides by the clips present which
    // signals to listen to.
    auto* sound = NewControl<Pennaro::pnroUISoundItem>(item, [&](Pennaro::pnroUISoundItem* s) { Collector::StoreReference(&s->tapSound, tap); });
    EXPECT_EQ("--T-", Subscribed(item));
    item->SimulateTap();
    EXPECT_TRUE(Alive(Pennaro::pnroUIAudioManager::activeManager)) << "the tap played through the UI audio manager, made for it";
    sound->SetEnabled(false);
    EXPECT_EQ("----", Subscribed(item));

    // Clips given while the item is disabled take effect at the next enabling.
    Collector::StoreReference(&sound->pressSound, Clip());
    Collector::StoreReference(&sound->touchEndSound, Clip());
    sound->SetEnabled(true);
    EXPECT_EQ("P-TU", Subscribed(item));
    // Disabling must remove the tap listener even though its clip is now null. If it looked at the
    // clips again to decide what to remove, the T would remain.
    Collector::StoreReference(&sound->tapSound, nullptr);
    sound->SetEnabled(false);
    EXPECT_EQ("----", Subscribed(item)) << "a clip dropped while enabled leaves no player behind";
}

namespace
{
// The UI animator beside a sprite, on a game clock the test moves and can stop.
class UISpriteAnimatorTests : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // Advance adds to this clock, so it needs a value before the first call.
        platform.clock = 100.0;
        time = CreateObjectFromCode<TimeManager>();
        SetManagerBySlot(ManagerContext::kTimeManager, time);
        Advance(0.02);
        // Started after the first Advance, so that the 0.02 s of the setup stay out of the time
        // the UI clock hands to the animators.
        Pennaro::pnroUIClock::Begin();
    }
    void TearDown() override
    {
        // The sprites go first, while the time manager is still in its slot. The slot is then
        // cleared before the manager is destroyed, so it does not point at a dead object.
        SpriteFixture::TearDown();
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        ::Object::DestroyObject(time);
    }
    // Moves the platform clock and the time manager only. The UI clock and the animators stand
    // still until the test ticks and updates them.
    void Advance(double seconds)
    {
        *platform.clock += seconds;
        time->Update();
    }
    // An animator of class T playing a 4-frame clip at 10 frames a second.
    template<class T>
    T* NewAnimator(const char* name)
    {
        Pennaro::pnroSpriteCollectionData* sheet = Quads(name, 4);
        Pennaro::pnroAnimationClip* clip = Pennaro::pnroAnimationClip::New();
        auto* frames = Tarnix::ArrayOf<Pennaro::pnroAnimationFrame*>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            Pennaro::pnroAnimationFrame* frame = Pennaro::pnroAnimationFrame::New();
            Collector::StoreReference(&frame->frameCollection, sheet);
            // Frame i shows sprite i, so the shown frame can be read as a plain index.
            frame->frameSpriteIndex = i;
            Collector::StoreReference(&(*frames)[i], frame);
        }
        Collector::StoreReference(&clip->frameList, frames);
        clip->framesPerSecond = 10.0f;
        T* animator = nullptr;
        NewSprite(name, sheet, 0, [&](Pennaro::pnroSprite* sprite) {
            auto* library = sprite->GetGameObject()->AddComponent<Pennaro::pnroSpriteAnimation>();
            auto* clips = Tarnix::ArrayOf<Pennaro::pnroAnimationClip*>::New(1);
            Collector::StoreReference(&(*clips)[0], clip);
            Collector::StoreReference(&library->clipList, clips);
            // The library and the animator are added while the sprite is being configured; the
            // clip starts only once NewSprite has returned.
            animator = sprite->GetGameObject()->template AddComponent<T>();
            animator->set_animationLibrary(library);
        });
        animator->Run(clip);
        return animator;
    }

    TimeManager* time = nullptr;
};
} // namespace

TEST_F(UISpriteAnimatorTests, TheUIAnimatorGoesOnWhileTheGameIsPaused)
{
    auto* ui = NewAnimator<Pennaro::pnroUISpriteAnimator>("ui");
    auto* game = NewAnimator<Pennaro::pnroSpriteAnimator>("game");
    // Both animators are already playing the same kind of clip when game time stops, so only their
    // clocks can make them differ.
    time->SetTimeScale(0.0f);
    for (int i = 0; i < 6; ++i)
    {
        Advance(0.025);
        // The order within a frame matters: the time manager moves first, the UI clock takes its
        // step from the new time, and the animators then read that step.
        Pennaro::pnroUIClock::Tick();
        ui->Update();
        game->Update();
    }
    EXPECT_NEAR(0.15f, ui->get_ClockSeconds(), 1e-4f) << "six frames of real time";
    // Six steps of 0.025 s make 0.15 s, which at 10 frames a second is 1.5 frames, so frame 1 is
    // showing.
    EXPECT_EQ(1, ui->shownFrame);
    EXPECT_FLOAT_EQ(0.0f, game->get_ClockSeconds()) << "the game's animator stands still";
    EXPECT_EQ(0, game->shownFrame);
}
} // namespace PennaroTest
