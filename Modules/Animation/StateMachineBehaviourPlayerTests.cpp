// The behaviour player over a test controller playable: which handler signatures the cache
// keeps, the arguments each receives, the behaviours skipped, unknown message IDs, range lookup,
// script exceptions, and handlers that destroy the controller, the playable, the animator or
// the next behaviour.

#include "Modules/Animation/StateMachineBehaviourPlayer.h"

#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/StateMachineBehaviourTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace BehaviourPlayerTest;
// One entry for each handler call, in call order, written as the behaviour's tag and then the text
// its handler logged. The tests compare whole lists, so an extra, missing or reordered call fails
// them.
typedef std::vector<std::string> Calls;

namespace
{
// The sender as the real controller playable is: a playable that owns the player, valid while
// its controller object lives.
class TestControllerPlayable : public Playable, public IStateMachineBehaviourSender
{
public:
    explicit TestControllerPlayable(int32_t kind) : Playable(kind) {}

    // Resolved anew at each call: destroying the controller object turns the answer to false
    // without anyone touching this playable's field.
    bool IsValid() const override { return controller.Get() != nullptr; }
    bool HasBehaviours() const override { return !behaviours.empty(); }
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override { return behaviours; }
    // Null follows from the controller alone; the ranges stay stored in the description even then.
    const StateMachineBehaviourDescription* GetBehaviourRanges() const override { return IsValid() ? &description : nullptr; }

    PPtr<Object> controller;
    // The values in description.indices are positions in this list. A destroyed behaviour keeps
    // its entry, so the positions after it don't shift.
    dynamic_array<PPtr<MonoBehaviour>> behaviours;
    StateMachineBehaviourDescription description;
    // Held by value, so it dies with the playable. A reference to it must not be used after the
    // playable is destroyed.
    StateMachineBehaviourPlayer player;
};

// One range as a test writes it. SetRanges works out the first position and the count, so a test
// can't give a range that disagrees with its indices.
struct RangeSpec
{
    uint32_t id;
    int32_t layer;
    std::vector<uint32_t> indices;
};

// Gives each test a graph with one controller playable, an animator and a controller object. Tests
// fill the playable through AddBehaviour and SetRanges, send through Player(), and read what the
// handlers reported with Take().
class StateMachineBehaviourPlayerTests : public MonoTest::Fixture
{
protected:
    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        // The record is static and outlives the fixture: calls or a hook left from an earlier test
        // would show up in this one.
        Record::s_Calls.clear();
        Record::s_OnCall = nullptr;
        GetDirectorManager().FlushPendingChanges();
        m_Graph = GetDirectorManager().CreateGraph("behaviours");
        m_Playable = m_Graph->CreatePlayable<TestControllerPlayable>(0);
        m_Animator = MakeObject();
        m_Controller = MakeObject();
        m_Playable->controller = m_Controller;
        // The same playable is passed twice but converts to two different bases: first to
        // Playable, for the handle argument, then to the sender interface, for the questions about
        // behaviours.
        m_Playable->player = StateMachineBehaviourPlayer{ m_Animator, m_Playable, m_Playable };
        // Kept as a value, so that a test can name the playable in a hook without reading the
        // playable itself.
        m_Handle = m_Playable->GetHandle();
        // The stand-in animator's wrapper is of the script Animator class, as a real one's is.
        Record::s_Animator = reinterpret_cast<Tarnix::Object*>(Scripting::InstantiateAndBindObject(AnimatorScript::StaticClass(), m_Animator));
        Record::s_Playable = PlayableHandleValue{ m_Handle.node, m_Handle.version };
    }
    // Nothing here goes through m_Playable, which a test may already have destroyed. The hook is
    // dropped first, because it can hold the fixture or locals of a finished test.
    void TearDown() override
    {
        Record::s_OnCall = nullptr;
        // Goes by instance ID and not by pointer: an object that a test destroyed itself no longer
        // resolves and is skipped, where its pointer would dangle.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        {
            // The graph has no output: its destruction warns so.
            TestLogCapture log;
            GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
            GetDirectorManager().FlushPendingChanges();
        }
        Record::s_Animator = nullptr;
        MonoTest::Fixture::TearDown();
    }

    // The ID is noted at once, so TearDown cleans the object up even when the test stops early at
    // a failed ASSERT.
    GameObject* MakeObject()
    {
        GameObject* object = CreateObjectFromCode<GameObject>();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    // A detached behaviour of the class, appended to the playable's list.
    MonoBehaviour& AddBehaviour(ScriptingClassPtr klass, int32_t tag)
    {
        MonoBehaviour* behaviour = CreateObjectFromCode<MonoBehaviour>();
        m_Made.push_back(behaviour->GetInstanceID());
        // Setting the class is also what builds the script cache, so errors about refused handlers
        // are logged during this call. A test that expects them has to open its log capture before
        // AddBehaviour.
        behaviour->m_Ref.SetScriptClass(*behaviour, klass, nullptr);
        // The cast is unchecked: klass must derive from StateMachineBehaviourScript, or the tag is
        // written into an unrelated object.
        static_cast<StateMachineBehaviourScript*>(behaviour->GetLiveInstance())->m_Tag = tag;
        m_Playable->behaviours.push_back(PPtr<MonoBehaviour>(behaviour));
        return *behaviour;
    }

    // Ranges in the order given (the tests give them sorted), their indices appended in turn.
    void SetRanges(std::initializer_list<RangeSpec> ranges)
    {
        StateMachineBehaviourDescription& description = m_Playable->description;
        description.ranges.clear();
        description.indices.clear();
        for (const RangeSpec& spec : ranges)
        {
            // The size before the append is the range's first position. With { 100, 0, { 0, 1, 2 }
            // } and { 200, 1, { 0, 1 } } the ranges get first 0, count 3 and first 3, count 2,
            // over the indices 0 1 2 0 1.
            description.ranges.push_back(StateMachineBehaviourRange{ spec.id, spec.layer, uint32_t(description.indices.size()), uint32_t(spec.indices.size()) });
            for (uint32_t index : spec.indices)
                description.indices.push_back(index);
        }
    }

    // The path is signed here, while a range's id is unsigned. The fields not set stay zero.
    static AnimatorStateInfo State(int32_t fullPath, float normalizedTime = 0.5f)
    {
        AnimatorStateInfo info{};
        info.fullPath = fullPath;
        info.normalizedTime = normalizedTime;
        return info;
    }

    const StateMachineBehaviourPlayer& Player() const { return m_Playable->player; }

    // The swap empties the record, so each expectation sees only the calls made since the previous
    // Take().
    static Calls Take()
    {
        Calls calls;
        calls.swap(Record::s_Calls);
        return calls;
    }

    PlayableGraph* m_Graph = nullptr;
    TestControllerPlayable* m_Playable = nullptr;
    PlayableHandle m_Handle;
    // Set to null by the test that destroys the animator midway, so that its hook doesn't destroy
    // it twice.
    GameObject* m_Animator = nullptr;
    GameObject* m_Controller = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(StateMachineBehaviourPlayerTests, EachSignatureReceivesItsArgumentsAndTheLongOnesThePlayable)
{
    AddBehaviour(LongHandlers::StaticClass(), 1);
    AddBehaviour(ShortHandlers::StaticClass(), 2);
    // DerivedHandlers registers no method of its own, yet answers with the long form's text:
    // handlers are found through a base class too.
    AddBehaviour(DerivedHandlers::StaticClass(), 3);
    // Behaviours 0 and 1 stand in both ranges: a behaviour may be attached to more than one state
    // or state machine.
    SetRanges({ { 100, 0, { 0, 1, 2 } }, { 200, 1, { 0, 1 } } });

    EXPECT_TRUE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateEnter));
    EXPECT_EQ((Calls{ "1 OnStateEnter animator 100 0.5 layer 0 playable", "2 OnStateEnter animator 100 layer 0",
                      "3 OnStateEnter animator 100 0.5 layer 0 playable" }),
              Take());
    // No parameters: called without arguments.
    EXPECT_TRUE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateUpdate));
    // Behaviour 2 has no update handler. It is passed over without a log, and the result is still
    // true because the others ran.
    EXPECT_EQ((Calls{ "1 OnStateUpdate", "3 OnStateUpdate" }), Take());

    EXPECT_TRUE(Player().SendStateMachineMessage(200, 1, kStateMachineBehaviourMachineEnter));
    EXPECT_EQ((Calls{ "1 OnStateMachineEnter animator 200 playable", "2 OnStateMachineEnter animator 200" }), Take());
    // The animator alone: the leading argument.
    EXPECT_TRUE(Player().SendStateMachineMessage(200, 1, kStateMachineBehaviourMachineExit));
    EXPECT_EQ((Calls{ "2 OnStateMachineExit animator" }), Take());
    // Nobody handles the exit.
    EXPECT_FALSE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateExit));
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(StateMachineBehaviourPlayerTests, TheCacheRefusesWrongSignaturesAndNeverReachesTheBaseHandlers)
{
    TestLogCapture log;
    AddBehaviour(WrongHandlers::StaticClass(), 1);
    AddBehaviour(NoHandlers::StaticClass(), 2);
    SetRanges({ { 100, 0, { 0, 1 } } });
    // One script error per refused handler.
    ASSERT_EQ(3u, log.Count());
    // The handler takes a single Int32 where the Animator has to come first.
    EXPECT_EQ("Script error(WrongHandlers): OnStateEnter.\nThe function parameters have to be of type: Animator.\nThe function will be ignored.",
              log.Messages()[0]);
    // Five parameters: one too many is refused by the count, even though the first four have the
    // right types.
    EXPECT_EQ("Script error (WrongHandlers): OnStateExit.\nThe function must have exactly 4 parameters.\nThe function will be ignored.", log.Messages()[1]);
    // The Animator is right but a float stands in place of the Int32 path hash.
    EXPECT_EQ("Script error(WrongHandlers): OnStateMachineEnter.\nThe function parameters have to be of type: Animator and Int32.\nThe function will be "
              "ignored.",
              log.Messages()[2]);

    // The script base class registers enter handlers that log "base". Neither a class without
    // handlers nor one whose own were refused may fall back to them, so the results are false and
    // the record stays empty.
    EXPECT_FALSE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateEnter));
    EXPECT_FALSE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateExit));
    EXPECT_FALSE(Player().SendStateMachineMessage(100, 0, kStateMachineBehaviourMachineEnter));
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(StateMachineBehaviourPlayerTests, BehaviourClassesAreMarkedWhenTheirCacheIsBuilt)
{
    struct Case
    {
        ScriptingClassPtr klass;
        bool stateMachineBehaviour;
        bool shared;
    } cases[] = {
        { LongHandlers::StaticClass(), true, false },
        { DerivedHandlers::StaticClass(), true, false },
        { SharedHandlers::StaticClass(), true, true },
        { AnimationEventTest::Receiver::StaticClass(), false, false },
    };
    for (const Case& c : cases)
    {
        // Made by hand and not through AddBehaviour, whose tag write assumes a
        // StateMachineBehaviourScript instance. These behaviours don't join the playable's list
        // either.
        MonoBehaviour* behaviour = CreateObjectFromCode<MonoBehaviour>();
        m_Made.push_back(behaviour->GetInstanceID());
        {
            // Swallows whatever the class logs while its cache is built; this test looks at the
            // flags alone.
            TestLogCapture log;
            behaviour->m_Ref.SetScriptClass(*behaviour, c.klass, nullptr);
        }
        const MonoScriptCache* cache = behaviour->m_Ref.GetScriptCache();
        ASSERT_NE(nullptr, cache) << Scripting::GetClassName(c.klass);
        EXPECT_EQ(c.stateMachineBehaviour, cache->isStateMachineBehaviour) << Scripting::GetClassName(c.klass);
        EXPECT_EQ(c.shared, cache->isSharedBetweenAnimators) << Scripting::GetClassName(c.klass);
    }
}

TEST_F(StateMachineBehaviourPlayerTests, SkipsWhatCannotReceiveAndGoesOnWithTheNext)
{
    MonoBehaviour& disabled = AddBehaviour(ShortHandlers::StaticClass(), 1);
    disabled.SetEnabled(false);
    AddBehaviour(ShortHandlers::StaticClass(), 2);
    MonoBehaviour& gone = AddBehaviour(ShortHandlers::StaticClass(), 3);
    // The entry stays in the list at position 2 and no longer resolves to an object.
    GameObjectUtility::DestroyObjectFully(&gone);
    // Attached to a game object that is not active.
    GameObject* inactive = MakeObject();
    auto& attached = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*inactive, MonoBehaviour::GetTypeStatic()));
    attached.m_Ref.SetScriptClass(attached, ShortHandlers::StaticClass(), nullptr);
    static_cast<StateMachineBehaviourScript*>(attached.GetLiveInstance())->m_Tag = 4;
    // Position 3; the one added next takes position 4. AddBehaviour can't be used here, as it
    // makes behaviours without a game object.
    m_Playable->behaviours.push_back(PPtr<MonoBehaviour>(&attached));
    AddBehaviour(ShortHandlers::StaticClass(), 5);
    // Index 9 lies beyond the list.
    SetRanges({ { 100, 0, { 0, 9, 1, 2, 3, 4 } } });

    // Of the six indices, 0 is disabled, 9 out of range, 2 destroyed and 3 inactive. Only 1 and 4
    // receive, with the tags 2 and 5. Both are detached, so lacking a game object is no reason to
    // be skipped.
    EXPECT_TRUE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateEnter));
    EXPECT_EQ((Calls{ "2 OnStateEnter animator 100 layer 0", "5 OnStateEnter animator 100 layer 0" }), Take());
}

TEST_F(StateMachineBehaviourPlayerTests, AnUnknownMessageIDWarnsOncePerBehaviourThatCouldReceiveIt)
{
    AddBehaviour(LongHandlers::StaticClass(), 1);
    AddBehaviour(ShortHandlers::StaticClass(), 2).SetEnabled(false);
    AddBehaviour(ShortHandlers::StaticClass(), 3);
    SetRanges({ { 100, 0, { 0, 1, 2 } } });

    // 3 combines state enter and exit, 0 has no bit, 128 is the first bit above the last message,
    // and 0x60 combines the two state machine messages.
    for (uint32_t id : { 3u, 0u, 128u, 0x60u })
    {
        TestLogCapture log;
        EXPECT_FALSE(Player().SendStateMessage(State(100), 0, id));
        char expected[32];
        // Hexadecimal without a prefix, so 128 appears as 80. The text takes 19 characters and at
        // most 8 digits, which fits with the terminator.
        snprintf(expected, sizeof(expected), "Unknow Message ID: %x", id);
        // Three behaviours are in the range, but the disabled one is passed over before the ID is
        // looked at, which leaves two warnings. The check is an ASSERT because the loop below
        // indexes the messages.
        ASSERT_EQ(2u, log.Count()) << id;
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(expected, log.Messages()[i]);
            EXPECT_EQ(LogMode::kWarning, log.Modes()[i]);
            // The warning's context is the animator, unlike a script exception, which is logged
            // against the behaviour.
            EXPECT_EQ(m_Animator->GetInstanceID(), log.InstanceIDs()[i]);
            EXPECT_EQ("Modules/Animation/StateMachineBehaviourPlayer", log.Files()[i]);
        }
    }
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(StateMachineBehaviourPlayerTests, FindsExactlyTheRangeOfIdAndLayer)
{
    for (int32_t tag = 0; tag < 5; ++tag)
        AddBehaviour(ShortHandlers::StaticClass(), tag);
    // Sorted by unsigned id, then signed layer.
    SetRanges({ { 7, -1, { 0 } }, { 7, 0, { 1 } }, { 7, 2, { 2 } }, { 0x80000000u, 0, { 3 } }, { 0xFFFFFFFFu, -5, { 4 } } });
    struct Case
    {
        uint32_t id;
        int32_t layer;
        const char* expected; // null: no range
    };
    // The handler takes the hash as a signed integer, so 0x80000000 reads as -2147483648. The
    // misses fall before the first range, between two ids, between layers 0 and 2 of id 7, and
    // after the last range.
    const Case cases[] = {
        { 7, -1, "0 OnStateMachineEnter animator 7" },
        { 7, 0, "1 OnStateMachineEnter animator 7" },
        { 7, 2, "2 OnStateMachineEnter animator 7" },
        { 0x80000000u, 0, "3 OnStateMachineEnter animator -2147483648" },
        { 0xFFFFFFFFu, -5, "4 OnStateMachineEnter animator -1" },
        { 7, 1, nullptr },
        { 6, 0, nullptr },
        { 8, -1, nullptr },
        { 0xFFFFFFFFu, 0, nullptr },
        { 0, 0, nullptr },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected != nullptr, Player().SendStateMachineMessage(c.id, c.layer, kStateMachineBehaviourMachineEnter)) << c.id << " " << c.layer;
        EXPECT_EQ(c.expected != nullptr ? Calls{ c.expected } : Calls{}, Take()) << c.id << " " << c.layer;
    }

    // No description at all (no controller).
    m_Playable->controller = PPtr<Object>();
    EXPECT_FALSE(Player().SendStateMachineMessage(7, 0, kStateMachineBehaviourMachineEnter));
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(StateMachineBehaviourPlayerTests, AScriptExceptionIsLoggedAndOnlyCleanCallsCount)
{
    const int32_t throwerID = AddBehaviour(ShortHandlers::StaticClass(), 1).GetInstanceID();
    AddBehaviour(LongHandlers::StaticClass(), 2);
    // Layer 0 reaches the thrower alone, layer 1 the thrower and then a handler that succeeds.
    SetRanges({ { 100, 0, { 0 } }, { 100, 1, { 0, 1 } } });
    {
        TestLogCapture log;
        EXPECT_FALSE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateIK));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failure: behaviour failed", log.Messages()[0]);
        EXPECT_EQ(throwerID, log.InstanceIDs()[0]);
    }
    // The handler logs before it raises, so the failed call is still on record.
    EXPECT_EQ((Calls{ "1 OnStateIK throws" }), Take());
    {
        TestLogCapture log;
        // The exception ends only its own handler: the next behaviour is called, and its one
        // successful call makes the result true.
        EXPECT_TRUE(Player().SendStateMessage(State(100), 1, kStateMachineBehaviourStateIK));
        EXPECT_EQ(1u, log.Count());
    }
    EXPECT_EQ((Calls{ "1 OnStateIK throws", "2 OnStateIK animator 100 layer 1" }), Take());
}

TEST_F(StateMachineBehaviourPlayerTests, HandlersThatDestroyStopOrThinTheDelivery)
{
    AddBehaviour(ShortHandlers::StaticClass(), 1);
    MonoBehaviour& second = AddBehaviour(ShortHandlers::StaticClass(), 2);
    AddBehaviour(ShortHandlers::StaticClass(), 3);
    SetRanges({ { 100, 0, { 0, 1, 2 } } });
    // The hook below looks the behaviour up by ID, since the reference dangles once the object is
    // destroyed.
    const int32_t secondID = second.GetInstanceID();

    // The animator goes: the others still receive its wrapper, made before the first call.
    Record::s_OnCall = [this](int32_t tag) {
        if (tag == 1 && m_Animator != nullptr)
        {
            GameObjectUtility::DestroyObjectFully(m_Animator);
            m_Animator = nullptr;
        }
    };
    m_Playable->player.animator = m_Animator;
    EXPECT_TRUE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateEnter));
    EXPECT_EQ((Calls{ "1 OnStateEnter animator 100 layer 0", "2 OnStateEnter animator 100 layer 0", "3 OnStateEnter animator 100 layer 0" }), Take());
    // The player holds a plain pointer to the animator just destroyed. It has to be cleared before
    // the next send, and from here on the handlers receive a null animator.
    m_Playable->player.animator = nullptr;
    Record::s_Animator = nullptr;

    // The next behaviour goes: skipped, the third still receives.
    Record::s_OnCall = [secondID](int32_t tag) {
        if (tag == 1)
            if (Object* object = Object::IDToPointer(secondID))
                GameObjectUtility::DestroyObjectFully(object);
    };
    EXPECT_TRUE(Player().SendStateMachineMessage(100, 0, kStateMachineBehaviourMachineEnter));
    EXPECT_EQ((Calls{ "1 OnStateMachineEnter null 100", "3 OnStateMachineEnter null 100" }), Take());

    // The controller goes: the sender is no longer valid, the delivery stops.
    Record::s_OnCall = [this](int32_t tag) {
        if (tag == 1)
            GameObjectUtility::DestroyObjectFully(m_Controller);
    };
    // True although the delivery stops: the first handler had finished without an exception.
    // Behaviour 3 is still alive, so its missing call comes from the sender's answer.
    EXPECT_TRUE(Player().SendStateMachineMessage(100, 0, kStateMachineBehaviourMachineEnter));
    EXPECT_EQ((Calls{ "1 OnStateMachineEnter null 100" }), Take());
}

TEST_F(StateMachineBehaviourPlayerTests, AHandlerThatDestroysTheControllerPlayableStopsTheDelivery)
{
    AddBehaviour(ShortHandlers::StaticClass(), 1);
    AddBehaviour(ShortHandlers::StaticClass(), 2);
    SetRanges({ { 100, 0, { 0, 1 } } });
    const PlayableHandle handle = m_Handle;
    PlayableGraph* graph = m_Graph;
    // Captures copies of the graph pointer and the handle, so the hook itself doesn't need the
    // playable it destroys.
    Record::s_OnCall = [graph, handle](int32_t tag) {
        if (tag != 1)
            return;
        // Freed at once, so any read of the player inside it shows.
        graph->DestroyPlayable(handle);
        graph->DestroyPendingPlayables();
    };
    // The playable's own player: nothing of it is read once the playable is gone.
    EXPECT_TRUE(Player().SendStateMessage(State(100), 0, kStateMachineBehaviourStateEnter));
    // Behaviour 2 is still alive but isn't called. From here on m_Playable and Player() must not
    // be used.
    EXPECT_EQ((Calls{ "1 OnStateEnter animator 100 layer 0" }), Take());
}
} // namespace
