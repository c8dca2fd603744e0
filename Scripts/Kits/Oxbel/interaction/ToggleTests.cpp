// Toggles: clicks by button, radio groups (the active member, members turned off running their
// own callbacks, changes inside another toggle's callbacks notifying nobody), the value before
// Start, validators, the state widget's fade and its jumps, animations through ActiveAnimation
// and tweens by group; callbacks that destroy toggles; the toggled components and objects.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestSupport.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>
#include <vector>

namespace ToggleTest
{
using namespace Oxbel;
using OxbelTest::Alive;
using OxbelTest::AnimationListener;
using Tarnix::Collector;
using Calls = std::vector<std::string>;

// Toggles are built under one panel and clicked by hand. AnimationListener is the shared recorder:
// its static list collects entries such as "a changed a off", its hook runs inside a callback, and
// its flag is the validator's answer. Tests compare whole lists, so the order of notifications is
// checked too.
class ToggleTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The recorder's members are static, so what an earlier test left there would otherwise
        // show up in this one.
        AnimationListener::calls.clear();
        AnimationListener::then = nullptr;
        AnimationListener::allow = true;
        material = NewMaterial("checks");
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now.
        // Dropped before the base teardown, so that a late callback cannot run one.
        AnimationListener::then = nullptr;
        // Click leaves its pointer id in the static. This value is none of the ids the clicks here
        // use.
        UICamera::currentPointerID = -100;
        WidgetFixture::TearDown();
    }
    // A toggle with a 2-D box, a check mark under it and a listener on its changes; not started.
    UIToggle* NewToggle(const char* name, int32_t group, bool initial)
    {
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetParent(panel->GetTransform());
        // OnClick needs an enabled collider, so without this box the clicks of these tests would
        // do nothing.
        object->AddComponent<TE::BoxCollider2D>();
        auto* toggle = object->AddComponent<UIToggle>();
        toggle->group = group;
        toggle->initialValue = initial;
        auto* check = NewQuad((std::string(name) + " check").c_str(), object, 1, material);
        Collector::StoreReference(&toggle->stateWidget, static_cast<UIWidget*>(check));
        auto* listener = object->AddComponent<AnimationListener>();
        // The callback is bound by method name. It comes after the listener is added, since the
        // delegate needs its target.
        EventDelegate::Add(toggle->onChange, EventDelegate::New(listener, Tarnix::String::New("Changed")));
        return toggle;
    }
    // Start already notifies, so a test that counts calls clears the list after using this.
    UIToggle* Started(const char* name, int32_t group, bool initial)
    {
        UIToggle* toggle = NewToggle(name, group, initial);
        toggle->Start();
        return toggle;
    }
    // OnClick takes no argument and reads the button from the static pointer id: -1, the default
    // here, is accepted, and the tests pass -2 for the right button and -3 for the middle one.
    void Click(UIToggle* toggle, int32_t pointer = -1)
    {
        UICamera::currentPointerID = pointer;
        toggle->OnClick();
    }
    // One character for each toggle in the order given, so "0011" reads as the first two off and
    // the last two on.
    static std::string Values(std::initializer_list<UIToggle*> toggles)
    {
        std::string values;
        for (UIToggle* toggle : toggles)
            values += toggle->GetValue() ? '1' : '0';
        return values;
    }
    void Step(TE::GameObject* tweened, float seconds)
    {
        // Steps of 0.05 s, rounded by the added half: 0.2 / 0.05 + 0.5 truncates to 4 frames, even
        // if the division falls just under 4.
        for (int frames = int(seconds / 0.05f + 0.5f); frames > 0; --frames)
        {
            *platform.clock += 0.05;
            time->Update();
            // Looked up in each frame, because the tween may be disabled or gone after the
            // previous one.
            if (auto* tween = tweened->GetComponent<TweenAlpha>(); Alive(tween) && tween->GetEnabled())
                tween->Update();
        }
    }

    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;
};

TEST_F(ToggleTests, ARadioGroupKeepsOneOnAndEachMemberTurnedOffRunsItsOwnCallbacks)
{
    UIToggle* a = Started("a", 1, true);
    UIToggle* b = Started("b", 1, false);
    UIToggle* c = Started("c", 1, false);
    UIToggle* loose = Started("loose", 0, true);
    // The off members are notified at Start as well, although their value did not change.
    EXPECT_EQ((Calls{"a changed a on", "b changed b off", "c changed c off", "loose changed loose on"}), AnimationListener::calls)
        << "Start notifies the initial value once";
    AnimationListener::calls.clear();
    Click(a);
    EXPECT_EQ("1001", Values({a, b, c, loose})) << "the active member ignores a click";
    EXPECT_TRUE(AnimationListener::calls.empty());
    Click(c);
    EXPECT_EQ("0011", Values({a, b, c, loose}));
    // The member that goes off runs its callbacks before the clicked one runs its own. The test
    // with destroyed toggles depends on this order.
    EXPECT_EQ((Calls{"a changed a off", "c changed c on"}), AnimationListener::calls);
    EXPECT_EQ(c, UIToggle::GetActiveInGroup(1));
    EXPECT_EQ(nullptr, UIToggle::GetActiveInGroup(7)) << "a group without members";
    // The static is set while callbacks run and must be empty afterwards, or later changes would
    // count as made inside a callback.
    EXPECT_EQ(nullptr, UIToggle::current);
    c->SetValue(false);
    EXPECT_TRUE(c->GetValue()) << "a grouped toggle is not switched off directly";
    // With none allowed, the same click that the active member ignored above now turns it off and
    // leaves the group without an active member.
    c->allowNoneInGroup = true;
    Click(c);
    EXPECT_FALSE(c->GetValue());
    EXPECT_EQ(nullptr, UIToggle::GetActiveInGroup(1));
    // A disabled member takes no part in the group.
    b->SetEnabled(false);
    Click(a);
    EXPECT_EQ("100", Values({a, b, c}));
    EXPECT_EQ(a, UIToggle::GetActiveInGroup(1));
}

TEST_F(ToggleTests, AChangeMadeInsideAnotherTogglesCallbacksNotifiesNobody)
{
    UIToggle* first = Started("first", 0, false);
    UIToggle* second = Started("second", 0, false);
    AnimationListener::calls.clear();
    // The hook runs inside the first toggle's callbacks, where it changes a toggle that has a
    // listener of its own. One entry in the list proves that listener stayed silent.
    AnimationListener::then = [&](AnimationListener* listener) {
        if (listener->GetGameObject() == first->GetGameObject())
            second->SetValue(true);
    };
    Click(first);
    EXPECT_TRUE(second->GetValue()) << "the state changes";
    EXPECT_EQ(Calls{"first changed first on"}, AnimationListener::calls) << "but its callbacks do not run";
    // Without callbacks, the older message goes to the receiver with the new value.
    UIToggle* old = Started("old", 0, false);
    // Emptying the callbacks is what sends the change to the older receiver. With an entry left in
    // the list, the message would not be sent.
    old->onChange->Clear();
    Collector::StoreReference(&old->legacyEventReceiver, old->GetGameObject());
    AnimationListener::calls.clear();
    AnimationListener::then = nullptr;
    Click(old);
    EXPECT_EQ(Calls{"old legacy on"}, AnimationListener::calls);
}

TEST_F(ToggleTests, TheValueBeforeStartIsStoredThenShownAtOnceAndNotifiedOnce)
{
    UIToggle* toggle = NewToggle("t", 0, false);
    // Before Start the value goes into the initial value, and GetValue answers from there. No
    // callback runs until Start applies it.
    toggle->SetValue(true);
    EXPECT_TRUE(toggle->initialValue);
    EXPECT_TRUE(toggle->GetValue());
    EXPECT_TRUE(AnimationListener::calls.empty());
    toggle->Start();
    EXPECT_EQ(Calls{"t changed t on"}, AnimationListener::calls);
    EXPECT_EQ(1.0f, toggle->stateWidget->GetAlpha()) << "shown without a fade";
    // The missing tween shows that no fade was begun, rather than one that had already finished.
    EXPECT_EQ(nullptr, toggle->stateWidget->GetGameObject()->GetComponent<TweenAlpha>());
    // Start makes its first change instant for itself only, so later changes fade again.
    EXPECT_FALSE(toggle->instantTransition) << "restored after Start";
    // An older starts-checked flag moves into the initial value.
    UIToggle* old = NewToggle("old", 0, false);
    old->legacyStartsChecked = true;
    old->Start();
    EXPECT_TRUE(old->GetValue());
    // Cleared as it moves, so the old flag cannot switch the toggle on a second time.
    EXPECT_FALSE(old->legacyStartsChecked);
}

TEST_F(ToggleTests, ValidatorsButtonsAndTheInvertedAlpha)
{
    UIToggle* toggle = Started("t", 0, false);
    auto* listener = toggle->GetComponent<AnimationListener>();
    // A delegate bound to the listener's one-argument Validate, which logs the proposed value and
    // answers with the shared flag.
    Collector::StoreReference(&toggle->validator, static_cast<UIToggleValidator*>(Tarnix::Delegate::Create(
                                                      UIToggleValidator::StaticClass(), listener, AnimationListener::StaticClass()->FindOwnMethod("Validate", 1))));
    AnimationListener::calls.clear();
    AnimationListener::allow = false;
    Click(toggle);
    toggle->SetValue(true);
    EXPECT_FALSE(toggle->GetValue());
    // Two entries: the click and the direct SetValue both ask first, and both are refused with the
    // state unchanged.
    EXPECT_EQ((Calls{"t validate on", "t validate on"}), AnimationListener::calls);
    AnimationListener::allow = true;
    Click(toggle, -2);
    EXPECT_FALSE(toggle->GetValue()) << "the right button does not flip it";
    Click(toggle, -3);
    EXPECT_TRUE(toggle->GetValue()) << "the middle button does";
    toggle->GetComponent<TE::BoxCollider2D>()->SetEnabled(false);
    Click(toggle);
    EXPECT_TRUE(toggle->GetValue()) << "no enabled collider, no click";

    UIToggle* inverted = NewToggle("inverted", 0, true);
    inverted->invertWidgetAlpha = true;
    inverted->Start();
    // Inverted, so on shows alpha 0 and off shows 1. Turning it off below therefore fades towards
    // 1.
    EXPECT_EQ(0.0f, inverted->stateWidget->GetAlpha());
    inverted->SetValue(false);
    auto* fade = inverted->stateWidget->GetGameObject()->GetComponent<TweenAlpha>();
    ASSERT_NE(nullptr, fade) << "an enabled, active toggle fades";
    EXPECT_EQ(UIToggle::kFadeSeconds, fade->duration);
    EXPECT_EQ(1.0f, fade->to);
    // Four frames of 0.05 s, enough for the fade to arrive at its end value.
    Step(inverted->stateWidget->GetGameObject(), 0.2f);
    EXPECT_EQ(1.0f, inverted->stateWidget->GetAlpha());
}

TEST_F(ToggleTests, ADisabledOrInactiveToggleJumpsItsAlphaAnimationAndTween)
{
    UIToggle* toggle = Started("t", 0, false);
    // A clip of 0.5 s, so a time of 0.5 below is its end.
    TE::Animation* animation = OxbelTest::AddLegacyAnimation(NewWrapped("animated"), {{"Check", 0.5f}}, assets);
    Collector::StoreReference(&toggle->stateAnimation, animation);
    toggle->SetEnabled(false);
    toggle->Set(true, true);
    EXPECT_EQ(1.0f, toggle->stateWidget->GetAlpha()) << "set at once";
    EXPECT_EQ(nullptr, toggle->stateWidget->GetGameObject()->GetComponent<TweenAlpha>());
    auto* active = animation->GetGameObject()->GetComponent<ActiveAnimation>();
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(0.5f, animation->GetStateAtIndex(0)->GetTime()) << "the clip at its end";
    // The object has moved as well: the jump applies the clip's pose and does not just set its
    // time.
    EXPECT_EQ(0.5f, OxbelTest::LocalX(animation->GetGameObject()));
    // Enabled, the clip plays from its end backwards.
    toggle->SetEnabled(true);
    toggle->Set(false, true);
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection);
    EXPECT_TRUE(active->GetIsPlaying());

    // A tween of group 2 plays every group-2 tweener under its object, inactive ones too.
    UIToggle* tweened = Started("tweened", 0, false);
    TE::GameObject* root = NewWrapped("tweens");
    auto* own = root->AddComponent<OxbelTest::FactorTween>();
    TE::GameObject* child = NewWrapped("child");
    child->GetTransform()->SetParent(root->GetTransform());
    auto* inner = child->AddComponent<OxbelTest::FactorTween>();
    auto* other = child->AddComponent<OxbelTest::FactorTween>();
    // Two tweeners share group 2 across parent and child, and the child also carries one of group
    // 3 that must stay untouched.
    own->group = inner->group = 2;
    other->group = 3;
    child->SetActive(false);
    // The toggle refers to the root's tweener alone. The others are found under its object by the
    // group number.
    Collector::StoreReference(&tweened->stateTween, static_cast<UITweener*>(own));
    // With the toggle's object inactive the tweens jump, so a factor of 1 is expected without
    // running a frame.
    tweened->GetGameObject()->SetActive(false);
    tweened->Set(true, true);
    EXPECT_EQ(1.0f, own->GetFactor());
    EXPECT_EQ(1.0f, inner->GetFactor());
    EXPECT_EQ(0.0f, other->GetFactor()) << "another group";
}

TEST_F(ToggleTests, CallbacksThatDestroyTogglesLeaveNothingRunning)
{
    UIToggle* a = Started("a", 1, true);
    UIToggle* b = Started("b", 1, false);
    AnimationListener::calls.clear();
    // a, turned off by b, destroys b; then b's own change must stop.
    AnimationListener::then = [&](AnimationListener* listener) {
        if (listener->GetGameObject() == a->GetGameObject())
            TE::Object::DestroyImmediate(b->GetGameObject());
    };
    Click(b);
    EXPECT_FALSE(Alive(b));
    // No entry for b: its change has to notice that it was destroyed and end before notifying.
    EXPECT_EQ(Calls{"a changed a off"}, AnimationListener::calls);
    EXPECT_EQ(nullptr, UIToggle::current);
    // A toggle destroying itself from its own callback.
    UIToggle* self = Started("self", 0, false);
    AnimationListener::calls.clear();
    AnimationListener::then = [&](AnimationListener* listener) { TE::Object::DestroyImmediate(listener->GetGameObject()); };
    Click(self);
    EXPECT_FALSE(Alive(self));
    EXPECT_EQ(nullptr, UIToggle::current);
    // One entry, a: both b and the self-destroying toggle have been taken out.
    EXPECT_EQ(1, UIToggle::list->size) << "the destroyed toggles left the list";
    EXPECT_FALSE(a->GetValue()) << "a stays as b's click left it";
}

TEST_F(ToggleTests, ToggledComponentsAndObjectsFollowTheToggle)
{
    UIToggle* toggle = NewToggle("t", 0, false);
    TE::GameObject* shown = NewWrapped("shown");
    TE::GameObject* hidden = NewWrapped("hidden");
    auto* objects = toggle->GetGameObject()->AddComponent<UIToggledObjects>();
    objects->activate->Add(shown);
    objects->deactivate->Add(hidden);
    // An empty slot in the list must be passed over and not end the work for the others.
    objects->activate->Add(nullptr);
    // The listener serves here as a plain behaviour whose enabled flag the companion switches.
    auto* enabled = shown->AddComponent<AnimationListener>();
    auto* components = toggle->GetGameObject()->AddComponent<UIToggledComponents>();
    Collector::StoreReference(&components->legacyTarget, static_cast<TE::MonoBehaviour*>(enabled));
    components->legacyInverse = true;
    // Both companions wake before the toggle starts, so the notification from Start already brings
    // the objects into line with the off value.
    components->Awake();
    objects->Awake();
    toggle->Start();
    EXPECT_FALSE(shown->GetActiveSelf());
    EXPECT_TRUE(hidden->GetActiveSelf());
    // Being on the deactivate side means the opposite of the toggle: enabled while it is off,
    // disabled once it is on.
    EXPECT_TRUE(enabled->GetEnabled()) << "the older target, inverted, went to deactivate";
    toggle->SetValue(true);
    EXPECT_TRUE(shown->GetActiveSelf());
    EXPECT_FALSE(hidden->GetActiveSelf());
    EXPECT_FALSE(enabled->GetEnabled());
    // Disabled companions change nothing.
    objects->SetEnabled(false);
    toggle->SetValue(false);
    // The toggle is off now, yet the object keeps the state from the last change that was
    // followed.
    EXPECT_TRUE(shown->GetActiveSelf());
}
TEST_F(ToggleTests, AnAnimatorStateJumpsToItsEndOnAnInstantChange)
{
    UIToggle* toggle = NewToggle("t", 0, false);
    TE::Animator* animator = OxbelTest::AddAnimatorOf(NewWrapped("animated"), {{"Check", 0.5f}}, assets);
    ASSERT_NE(nullptr, animator);
    Collector::StoreReference(&toggle->stateAnimator, animator);
    toggle->Start();
    auto* active = animator->GetGameObject()->GetComponent<ActiveAnimation>();
    ASSERT_NE(nullptr, active) << "played through an active animation";
    // The initial value is off, so Start plays the state backwards.
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection);
    // Set after Start, because Start puts this flag back to false when it ends.
    toggle->instantTransition = true;
    toggle->SetValue(true);
    // A step of zero seconds lets the animator apply the jump without moving past it.
    animator->Update(0.0f);
    EXPECT_NEAR(1.0f, active->GetPlaybackTime(), 1e-4f) << "jumped to the end";
}
} // namespace ToggleTest
