// Buttons on quad widgets with 2-D boxes, the event camera's state set by hand: state changes and
// the colour tweens they start, the default colour while disabled, the collider as the enabled
// switch, releases under touch and mouse, drags that highlight, clicks of other mouse buttons or
// during another button's callbacks, a target with nothing to colour; then the event listener,
// the trigger and the forwarder.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <limits>
#include <string>
#include <vector>

namespace ButtonTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// Each test gets a fresh panel with one quad that carries a box and a button. The button colours
// its own object, so tween and quad can be read from the same place.
class ButtonTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        ResetUICameraState();
        // The two logs are separate: one collects messages and delegate hooks, the other what
        // EventDelegate callbacks did. Both outlive a test.
        OxbelTest::Heard().clear();
        ScriptKitTest::Recorded().clear();
        panel = NewPanel("panel");
        quad = NewQuad("button", panel->GetGameObject(), 0, NewMaterial("M"));
        quad->GetGameObject()->AddComponent<TE::BoxCollider2D>();
        button = quad->GetGameObject()->AddComponent<UIButton>();
        Collector::StoreReference(&button->tweenTarget, quad->GetGameObject());
    }
    void TearDown() override
    {
        // These markers are static. A test that stops early with another button or trigger stored
        // here would otherwise silence the clicks of every later test, and the marker would point
        // at an object of a finished test.
        Collector::StoreReference(&UIButton::current, static_cast<UIButton*>(nullptr));
        Collector::StoreReference(&UIEventTrigger::current, static_cast<UIEventTrigger*>(nullptr));
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    // Looked up afresh at each call, because the tween does not exist until the first state change
    // and null is an expected answer.
    TweenColor* Tween() { return quad->GetGameObject()->GetComponent<TweenColor>(); }
    // Compares exactly, without tolerance. A NaN is unequal even to itself, so a colour with such
    // a channel never passes.
    static bool Same(TE::Color a, TE::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Stands in for the event camera's own tracking: current is what lies under the pointer,
    // pressed is where the press began. The pointer is stored as the camera's current one, so
    // buttons see it at once.
    PointerState* Pointer(TE::GameObject* current, TE::GameObject* pressed)
    {
        PointerState* pointer = PointerState::New();
        Collector::StoreReference(&pointer->currentObject, current);
        Collector::StoreReference(&pointer->pressedObject, pressed);
        Collector::StoreReference(&UICamera::currentPointer, pointer);
        return pointer;
    }

    UIPanel* panel = nullptr;
    QuadTestWidget* quad = nullptr;
    UIButton* button = nullptr;
};

TEST_F(ButtonTests, AStateChangeTweensTheColourAndTheSameStateTweensNothing)
{
    // A button starts in the Normal state, so this call changes nothing and must not create a
    // tween.
    button->SetState(int32_t(UIButtonColor::State::Normal), false);
    EXPECT_FALSE(TE::Object::op_Implicit(Tween())) << "the state it has";
    button->SetState(int32_t(UIButtonColor::State::Hover), false);
    ASSERT_TRUE(TE::Object::op_Implicit(Tween()));
    EXPECT_TRUE(Tween()->GetEnabled());
    EXPECT_TRUE(Same(button->hover, Tween()->to));
    EXPECT_EQ(0.2f, Tween()->duration);
    // An instant change leaves the tween component in place but switched off, and the quad already
    // has the final colour without any update.
    button->SetState(int32_t(UIButtonColor::State::Pressed), true);
    EXPECT_FALSE(Tween()->GetEnabled()) << "instant: the colour jumps";
    EXPECT_TRUE(Same(button->pressed, quad->GetColor()));
}

TEST_F(ButtonTests, TheDefaultColourSetWhileDisabledKeepsTheDisabledLook)
{
    // The instant change also creates the tween that is examined below without a null check.
    button->SetState(int32_t(UIButtonColor::State::Disabled), true);
    const TE::Color shown = quad->GetColor();
    // The new colour is remembered and can be read back, but the quad must keep the disabled look
    // until the state changes.
    button->SetDefaultColor(TE::Color{0, 1, 0, 1});
    EXPECT_FALSE(Tween()->GetEnabled()) << "no tween started";
    EXPECT_TRUE(Same(shown, quad->GetColor()));
    EXPECT_TRUE(Same(TE::Color{0, 1, 0, 1}, button->GetDefaultColor()));
}

TEST_F(ButtonTests, TheColliderIsTheSwitchAndDisablingTweensToTheDisabledColour)
{
    EXPECT_TRUE(button->GetIsEnabled());
    // One call has three effects: the box is switched off, the button reports itself disabled, and
    // a tween starts towards the disabled colour.
    button->SetIsEnabled(false);
    EXPECT_FALSE(quad->GetComponent<TE::BoxCollider2D>()->GetEnabled());
    EXPECT_FALSE(button->GetIsEnabled());
    ASSERT_TRUE(TE::Object::op_Implicit(Tween()));
    EXPECT_TRUE(Tween()->GetEnabled()) << "tweened, not at once";
    EXPECT_TRUE(Same(button->disabledColor, Tween()->to));
    // Nothing is hovered, so the button returns to Normal and not to Hover.
    button->SetIsEnabled(true);
    EXPECT_EQ(int32_t(UIButtonColor::State::Normal), button->GetState());
}

TEST_F(ButtonTests, AReleaseOverTheButtonHoversUnderTheMouseAndNotUnderTouch)
{
    TE::GameObject* go = quad->GetGameObject();
    Pointer(go, go);
    // The key tells the button which scheme is in use, 0 for touch here and 323 for the mouse
    // below, so it is set before the press. A finger that lifts leaves nothing hovering.
    UICamera::SetCurrentKey(0);
    button->OnPress(true);
    button->OnPress(false);
    EXPECT_EQ(int32_t(UIButtonColor::State::Normal), button->GetState()) << "touch";
    UICamera::SetCurrentKey(323);
    Collector::StoreReference(&UICamera::currentPointer, static_cast<PointerState*>(nullptr));
    // Under the mouse the release looks at the hovered object, so it has to be this button for the
    // state to end as Hover.
    UICamera::SetHoveredObject(go);
    PointerState* pointer = Pointer(go, go);
    (void)pointer;
    button->OnPress(true);
    button->OnPress(false);
    EXPECT_EQ(int32_t(UIButtonColor::State::Hover), button->GetState()) << "mouse, still over it";
}

TEST_F(ButtonTests, ADragHighlightsOnlyItsOwnPressUnlessAskedTo)
{
    TE::GameObject* elsewhere = NewWrapped("elsewhere");
    // The pointer is over the button, but the press began on another object.
    Pointer(quad->GetGameObject(), elsewhere);
    button->OnDragOver();
    EXPECT_EQ(int32_t(UIButtonColor::State::Normal), button->GetState());
    // With the flag set, a drag that began elsewhere counts as a press, so the same call now gives
    // Pressed.
    button->dragHighlight = true;
    button->OnDragOver();
    EXPECT_EQ(int32_t(UIButtonColor::State::Pressed), button->GetState());
}

TEST_F(ButtonTests, ClicksOfOtherButtonsOrDuringAnotherButtonsCallbacksRunNothing)
{
    auto* recorder = quad->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
    // The callback is found by its method name on the recorder, which logs the object's name with
    // the action: "button play".
    EventDelegate::Add(button->onClick, EventDelegate::New(recorder, Tarnix::String::New("OnPlay")));
    for (int32_t id : {-2, -3})
    {
        UICamera::currentPointerID = id;
        button->OnClick();
    }
    EXPECT_TRUE(ScriptKitTest::Recorded().empty()) << "right and middle buttons";
    // Back to the pointer id whose clicks count, so that the next refusal can come just from the
    // other button.
    UICamera::currentPointerID = -1;
    auto* other = NewWrapped("other")->AddComponent<UIButton>();
    // Pretends that another button's callbacks are under way, as when one of them clicks this
    // button.
    Collector::StoreReference(&UIButton::current, other);
    button->OnClick();
    EXPECT_TRUE(ScriptKitTest::Recorded().empty()) << "another button's callbacks run";
    // The last refusal did not clear the marker, so it is cleared by hand. The click then runs the
    // callback once and leaves the marker null again.
    Collector::StoreReference(&UIButton::current, static_cast<UIButton*>(nullptr));
    button->OnClick();
    EXPECT_EQ((std::vector<std::string>{"button play"}), ScriptKitTest::Recorded());
    EXPECT_EQ(nullptr, UIButton::current);
}

TEST_F(ButtonTests, ATargetWithNothingToColourIsDroppedAndLookedForAgain)
{
    auto* bare = NewWrapped("bare")->AddComponent<UIButtonColor>();
    Collector::StoreReference(&bare->tweenTarget, NewWrapped("nothing"));
    // The read forces initialisation. It finds nothing to colour on the target, clears the
    // reference and leaves initDone false, so a widget added later can still be found.
    bare->GetDefaultColor();
    EXPECT_FALSE(TE::Object::op_Implicit(bare->tweenTarget));
    EXPECT_FALSE(bare->initDone) << "retried at the next access";
    // The state is still tracked without a target.
    bare->SetState(int32_t(UIButtonColor::State::Hover), false);
    EXPECT_EQ(int32_t(UIButtonColor::State::Hover), bare->GetState());
}

// ---- Listener, trigger, forwarder ----

TEST_F(ButtonTests, AListenerWithADisabledColliderReportsOnlyItsDrags)
{
    UIEventListener* listener = UIEventListener::Get(quad->GetGameObject());
    EXPECT_EQ(listener, UIEventListener::Get(quad->GetGameObject())) << "one listener";
    // Makes a delegate on a static hook: the null is the missing instance, and the 1 is the
    // parameter count, which matches the single object that Invoke takes.
    auto bind = [](const char* method) {
        return static_cast<UIEventListenerVoid*>(Tarnix::Delegate::Create(UIEventListenerVoid::StaticClass(), nullptr,
                                                                           OxbelTest::EventHooks::StaticClass()->FindOwnMethod(method, 1)));
    };
    Collector::StoreReference(&listener->onClick, bind("Click"));
    // Both fields share one hook, so the log counts deliveries: one entry after the click and the
    // drag start, two once the collider is no longer needed.
    Collector::StoreReference(&listener->onDragStart, bind("Click"));
    quad->GetComponent<TE::BoxCollider2D>()->SetEnabled(false);
    listener->OnClick();
    listener->OnDragStart();
    EXPECT_EQ((Strings{"hook button click"}), OxbelTest::Heard()) << "the drag start only";
    listener->needsActiveCollider = false;
    listener->OnClick();
    EXPECT_EQ(2u, OxbelTest::Heard().size());
}

TEST_F(ButtonTests, ATriggerRunsNothingWhileAnotherRunsAndAForwarderNeedsItsTarget)
{
    auto* trigger = quad->GetGameObject()->AddComponent<UIEventTrigger>();
    auto* recorder = quad->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
    EventDelegate::Add(trigger->onClick, EventDelegate::New(recorder, Tarnix::String::New("OnPlay")));
    auto* other = NewWrapped("other trigger")->AddComponent<UIEventTrigger>();
    // Stands for a list running on another trigger; this one must then drop its click, not queue
    // it, as the single entry below shows.
    Collector::StoreReference(&UIEventTrigger::current, other);
    trigger->OnClick();
    EXPECT_TRUE(ScriptKitTest::Recorded().empty());
    Collector::StoreReference(&UIEventTrigger::current, static_cast<UIEventTrigger*>(nullptr));
    trigger->OnClick();
    EXPECT_EQ((std::vector<std::string>{"button play"}), ScriptKitTest::Recorded());

    auto* forwarder = quad->GetGameObject()->AddComponent<UIForwardEvents>();
    forwarder->forwardClick = true;
    // No target is set yet, so this click is lost. The log at the end holds just the click sent
    // after the target was assigned.
    forwarder->OnClick();
    auto* target = NewWrapped("target");
    target->AddComponent<OxbelTest::EventRecorder>();
    Collector::StoreReference(&forwarder->target, target);
    forwarder->OnClick();
    // The hover flag was left off, and setting forwardClick does not affect it.
    forwarder->OnHover(true);
    EXPECT_EQ((Strings{"target OnClick"}), OxbelTest::Heard()) << "hover is not forwarded";
}
TEST_F(ButtonTests, CallbacksThatDestroyTheirCallerLeaveNoneMarkedRunning)
{
    auto* recorder = quad->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
    // The callback destroys the object that holds both the button and the recorder, while the
    // click is still in progress.
    EventDelegate::Add(button->onClick, EventDelegate::New(recorder, Tarnix::String::New("DestroySelf")));
    button->OnClick();
    EXPECT_FALSE(IsLive(button));
    // The marker has to be cleared although its owner is gone. Left set, it would make other
    // buttons ignore their clicks, as the marker test above shows.
    EXPECT_EQ(nullptr, UIButton::current) << "a later button's click runs";

    // The first quad went with its button, so the trigger needs a new object.
    QuadTestWidget* second = NewQuad("trigger", panel->GetGameObject(), 1, NewMaterial("N"));
    second->GetGameObject()->AddComponent<TE::BoxCollider2D>();
    auto* trigger = second->GetGameObject()->AddComponent<UIEventTrigger>();
    auto* doomed = second->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
    EventDelegate::Add(trigger->onClick, EventDelegate::New(doomed, Tarnix::String::New("DestroySelf")));
    // Queued behind the destroying entry on the same recorder. If it ran, the log would contain
    // "trigger play".
    EventDelegate::Add(trigger->onClick, EventDelegate::New(doomed, Tarnix::String::New("OnPlay")));
    trigger->OnClick();
    EXPECT_FALSE(IsLive(trigger));
    EXPECT_EQ(nullptr, UIEventTrigger::current);

    TE::GameObject* holder = NewWrapped("tweened");
    auto* finisher = holder->AddComponent<OxbelTest::CallRecorder>();
    TweenAlpha* fade = TweenAlpha::Begin(holder, 1.0f, 0.0f, 0.0f);
    EventDelegate::Add(fade->onFinished, EventDelegate::New(finisher, Tarnix::String::New("DestroySelf")));
    // The finish message goes to the object that the finish callback destroys, so after the
    // callback there is no live receiver, and "tweened play" must not appear.
    Collector::StoreReference(&fade->finishReceiver, holder);
    Collector::StoreReference(&fade->finishMessage, Tarnix::String::New("OnPlay"));
    // With no duration left, a single update called by hand ends the tween and runs its finish
    // steps.
    fade->duration = 0.0f;
    fade->Update();
    EXPECT_FALSE(IsLive(fade));
    EXPECT_EQ(nullptr, UITweener::current);
    // One destroy entry per caller, in order, and no play entry from any of the three.
    EXPECT_EQ((std::vector<std::string>{"button destroy", "trigger destroy", "tweened destroy"}), ScriptKitTest::Recorded())
        << "nothing runs on a destroyed object";
}

TEST_F(ButtonTests, ColoursThatAreNoNumberShowZeroAndAPanelAsTargetIsDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three channels are NaN and one is valid. Each is treated by itself: the bad ones become 0
    // and the 0.5 comes through unchanged.
    button->hover = TE::Color{nan, 0.5f, nan, nan};
    // Instant, so that the quad's colour can be read without waiting for a tween.
    button->SetState(int32_t(UIButtonColor::State::Hover), true);
    const TE::Color shown = quad->GetColor();
    EXPECT_TRUE(Same(TE::Color{0.0f, 0.5f, 0.0f, 0.0f}, shown)) << shown.r << " " << shown.g << " " << shown.b << " " << shown.a;

    auto* onPanel = panel->GetGameObject()->AddComponent<UIButtonColor>();
    Collector::StoreReference(&onPanel->tweenTarget, panel->GetGameObject());
    // The state change makes the component look at its target. A panel offers nothing to colour,
    // so the reference is cleared, no tween is added to the panel, and no error is logged.
    onPanel->SetState(int32_t(UIButtonColor::State::Pressed), true);
    EXPECT_FALSE(TE::Object::op_Implicit(onPanel->tweenTarget)) << "a panel has no colour of its own";
    EXPECT_EQ(nullptr, panel->GetGameObject()->GetComponent<TweenColor>());
    EXPECT_TRUE(Errors().empty());
}

} // namespace ButtonTest
