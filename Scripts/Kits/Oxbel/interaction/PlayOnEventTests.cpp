// Play-on-event components: a play-animation's dual press trigger playing once per state, its
// click and toggle triggers and the buttons it ignores, its finish list; a play-tween's group
// and direction, the hover kept while the pointer moves onto a child, a target without tweeners
// deactivated at once, the deactivation once the tweens ended, its finish list once for all;
// callbacks that destroy their caller; play-sound triggers and a popup list's chosen item on the
// memory audio output.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlayAnimation.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlaySound.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlayTween.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestSupport.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace PlayOnEventTest
{
using namespace Oxbel;
using OxbelTest::Alive;
using OxbelTest::AnimationListener;
using OxbelTest::FactorTween;
using Tarnix::Collector;
using Calls = std::vector<std::string>;

class PlayOnEventTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AnimationListener::calls.clear();
        AnimationListener::then = nullptr;
        FactorTween::samples.clear();
        FactorTween::finishes = 0;
        ResetUICameraState();
    }
    void TearDown() override
    {
        AnimationListener::then = nullptr;
        WidgetFixture::TearDown();
        ResetUICameraState();
    }
    // A button playing "Open" (1 s) of its legacy animation on the trigger, rewinding each play.
    UIPlayAnimation* NewPlayer(const char* name, PlayTrigger trigger)
    {
        TE::GameObject* object = NewWrapped(name);
        OxbelTest::AddLegacyAnimation(object, {{"Open", 1.0f}}, assets);
        auto* player = object->AddComponent<UIPlayAnimation>();
        player->playOn = int32_t(trigger);
        player->restartOnPlay = true;
        Collector::StoreReference(&player->clipToPlay, Tarnix::String::New("Open"));
        player->Start();
        return player;
    }
    void Step(TE::GameObject* object, float seconds)
    {
        for (int frames = int(seconds / 0.05f + 0.5f); frames > 0; --frames)
        {
            *platform.clock += 0.05;
            time->Update();
            if (!Alive(object))
                continue;
            if (auto* active = object->GetComponent<ActiveAnimation>(); Alive(active) && active->GetEnabled())
                active->Update();
            for (FactorTween* tween : tweens)
                if (Alive(tween) && tween->GetEnabled())
                    tween->Update();
        }
    }
    float Time(UIPlayAnimation* player) { return player->animationTarget->GetStateAtIndex(0)->GetTime(); }
    FactorTween* NewTween(TE::GameObject* object, int32_t group, float duration)
    {
        auto* tween = object->AddComponent<FactorTween>();
        tween->group = group;
        tween->duration = duration;
        tween->SetEnabled(false);
        tweens.push_back(tween);
        return tween;
    }

    std::vector<FactorTween*> tweens;
};

TEST_F(PlayOnEventTests, APressTriggerPlaysOncePerStateAndOtherButtonsAreIgnored)
{
    UIPlayAnimation* player = NewPlayer("button", PlayTrigger::OnPressTrigger);
    EXPECT_FALSE(player->animationTarget->GetEnabled()) << "Start leaves the clip to this component";
    UICamera::currentPointerID = -1;
    player->OnPress(true);
    Step(player->GetGameObject(), 0.3f);
    player->OnPress(true);
    EXPECT_NEAR(0.3f, Time(player), 1e-5f) << "a second press without a release does not play again";
    player->OnPress(false);
    auto* active = player->GetGameObject()->GetComponent<ActiveAnimation>();
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection) << "the release plays back";
    for (int32_t button : {-2, -3})
    {
        UICamera::currentPointerID = button;
        player->OnPress(true);
        EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection) << button;
    }
    // Trigger 5 plays on the press only, 6 on the release only.
    UICamera::currentPointerID = -1;
    UIPlayAnimation* down = NewPlayer("down", PlayTrigger::OnPressDownTrigger);
    down->OnPress(false);
    EXPECT_EQ(nullptr, down->GetGameObject()->GetComponent<ActiveAnimation>());
    down->OnPress(true);
    EXPECT_NE(nullptr, down->GetGameObject()->GetComponent<ActiveAnimation>());
}

TEST_F(PlayOnEventTests, ClicksAndToggleChangesPlayWithTheirDirection)
{
    UIPlayAnimation* player = NewPlayer("clicked", PlayTrigger::OnClickTrigger);
    player->direction = int32_t(PlayDirection::Reverse);
    player->OnClick();
    auto* active = player->GetGameObject()->GetComponent<ActiveAnimation>();
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection) << "forward is the reverse direction";
    EXPECT_EQ(1.0f, Time(player));
    player->SetEnabled(false);
    active->lastDirection = 0;
    player->OnClick();
    EXPECT_EQ(0, active->lastDirection) << "nothing while disabled";

    // A toggle beside it: trigger 7 plays its value's way.
    UIPlayAnimation* toggled = NewPlayer("toggled", PlayTrigger::OnToggleTrigger);
    auto* toggle = toggled->GetGameObject()->AddComponent<UIToggle>();
    toggled->OnEnable();
    toggle->Start();
    toggle->SetValue(true);
    active = toggled->GetGameObject()->GetComponent<ActiveAnimation>();
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(int32_t(PlayDirection::Forward), active->lastDirection);
    toggle->SetValue(false);
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection);
    toggled->OnDisable();
    toggle->SetValue(true);
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection) << "no longer listening";
}

TEST_F(PlayOnEventTests, APlayAnimationsFinishListRunsOnceAndMayDestroyIt)
{
    UIPlayAnimation* player = NewPlayer("button", PlayTrigger::OnClickTrigger);
    auto* listener = player->GetGameObject()->AddComponent<AnimationListener>();
    EventDelegate::Add(player->onFinished, EventDelegate::New(listener, Tarnix::String::New("Finished")));
    std::vector<std::string> currents;
    AnimationListener::then = [&](AnimationListener*) {
        currents.push_back(UIPlayAnimation::current == player ? "current" : "not current");
        TE::Object::DestroyImmediate(player->GetGameObject());
    };
    TE::GameObject* object = player->GetGameObject();
    player->OnClick();
    Step(object, 1.0f);
    EXPECT_EQ(Calls{"button finished"}, AnimationListener::calls);
    EXPECT_EQ(Calls{"current"}, currents);
    EXPECT_FALSE(Alive(player));
    EXPECT_EQ(nullptr, UIPlayAnimation::current);
    EXPECT_EQ(nullptr, ActiveAnimation::current);
}

TEST_F(PlayOnEventTests, APlayTweenPlaysItsGroupAndReportsOnceAllEnded)
{
    TE::GameObject* target = NewWrapped("target");
    FactorTween* a = NewTween(target, 1, 0.2f);
    FactorTween* b = NewTween(target, 1, 0.4f);
    FactorTween* other = NewTween(target, 2, 0.2f);
    auto* player = NewComponent<UIPlayTween>("button");
    Collector::StoreReference(&player->tweenObject, target);
    player->group = 1;
    player->deactivateAfter = int32_t(DeactivationRule::DeactivateAfterForward);
    auto* listener = player->GetGameObject()->AddComponent<AnimationListener>();
    EventDelegate::Add(player->onFinished, EventDelegate::New(listener, Tarnix::String::New("Finished")));
    player->Start();
    player->OnClick();
    EXPECT_TRUE(a->GetEnabled());
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_FALSE(other->GetEnabled()) << "another group";
    EXPECT_EQ(2, player->activeCount);
    Step(target, 0.25f);
    player->Update();
    EXPECT_TRUE(target->GetActiveSelf()) << "one tween still runs";
    EXPECT_TRUE(AnimationListener::calls.empty());
    Step(target, 0.2f);
    EXPECT_EQ(Calls{"button finished"}, AnimationListener::calls) << "once, when the last ended";
    player->Update();
    EXPECT_FALSE(target->GetActiveSelf()) << "every tween ended forwards";
    EXPECT_EQ(nullptr, player->tweens);

    // Without tweeners, a deactivating play deactivates the target at once.
    TE::GameObject* bare = NewWrapped("bare");
    auto* empty = NewComponent<UIPlayTween>("empty");
    Collector::StoreReference(&empty->tweenObject, bare);
    empty->deactivateAfter = 1;
    empty->Play(true);
    EXPECT_FALSE(bare->GetActiveSelf());
    // An inactive target plays only when it may be activated.
    empty->deactivateAfter = 0;
    empty->Play(true);
    EXPECT_FALSE(bare->GetActiveSelf());
    empty->whenInactive = int32_t(ActivationRule::ActivateThenPlay);
    empty->Play(true);
    EXPECT_TRUE(bare->GetActiveSelf());
}

TEST_F(PlayOnEventTests, HoveringOntoAChildKeepsTheForwardStateUntilThePointerLeavesBoth)
{
    auto* player = NewComponent<UIPlayTween>("button");
    FactorTween* tween = NewTween(player->GetGameObject(), 0, 0.2f);
    TE::GameObject* child = NewWrapped("child");
    child->GetTransform()->SetParent(player->GetTransform());
    TE::GameObject* elsewhere = NewWrapped("elsewhere");
    player->playOn = int32_t(PlayTrigger::OnHoverTrigger);
    player->Start();
    // The mouse's hover: the hovered object is the event camera's own record.
    UICamera::SetCurrentScheme(InputScheme::Mouse);
    Collector::StoreReference(&UICamera::currentPointer, static_cast<PointerState*>(nullptr));
    UICamera::SetHoveredObject(player->GetGameObject());
    EXPECT_TRUE(player->activated);
    EXPECT_EQ(PlayDirection::Forward, tween->GetDirection());
    UICamera::SetHoveredObject(child);
    EXPECT_TRUE(player->activated) << "the pointer is on a child";
    EXPECT_EQ(PlayDirection::Forward, tween->GetDirection());
    UICamera::SetHoveredObject(elsewhere);
    EXPECT_FALSE(player->activated);
    EXPECT_EQ(PlayDirection::Reverse, tween->GetDirection()) << "it left the button and its children";
    EXPECT_EQ(nullptr, UICamera::onHover) << "the listener took itself off";

    // A listener whose component went meanwhile only takes itself off.
    UICamera::SetHoveredObject(player->GetGameObject());
    UICamera::SetHoveredObject(child);
    ASSERT_NE(nullptr, UICamera::onHover);
    TE::Object::DestroyImmediate(player);
    UICamera::SetHoveredObject(elsewhere);
    EXPECT_EQ(nullptr, UICamera::onHover);
}

TEST_F(PlayOnEventTests, APlayTweensFinishListMayDestroyIt)
{
    auto* player = NewComponent<UIPlayTween>("button");
    FactorTween* tween = NewTween(player->GetGameObject(), 0, 0.1f);
    auto* listener = player->GetGameObject()->AddComponent<AnimationListener>();
    EventDelegate::Add(player->onFinished, EventDelegate::New(listener, Tarnix::String::New("Finished")));
    AnimationListener::then = [&](AnimationListener* l) { TE::Object::DestroyImmediate(l->GetGameObject()); };
    player->Start();
    player->OnClick();
    Step(player->GetGameObject(), 0.2f);
    EXPECT_EQ(Calls{"button finished"}, AnimationListener::calls);
    EXPECT_FALSE(Alive(tween));
    EXPECT_EQ(nullptr, UIPlayTween::current);
}

TEST_F(PlayOnEventTests, HoverSelectAndDragRulesOfAPlayAnimation)
{
    UIPlayAnimation* player = NewPlayer("button", PlayTrigger::OnHoverTrigger);
    TE::GameObject* object = player->GetGameObject();
    player->OnHover(true);
    auto* active = object->GetComponent<ActiveAnimation>();
    ASSERT_NE(nullptr, active);
    Step(object, 0.2f);
    player->OnHover(true);
    EXPECT_NEAR(0.2f, Time(player), 1e-5f) << "the same state does not play again";
    TE::GameObject* other = NewWrapped("other");
    UICamera::SetHoveredObject(other);
    player->OnDragOut();
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection) << "dragged out while another is hovered";
    // Dragged over by its own drag: forward again.
    PointerState* touch = PointerState::New();
    Collector::StoreReference(&touch->draggedObject, object);
    Collector::StoreReference(&UICamera::currentPointer, touch);
    player->OnDragOver();
    EXPECT_EQ(int32_t(PlayDirection::Forward), active->lastDirection);
    player->OnDrop(object);
    EXPECT_EQ(int32_t(PlayDirection::Forward), active->lastDirection) << "the drop rule is the press trigger's";

    UIPlayAnimation* selected = NewPlayer("selected", PlayTrigger::OnSelectTrigger);
    selected->deselectOnPlay = true;
    UICamera::SetSelectedObject(selected->GetGameObject());
    selected->OnSelect(true);
    EXPECT_EQ(nullptr, UICamera::GetSelectedObject()) << "deselected by its play";
    auto* chosen = selected->GetGameObject()->GetComponent<ActiveAnimation>();
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ(int32_t(PlayDirection::Forward), chosen->lastDirection);
    selected->OnSelect(false);
    EXPECT_EQ(int32_t(PlayDirection::Reverse), chosen->lastDirection);
}

TEST_F(PlayOnEventTests, PressesSelectionAndToggledPlaysOfAPlayTween)
{
    auto* player = NewComponent<UIPlayTween>("button");
    FactorTween* tween = NewTween(player->GetGameObject(), 0, 0.2f);
    player->playOn = int32_t(PlayTrigger::OnPressTrigger);
    player->Start();
    player->OnPress(true);
    EXPECT_TRUE(player->activated);
    EXPECT_EQ(PlayDirection::Forward, tween->GetDirection());
    player->OnPress(false);
    EXPECT_FALSE(player->activated);
    EXPECT_EQ(PlayDirection::Reverse, tween->GetDirection());
    // A select-in trigger plays on selection only; direction 0 toggles the tweener.
    player->playOn = int32_t(PlayTrigger::OnSelectInTrigger);
    player->direction = int32_t(PlayDirection::Toggle);
    Step(player->GetGameObject(), 0.3f);
    ASSERT_EQ(0.0f, tween->GetFactor());
    player->OnSelect(false);
    EXPECT_FALSE(tween->GetEnabled());
    player->OnSelect(true);
    EXPECT_EQ(PlayDirection::Forward, tween->GetDirection()) << "a tweener at 0 toggles forward";
    EXPECT_TRUE(tween->GetEnabled());
}

class PlaySoundTests : public PlayOnEventTests
{
protected:
    void SetUp() override
    {
        PlayOnEventTests::SetUp();
        sound.Start();
        camera = NewWrapped("camera")->AddComponent<TE::Camera>();
        camera->GetGameObject()->SetTag(Tarnix::String::New("MainCamera"));
        Forget();
    }
    void TearDown() override
    {
        Forget();
        PlayOnEventTests::TearDown();
        sound.Stop();
    }
    static void Forget()
    {
        OxbelTools::StaticClass()->EnsureInitialized();
        Collector::StoreReference(&OxbelTools::soundListener, static_cast<TE::AudioListener*>(nullptr));
        Collector::StoreReference(&OxbelTools::soundSource, static_cast<TE::AudioSource*>(nullptr));
        Collector::StoreReference(&OxbelTools::lastClip, static_cast<TE::AudioClip*>(nullptr));
        OxbelTools::volumeLoaded = false;
        OxbelTools::volume = 1.0f;
        OxbelTools::lastSoundTime = 0.0f;
    }
    // The loudest sample of the next quarter second after a second's pause, then silence.
    float Heard()
    {
        float loudest = 0.0f;
        for (int block = 0; block < 12; ++block)
            loudest = std::max(loudest, sound.MixPeak());
        if (Alive(OxbelTools::soundSource))
            OxbelTools::soundSource->Stop();
        sound.MixPeak();
        *platform.clock += 1.0;
        time->Update();
        return loudest;
    }
    UIPlaySound* NewSound(const char* name, int32_t playOn, float level)
    {
        auto* player = NewComponent<UIPlaySound>(name);
        player->playOn = playOn;
        Collector::StoreReference(&player->sound, sound.Clip(level));
        return player;
    }

    AudioTest::MemoryAudio sound;
    TE::Camera* camera = nullptr;
};

TEST_F(PlaySoundTests, TriggersPlayTheirEventsOnly)
{
    *platform.clock += 1.0;
    time->Update();
    UIPlaySound* custom = NewSound("custom", 5, 0.5f);
    custom->OnClick();
    custom->OnHover(true);
    custom->OnPress(true);
    EXPECT_EQ(0.0f, Heard()) << "trigger 5 plays on no event";
    custom->Play();
    EXPECT_GT(Heard(), 0.0f) << "only through Play";

    UIPlaySound* hover = NewSound("hover", UIPlaySound::kHoverIn, 0.5f);
    hover->OnHover(true);
    EXPECT_GT(Heard(), 0.0f);
    hover->OnHover(true);
    EXPECT_EQ(0.0f, Heard()) << "a repeated hover state";
    hover->SetEnabled(false);
    hover->OnHover(false);
    hover->OnHover(true);
    EXPECT_EQ(0.0f, Heard()) << "not while disabled";

    UIPlaySound* release = NewSound("release", UIPlaySound::kRelease, 0.5f);
    release->OnPress(true);
    EXPECT_EQ(0.0f, Heard());
    release->OnPress(false);
    EXPECT_GT(Heard(), 0.0f);
}
TEST_F(PlaySoundTests, APopupListsChosenItemPlaysItsClickSounds)
{
    *platform.clock += 1.0;
    time->Update();
    TE::GameObject* object = NewWrapped("popup");
    auto* popup = object->AddComponent<UIPopupList>();
    auto* click = object->AddComponent<UIPlaySound>();
    Collector::StoreReference(&click->sound, sound.Clip(0.5f));
    click->pitch = 2.0f;
    auto* press = object->AddComponent<UIPlaySound>();
    press->playOn = UIPlaySound::kPress;
    Collector::StoreReference(&press->sound, sound.Clip(0.25f));
    popup->ItemChosen(NewWrapped("item"));
    EXPECT_NEAR(0.5f * std::sqrt(0.5f), Heard(), 1e-4f) << "the click sound alone, centred";
}
} // namespace PlayOnEventTest
