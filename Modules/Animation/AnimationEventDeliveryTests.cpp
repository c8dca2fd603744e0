// Events delivered into script behaviours: which events a clip's step crosses (looping,
// backward, bounded cycles), the argument each method kind receives, the refusals, exceptions,
// coroutines, inactive game objects, and callbacks that destroy the clip or the game object.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEventTestFixture.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AnimationEventTest;
// One text per script call in the order made, such as "1 OnInt 95": the receiver's tag, the method
// and what it was given.
typedef std::vector<std::string> Calls;

namespace
{
// Builds targets and clips from short descriptions and sends events either through a clip's step
// or straight through FireEvent. Tests then compare the recorded calls with the expected texts.
class AnimationEventDeliveryTests : public EventFixture
{
protected:
    // A game object with a transform and the behaviours, in order: a Receiver per tag above 0,
    // a Listener for tag 0.
    GameObject& MakeTarget(std::initializer_list<int32_t> tags, bool active = true)
    {
        // The object is populated while still inactive and activated last. The transform is added
        // first, and the tests pass it as the component whose game object receives the events.
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        m_Made.push_back(gameObject->GetInstanceID());
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        for (int32_t tag : tags)
        {
            auto& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*gameObject, MonoBehaviour::GetTypeStatic()));
            TestLogCapture log;
            behaviour.m_Ref.SetScriptClass(behaviour, tag > 0 ? Receiver::StaticClass() : Listener::StaticClass(), nullptr);
            // The tag is written into the script instance, so it can only be set once
            // SetScriptClass has made one. It tells two receivers on the same object apart in the
            // recorded calls.
            if (tag > 0)
                static_cast<Receiver*>(behaviour.GetLiveInstance())->m_Tag = tag;
        }
        if (active)
            gameObject->Activate();
        return *gameObject;
    }

    // A clip of the given duration (looping or not) whose events call the functions with their
    // time in hundredths as the int parameter.
    AnimationClip& MakeClip(float duration, bool looping, std::initializer_list<EventSpec> events)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Made.push_back(clip->GetInstanceID());
        orvane::ClipMuscleConstant* constant = clip->CreateMuscleClip(64);
        constant->m_StopTime = duration;
        constant->m_LoopTime = looping;
        for (const EventSpec& spec : events)
        {
            AnimationEvent event;
            event.time = spec.time;
            event.functionName = spec.function;
            // Adding a half before truncating rounds to the nearest whole number, so 0.95 gives 95
            // even if the float product falls slightly below it. This holds for times of zero or
            // more.
            event.intParameter = int32_t(spec.time * 100.0f + 0.5f);
            clip->AddEvent(event);
        }
        return *clip;
    }

    // Times are not wrapped to the clip's length: 0.9 to 2.3 on a clip of length 1 means a step
    // through two loop boundaries. State and clip info keep their initial values unless a test
    // fills them in.
    static ClipEventWindow Window(AnimationClip& clip, float from, float to, float speed = 1.0f, uint8_t includeCycleStart = 1)
    {
        ClipEventWindow window{};
        window.clip = &clip;
        window.previousTime = from;
        window.currentTime = to;
        window.speed = speed;
        window.includeCycleStart = includeCycleStart;
        return window;
    }

    // The clock moves on before the delayed calls run, so a coroutine waiting for the next frame
    // is resumed by this update.
    void NextFrame()
    {
        m_Clock.BeginFrame(0.02);
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
};

TEST_F(AnimationEventDeliveryTests, AStepFiresTheEventsItCrossesCycleByCycle)
{
    const struct
    {
        const char* name;
        bool looping;
        // The sign of speed has to agree with the direction of the step. Going forward at a
        // negative speed fires nothing, and -0 counts as negative.
        float from, to, speed;
        // Affects only the event at time 0 of the cycle in which the step ends. With 0, the step
        // to 2.3 loses its last "OnInt 0" but keeps the one from the second cycle, and a step
        // ending exactly on 2.0 does not fire the event at 0 again.
        uint8_t includeCycleStart;
        Calls expected;
    } cases[] = {
        { "looping 0.9 to 2.3", true, 0.9f, 2.3f, 1.0f, 1, { "1 OnInt 95", "1 OnInt 0", "1 OnInt 25", "1 OnInt 50", "1 OnInt 95", "1 OnInt 0", "1 OnInt 25" } },
        { "the same without the cycle start", true, 0.9f, 2.3f, 1.0f, 0, { "1 OnInt 95", "1 OnInt 0", "1 OnInt 25", "1 OnInt 50", "1 OnInt 95", "1 OnInt 25" } },
        { "ending on the loop boundary", true, 0.9f, 2.0f, 1.0f, 0, { "1 OnInt 95", "1 OnInt 0", "1 OnInt 25", "1 OnInt 50", "1 OnInt 95" } },
        { "backward, latest first", true, 0.8f, 0.2f, -1.0f, 1, { "1 OnInt 50", "1 OnInt 25" } },
        { "not looping past its length", false, 0.9f, 2.3f, 1.0f, 1, { "1 OnInt 95" } },
        { "forward with a negative speed", true, 0.1f, 0.6f, -1.0f, 1, {} },
        { "forward with speed -0", true, 0.1f, 0.6f, -0.0f, 1, {} },
        { "no movement", true, 0.5f, 0.5f, 1.0f, 1, {} },
        { "a NaN time", true, NAN, 0.6f, 1.0f, 1, {} },
    };
    GameObject& target = MakeTarget({ 1 });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own clip, while the target is shared; Take must therefore leave no
        // calls behind for the next case.
        AnimationClip& clip = MakeClip(1.0f, c.looping, { { 0.0f, "OnInt" }, { 0.25f, "OnInt" }, { 0.5f, "OnInt" }, { 0.95f, "OnInt" } });
        TestLogCapture log;
        AnimationClip::FireAnimationEvents(Window(clip, c.from, c.to, c.speed, c.includeCycleStart), *target.GetTransformPtr());
        EXPECT_EQ(c.expected, Take());
        // Steps that fire nothing, the NaN time included, are also expected to log nothing.
        EXPECT_EQ(0u, log.Count());
    }
}

// A step of 0.5 over a length of 1e-30 spans about 5e29 cycles, far too many to walk or to count
// in a 64-bit integer. With one event per cycle, the limit of a thousand cycles allows at most
// 1000 calls.
TEST_F(AnimationEventDeliveryTests, ANearZeroLoopFiresOnlyItsLastThousandCyclesWithOneWarning)
{
    GameObject& target = MakeTarget({ 1 });
    AnimationClip& clip = MakeClip(1e-30f, true, { { 0.0f, "Step" } });
    clip.SetName("Flicker");
    TestLogCapture log;
    AnimationClip::FireAnimationEvents(Window(clip, 0.0f, 0.5f), *target.GetTransformPtr());
    // Checked as an upper limit, so the test does not depend on the exact number of calls.
    EXPECT_LE(Take().size(), 1000u);
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(0, log.Modes()[0] & LogMode::kWarning);
    EXPECT_NE(std::string::npos, log.Messages()[0].find("'Flicker'"));
}

// The target holds a Receiver, a Listener and a second Receiver, so each row also shows that a
// refusal or exception in one behaviour does not stop those after it.
TEST_F(AnimationEventDeliveryTests, EachMethodReceivesTheArgumentItsParameterAsksFor)
{
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    m_Made.push_back(thing->GetInstanceID());
    // This ID resolves to a live object that is not a GameObject: OnObject accepts it, while
    // OnGameObject refuses it.
    const int32_t wrongClassID = thing->GetInstanceID();
    const struct
    {
        const char* function;
        int32_t reference;
        Calls expected;
        // Counted per behaviour. OnTwo gives 2 because both Receivers refuse it while the
        // Listener's own version is called; Missing gives 0 because an unknown name is not an
        // error.
        size_t errors;
    } cases[] = {
        { "Step", 0, { "1 Step", "2 Step" }, 0 },
        { "OnFloat", 0, { "1 OnFloat 1.500000", "2 OnFloat 1.500000" }, 0 },
        { "OnInt", 0, { "1 OnInt 7", "2 OnInt 7" }, 0 },
        { "OnString", 0, { "1 OnString hello", "2 OnString hello" }, 0 },
        { "OnKind", 0, { "1 OnKind 7", "2 OnKind 7" }, 0 },
        { "OnGameObject", 0, { "1 OnGameObject null", "2 OnGameObject null" }, 0 },
        { "OnObject", wrongClassID, { "1 OnObject object", "2 OnObject object" }, 0 },
        { "OnEvent", 0, { "1 OnEvent 0.5 OnEvent hello null 1.5 7 3 source 0 sender null state 0 0 clip 0 0",
                          "2 OnEvent 0.5 OnEvent hello null 1.5 7 3 source 0 sender null state 0 0 clip 0 0" }, 0 },
        // Refused, each behaviour reported, the others still called.
        { "OnGameObject", wrongClassID, {}, 2 },
        { "OnTwo", 0, { "Listener OnTwo" }, 2 },
        { "OnDouble", 0, {}, 2 },
        { "Throw", 0, { "1 Throw", "2 Throw" }, 2 },
        { "Missing", 0, {}, 0 },
    };
    GameObject& target = MakeTarget({ 1, 0, 2 });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.function) + (c.reference != 0 ? " with a reference" : ""));
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = c.function;
        event.data = "hello";
        event.floatParameter = 1.5f;
        event.intParameter = 7;
        event.messageOptions = 3;
        event.objectReferenceParameter.SetInstanceID(c.reference);
        TestLogCapture log;
        // True is expected for every row, refusals and exceptions included, since the game object
        // is active.
        EXPECT_TRUE(AnimationEvent::FireEvent(event, *target.GetTransformPtr(), nullptr, nullptr, nullptr));
        EXPECT_EQ(c.expected, Take());
        EXPECT_EQ(c.errors, log.Count());
        // Throw is left out because its two messages come from the logged exceptions and not from
        // a refused parameter.
        for (const std::string& message : log.Messages())
            if (std::string(c.function) != "Throw")
                EXPECT_NE(std::string::npos, message.find("Failed to call AnimationEvent " + std::string(c.function) + " of class "));
    }
}

// Stands in for a legacy animation state and returns whichever script object the test has set, or
// null if none was.
class ScriptSender : public AnimationEventSender
{
public:
    ScriptingObjectPtr GetScriptObject() override { return object; }
    ScriptingObjectPtr object = nullptr;
};

// Covers both routes to the script object: a clip's step, whose window carries a state info and
// gives source 2, and a direct FireEvent with a sender, which gives source 1.
TEST_F(AnimationEventDeliveryTests, TheEventObjectNamesItsSourceStateAndClip)
{
    GameObject& target = MakeTarget({ 1 });
    AnimationClip& clip = MakeClip(1.0f, false, { { 0.5f, "OnEvent" } });
    ClipEventWindow window = Window(clip, 0.0f, 0.6f);
    window.stateInfo.name = 12;
    window.stateInfo.normalizedTime = 0.25f;
    window.clipInfo = AnimatorClipInfo{ clip.GetInstanceID(), 0.75f };
    AnimationClip::FireAnimationEvents(window, *target.GetTransformPtr());
    // The doubled space after the function name is the empty data text, and 50 is the event's time
    // of 0.5 in hundredths.
    EXPECT_EQ((Calls{ "1 OnEvent 0.5 OnEvent  null 0 50 0 source 2 sender null state 12 0.25 clip " + std::to_string(clip.GetInstanceID()) + " 0.75" }), Take());

    // A clip that no longer resolves is ID 0; a legacy state is source 1 with its sender.
    AnimationEvent event = clip.GetEvents()[0];
    // An ID that no object is expected to have; the output must show clip 0 but keep the 0.5
    // beside it.
    const AnimatorClipInfo gone{ -987654, 0.5f };
    ScriptSender sender;
    sender.object = Scripting::InstantiateObject(Countdown::StaticClass());
    AnimationEvent::FireEvent(event, *target.GetTransformPtr(), &sender, nullptr, &gone);
    EXPECT_EQ((Calls{ "1 OnEvent 0.5 OnEvent  null 0 50 0 source 1 sender object state 0 0 clip 0 0.5" }), Take());
}

// The first part of the enumerator runs inside FireEvent itself, so "tick 0" appears before any
// frame has passed. The next frame gives "tick 1", and the one after gives nothing because the
// coroutine has ended.
TEST_F(AnimationEventDeliveryTests, AnEnumeratorRunsAsACoroutineOverTheNextFrames)
{
    GameObject& target = MakeTarget({ 1 });
    AnimationEvent event;
    event.functionName = "Ticker";
    AnimationEvent::FireEvent(event, *target.GetTransformPtr(), nullptr, nullptr, nullptr);
    EXPECT_EQ((Calls{ "1 Ticker", "tick 0" }), Take());
    NextFrame();
    EXPECT_EQ((Calls{ "tick 1" }), Take());
    NextFrame();
    EXPECT_EQ(Calls{}, Take());
}

// The behaviour does have a Step method, so the empty record and the false result come from the
// inactive object alone.
TEST_F(AnimationEventDeliveryTests, AnInactiveGameObjectReceivesNothing)
{
    GameObject& target = MakeTarget({ 1 }, false);
    AnimationEvent event;
    event.functionName = "Step";
    EXPECT_FALSE(AnimationEvent::FireEvent(event, *target.GetTransformPtr(), nullptr, nullptr, nullptr));
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(AnimationEventDeliveryTests, TheCallRunsWithSendMessageDisallowed)
{
    GameObject& target = MakeTarget({ 1 });
    uint32_t during = 0;
    // The flags are sampled from within the script call, the only moment at which the raised value
    // can be seen.
    Receiver::s_OnStep = [&] { during = GetDisallowSendMessageFlags(); };
    const uint32_t before = GetDisallowSendMessageFlags();
    AnimationEvent event;
    event.functionName = "Step";
    AnimationEvent::FireEvent(event, *target.GetTransformPtr(), nullptr, nullptr, nullptr);
    EXPECT_EQ(1u, during);
    EXPECT_EQ(before, GetDisallowSendMessageFlags());
}

// Game objects and components cannot be destroyed at once from an event (they are refused);
// the clip, an asset, can.
TEST_F(AnimationEventDeliveryTests, ACallbackDestroyingTheClipEndsTheWalk)
{
    GameObject& target = MakeTarget({ 1, 2 });
    AnimationClip& clip = MakeClip(1.0f, true, { { 0.1f, "Step" }, { 0.2f, "Step" } });
    const int32_t clipID = clip.GetInstanceID();
    // Captures the ID and not the clip, because the callback runs again for the second behaviour,
    // when the clip is already gone and the lookup returns null.
    Receiver::s_OnStep = [clipID] {
        if (Object* object = Object::IDToPointer(clipID))
            Object::DestroyObject(object);
    };
    TestLogCapture log;
    // Undisturbed, this step would cross both events in three cycles, at 0.1, 0.2, 1.1, 1.2, 2.1
    // and 2.2. Only the first is delivered, once to each behaviour, and the walk must stop there
    // without touching the freed clip.
    AnimationClip::FireAnimationEvents(Window(clip, 0.0f, 2.5f), *target.GetTransformPtr());
    Receiver::s_OnStep = nullptr;
    // The second behaviour still receives the event the first one's call freed (a copy).
    EXPECT_EQ((Calls{ "1 Step", "2 Step" }), Take());
    EXPECT_EQ(nullptr, Object::IDToPointer(clipID));
    EXPECT_EQ(0u, log.Count());
}
} // namespace
