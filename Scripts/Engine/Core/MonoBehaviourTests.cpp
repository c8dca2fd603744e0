// TrelmEngine.MonoBehaviour and Behaviour as a game script uses them: invokes by name,
// coroutines, the enabled state, and callbacks that destroy what they run on.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
struct MonoBehaviourTests : Fixture
{
    // Adding the component may itself record calls; Take() drops them so that each test compares
    // only what it caused.
    Prober* NewProber(const char* name)
    {
        Prober* prober = NewWrapped(name)->AddComponent<Prober>();
        Take();
        return prober;
    }
};
} // namespace

// A rate of exactly 0 calls once; a negative rate or one in (0, 1e-5] raises and schedules
// nothing; a larger one repeats.
TEST_F(MonoBehaviourTests, InvokeRepeatedlyChecksItsRateBeforeScheduling)
{
    // The second row sits exactly on the limit and must raise, which pins the comparison as
    // inclusive.
    const struct
    {
        float rate;
        bool raises;
        size_t pingsInThreeFrames;
    } rows[] = {
        {0.0f, false, 1},
        {0.00001f, true, 0},
        {-1.0f, true, 0},
        {0.0001f, false, 3},
    };
    for (const auto& row : rows)
    {
        Prober* prober = NewProber("Timer");
        const std::string raised = Raised([&] { prober->InvokeRepeatedly(Text("Ping"), 0.01f, row.rate); });
        EXPECT_EQ(row.raises ? "TrelmEngine.TrelmException: Invoke repeat rate has to be larger than 0.00001F" : "", raised) << row.rate;
        EXPECT_EQ(!row.raises, prober->IsInvoking(Text("Ping"))) << row.rate;
        size_t pings = 0;
        // With a rate of 0.0001 many repeats fall due within one frame, yet three frames give only
        // 3 pings: missed repeats are not made up.
        for (int frame = 0; frame < 3; ++frame)
            pings += Frame().size();
        EXPECT_EQ(row.pingsInThreeFrames, pings) << row.rate;
        // By now the single call of the zero rate has run and left the schedule, so only the
        // repeating row is still pending.
        EXPECT_EQ(!row.raises && row.rate > 0.0f, prober->IsInvoking()) << row.rate;
        // Frame() gathers the calls of all probers, so a repeater left running would add to the
        // next row's count.
        prober->CancelInvoke();
        EXPECT_FALSE(prober->IsInvoking()) << row.rate;
    }
}

TEST_F(MonoBehaviourTests, InvokeCallsOnceAndCancelsByName)
{
    Prober* prober = NewProber("Timer");
    prober->Invoke(Text("Ping"), 0.03f);
    // Both invokes share one delay, so only the cancel by name can account for OnPing staying
    // silent.
    prober->Invoke(Text("OnPing"), 0.03f);
    EXPECT_TRUE(prober->IsInvoking(Text("Ping")));
    EXPECT_FALSE(prober->IsInvoking(Text("Pong")));
    prober->CancelInvoke(Text("OnPing"));
    // The 0.03 delay is not yet due in the first frame; the call comes in the second.
    EXPECT_EQ(Calls{}, Frame());
    EXPECT_EQ((Calls{"Ping Timer"}), Frame());
    EXPECT_FALSE(prober->IsInvoking());
}

// The checks come first and in order: the name (even on a destroyed receiver), then the engine.
TEST_F(MonoBehaviourTests, CoroutineArgumentsAreCheckedBeforeTheEngineIsAsked)
{
    Prober* prober = NewProber("Runner");
    Prober* gone = NewProber("Gone");
    // The native object goes, but the wrapper stays usable as a receiver, which the rows with a
    // destroyed receiver rely on.
    TE::Object::DestroyImmediate(gone->GetGameObject());
    Take();
    const std::string nullName = "System.NullReferenceException: methodName is null or empty";
    const std::string nullRoutine = "System.NullReferenceException: routine is null";
    // An empty message after the exception name marks an error raised by the engine call; the
    // checks made beforehand carry their own text. That is how the rows tell which of the two
    // stopped the call.
    const struct
    {
        const char* what;
        std::function<void()> call;
        std::string raised;
    } rows[] = {
        {"null name", [&] { prober->StartCoroutine(static_cast<Tarnix::String*>(nullptr)); }, nullName},
        {"empty name", [&] { prober->StartCoroutine(Text("")); }, nullName},
        {"empty name with a value", [&] { prober->StartCoroutine(Text(""), Text("value")); }, nullName},
        {"empty name, destroyed receiver", [&] { gone->StartCoroutine(Text("")); }, nullName},
        {"name, destroyed receiver", [&] { gone->StartCoroutine(Text("Tick")); }, "System.NullReferenceException: "},
        {"null enumerator", [&] { prober->StartCoroutine(static_cast<Tarnix::IEnumerator*>(nullptr)); }, nullRoutine},
        {"stop null enumerator", [&] { prober->StopCoroutine(static_cast<Tarnix::IEnumerator*>(nullptr)); }, nullRoutine},
        {"stop null handle", [&] { prober->StopCoroutine(static_cast<TE::Coroutine*>(nullptr)); }, nullRoutine},
        {"stop by a name no coroutine uses", [&] { prober->StopCoroutine(Text("Nothing")); }, ""},
        {"stop by a null name", [&] { prober->StopCoroutine(static_cast<Tarnix::String*>(nullptr)); }, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, Raised(row.call)) << row.what;
    // Tick records its first step as soon as it starts, so an empty record shows that no row got a
    // coroutine going.
    EXPECT_EQ(Calls{}, Take());
}

// By name the method may be private; its first step runs at the start, the rest a frame each.
TEST_F(MonoBehaviourTests, CoroutinesRunByNameOrEnumeratorAndStopByNameHandleOrEnumerator)
{
    Prober* prober = NewProber("Runner");
    TE::Coroutine* walk = prober->StartCoroutine(Text("Walk"));
    ASSERT_NE(nullptr, walk);
    prober->StartCoroutine(Text("Tick"));
    prober->StartCoroutine(Text("Tick"), nullptr);
    // Steps counts down from the number given and records what is left, so 5 gives "Steps:4" on
    // its first step.
    Steps* steps = Steps::New("Steps", 5);
    prober->StartCoroutine(steps->AsEnumerator());
    // No frame has run yet: these entries come from the first steps, taken inside StartCoroutine.
    // The two Ticks are separate coroutines although they share a name.
    EXPECT_EQ((Calls{"Walk:2", "Tick:2", "Tick:2", "Steps:4"}), Take());

    // Only the two Ticks stop.
    prober->StopCoroutine(Text("Tick"));
    EXPECT_EQ((Calls{"Walk:1", "Steps:3"}), Frame());
    prober->StopCoroutine(walk);
    EXPECT_EQ((Calls{"Steps:2"}), Frame());
    // The same Steps object must be passed as at the start. It still had 2 steps left, so the
    // silence that follows comes from the stop and not from running out.
    prober->StopCoroutine(steps->AsEnumerator());
    EXPECT_EQ(Calls{}, Frame());

    prober->StartCoroutine_Auto(Steps::New("Again", 5)->AsEnumerator());
    prober->StartCoroutine(Text("Tick"));
    // Drops the first steps, which ran at the start, so that the next frame shows only whether
    // anything continued.
    Take();
    prober->StopAllCoroutines();
    EXPECT_EQ(Calls{}, Frame());
}

// Deactivation stops the coroutines for good; an inactive object starts none (null, logged).
TEST_F(MonoBehaviourTests, ADeactivatedObjectsCoroutinesStop)
{
    Prober* prober = NewProber("Sleeper");
    prober->StartCoroutine(Text("Tick"));
    prober->StartCoroutine(Steps::New("Steps", 5)->AsEnumerator());
    Take();
    prober->GetGameObject()->SetActive(false);
    EXPECT_EQ(Calls{}, Frame());
    {
        // The capture is scoped to this one start, so the count of 1 covers its message alone.
        TestLogCapture log;
        EXPECT_EQ(nullptr, prober->StartCoroutine(Text("Tick")));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Coroutine 'Tick' couldn't be started because the the game object 'Sleeper' is inactive!", log.Messages()[0]);
    }
    // Activating the object again must not resume the earlier coroutines, though both had steps
    // left.
    prober->GetGameObject()->SetActive(true);
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(MonoBehaviourTests, EnabledAndActiveAndEnabled)
{
    Prober* prober = NewProber("Host");
    EXPECT_TRUE(prober->GetEnabled());
    EXPECT_TRUE(prober->GetIsActiveAndEnabled());
    prober->SetEnabled(false);
    EXPECT_FALSE(prober->GetEnabled());
    EXPECT_FALSE(prober->GetIsActiveAndEnabled());
    prober->SetEnabled(true);
    // Deactivating the object leaves the behaviour's own enabled flag set; only the combined state
    // turns false.
    prober->GetGameObject()->SetActive(false);
    EXPECT_TRUE(prober->GetEnabled());
    EXPECT_FALSE(prober->GetIsActiveAndEnabled());
    EXPECT_EQ("Prober", Utf8(prober->GetScriptClassName()));
    EXPECT_TRUE(TE::MonoBehaviour::IsObjectMonoBehaviour(prober));
    // A wrapper of another engine class answers false and doesn't raise.
    EXPECT_FALSE(TE::MonoBehaviour::IsObjectMonoBehaviour(prober->GetGameObject()));
    prober->SetUseGUILayout(false);
    EXPECT_FALSE(prober->GetUseGUILayout());
}

// An invoked method and a coroutine step that destroy their own object, at once or at the end
// of the frame: the frame ends cleanly, nothing of theirs runs again and the wrappers equal null.
TEST_F(MonoBehaviourTests, InvokedMethodsAndCoroutineStepsThatDestroyTheirObject)
{
    const struct
    {
        const char* what;
        bool byCoroutine;
        bool immediate;
    } rows[] = {
        {"invoke, DestroyImmediate", false, true},
        {"invoke, Destroy", false, false},
        {"coroutine step, DestroyImmediate", true, true},
        {"coroutine step, Destroy", true, false},
    };
    for (const auto& row : rows)
    {
        Prober* prober = NewProber("Doomed");
        Prober* neighbour = NewProber("Neighbour");
        TE::GameObject* owner = prober->GetGameObject();
        // Captured by value because the lambda is copied into static hooks that outlive this
        // scope.
        auto destroy = [row, owner] {
            if (row.immediate)
                TE::Object::DestroyImmediate(owner);
            else
                TE::Object::Destroy(owner);
        };
        if (row.byCoroutine)
        {
            // The first step, "Tick:2", runs inside StartCoroutine before the hook is set. The
            // destroying step is therefore "Tick:1", run by the engine in the next frame.
            prober->StartCoroutine(Text("Tick"));
            Steps::s_OnStep = destroy;
        }
        else
        {
            // Even with a delay of 0 the method waits for a frame, so the hook can be set after
            // the call is scheduled.
            prober->Invoke(Text("Ping"), 0.0f);
            Prober::s_OnPing = [destroy](Prober&) { destroy(); };
        }
        // The neighbour shows that the frame's other delayed calls go on after one of them
        // destroys its object.
        neighbour->InvokeRepeatedly(Text("Ping"), 0.0f, 0.02f);
        Take();
        // Destroy acts at a later delayed-call pass than the one running the callback; the
        // behaviour is disabled at once either way, so nothing of it runs again.
        Calls calls = Frame();
        // Two frames are joined because a deferred Destroy may finish in the later one; the counts
        // below hold for either timing.
        for (const std::string& call : Frame())
            calls.push_back(call);
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "OnDestroy Doomed")) << row.what;
        // The destroying call itself, and nothing after it.
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), row.byCoroutine ? "Tick:1" : "Ping Doomed")) << row.what;
        // "Tick:0" would be the step after the destroying one.
        EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "Tick:0")) << row.what;
        // The wrapper pointer itself is not null; op_Equality answers true because the native
        // object is gone.
        EXPECT_TRUE(TE::Object::op_Equality(prober, nullptr)) << row.what;
        EXPECT_TRUE(TE::Object::op_Equality(owner, nullptr)) << row.what;
        const Calls after = Frame();
        EXPECT_NE(0, std::count(after.begin(), after.end(), "Ping Neighbour")) << row.what;
        EXPECT_EQ(0, std::count_if(after.begin(), after.end(), [](const std::string& call) { return call.find("Doomed") != std::string::npos; }))
            << row.what;
        EXPECT_EQ("System.NullReferenceException: ", Raised([&] { prober->IsInvoking(); })) << row.what;
        // Ends the repeats so that this row's neighbour doesn't ping during the next row's frames.
        neighbour->CancelInvoke();
    }
}

TEST_F(MonoBehaviourTests, NoAllocHelpersCountElementsAndHandOverAListsOwnStorage)
{
    EXPECT_EQ(0, TE::NoAllocHelpers::ArrayLengthOrZero(nullptr));
    EXPECT_EQ(3, TE::NoAllocHelpers::ArrayLengthOrZero(Tarnix::ArrayOf<int32_t>::New(3)));
    EXPECT_EQ(nullptr, TE::NoAllocHelpers::ExtractArrayFromList(nullptr));
    // A capacity of 8 with one element added keeps capacity and count apart, so the length of 8
    // below can only be the capacity.
    Tarnix::List<int32_t>* list = Tarnix::List<int32_t>::New(8);
    list->Add(4);
    Tarnix::Array* storage = TE::NoAllocHelpers::ExtractArrayFromList(list);
    ASSERT_NE(nullptr, storage);
    EXPECT_EQ(8, storage->GetLength());
    // Reading back the 4 through the raw element address shows that the array holds what Add
    // wrote.
    EXPECT_EQ(4, *static_cast<int32_t*>(storage->GetElementAddress(0, sizeof(int32_t))));
}
