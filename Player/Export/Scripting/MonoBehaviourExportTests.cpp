// The behaviour-script, coroutine and script-data calls, resolved by signature as script code
// resolves them, on behaviours of a script class of these tests.
#include "Player/Export/Scripting/MonoBehaviourExport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/Coroutine.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Coroutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
typedef Tarnix::Object* Ref;
typedef Tarnix::String* StringRef;
typedef std::vector<std::string> Calls;
typedef Ref StartByNameCall(Ref, StringRef, Ref);
typedef Ref StartEnumeratorCall(Ref, Ref);
typedef void StopByNameCall(Ref, StringRef);
typedef void StopHandleCall(Ref, Ref);
typedef void StopEnumeratorCall(Ref, Ref);
typedef void StopAllCall(Ref);
typedef void InvokeCall(Ref, StringRef, float, float);
typedef void CancelCall(Ref, StringRef);
typedef void CancelAllCall(Ref);
typedef unsigned char IsInvokingCall(Ref, StringRef);
typedef unsigned char IsInvokingAnyCall(Ref);

Calls& Recorded()
{
    return ExportTest::Countdown::Recorded();
}

using ExportTest::Countdown;

// Game.Runner: Tick is a coroutine of three steps, Ping records itself.
class Runner : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Runner, TrelmEngine::MonoBehaviour)
public:
    Tarnix::IEnumerator* Tick() { return reinterpret_cast<Tarnix::IEnumerator*>(Countdown::New("Tick", 3)); }
    void Ping() { Recorded().push_back("Ping"); }
};

// Game.Notes: a script-data class; its Awake runs the hook once.
class Notes : public TrelmEngine::ScriptableObject
{
    TARNIX_CLASS(Notes, TrelmEngine::ScriptableObject)
public:
    void Awake()
    {
        std::function<void(Notes&)> hook = std::move(s_OnAwake);
        s_OnAwake = nullptr;
        if (hook)
            hook(*this);
    }
    static inline std::function<void(Notes&)> s_OnAwake;
};

void RegisterOnce()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(Tarnix::kGameImageFileName);
        ClassBuilder<Runner>(game, "Game", "Runner").Method("Tick", &Runner::Tick).Method("Ping", &Runner::Ping);
        ClassBuilder<Notes>(game, "Game", "Notes").Method("Awake", &Notes::Awake);
        return true;
    }();
    (void)s_Registered;
}

struct MonoBehaviourExportTests : ExportTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterOnce();
        Countdown::s_OnStep = nullptr;
        Notes::s_OnAwake = nullptr;
        SetTimeSource(&clock);
        Recorded().clear();
    }
    void TearDown() override
    {
        Fixture::TearDown();
        SetTimeSource(nullptr);
    }

    MonoBehaviour& NewRunner(const char* name = "Runner")
    {
        GameObject& gameObject = NewGameObject(name);
        core::string error(kMemString);
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic(), Runner::StaticClass(), &error));
        EXPECT_NE(nullptr, behaviour) << error.c_str();
        return *behaviour;
    }
    Ref Self(MonoBehaviour& behaviour) { return behaviour.GetLiveInstance(); }
    StringRef Managed(const char* utf8) { return utf8 != nullptr ? Tarnix::String::New(utf8) : nullptr; }
    // One frame of 0.02 s on both clocks; what was recorded in it.
    Calls Frame()
    {
        Recorded().clear();
        clock.BeginFixedStep(0.02);
        clock.EndFixedStep();
        clock.BeginFrame(0.02);
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        Calls calls = Recorded();
        Recorded().clear();
        return calls;
    }
    Calls Take()
    {
        Calls calls = Recorded();
        Recorded().clear();
        return calls;
    }

    ManualClock clock;
    StartByNameCall* startByName = Resolve<StartByNameCall>("TrelmEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)");
    StartEnumeratorCall* startEnumerator = Resolve<StartEnumeratorCall>("TrelmEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)");
    StopByNameCall* stopByName = Resolve<StopByNameCall>("TrelmEngine.MonoBehaviour::StopCoroutine(System.String)");
    StopHandleCall* stopHandle = Resolve<StopHandleCall>("TrelmEngine.MonoBehaviour::StopCoroutineManaged(TrelmEngine.Coroutine)");
    StopEnumeratorCall* stopEnumerator = Resolve<StopEnumeratorCall>("TrelmEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)");
    StopAllCall* stopAll = Resolve<StopAllCall>("TrelmEngine.MonoBehaviour::StopAllCoroutines()");
    InvokeCall* invoke = Resolve<InvokeCall>("TrelmEngine.MonoBehaviour::InvokeDelayed(TrelmEngine.MonoBehaviour,System.String,System.Single,System.Single)");
    CancelCall* cancel = Resolve<CancelCall>("TrelmEngine.MonoBehaviour::CancelInvoke(TrelmEngine.MonoBehaviour,System.String)");
    CancelAllCall* cancelAll = Resolve<CancelAllCall>("TrelmEngine.MonoBehaviour::Internal_CancelInvokeAll(TrelmEngine.MonoBehaviour)");
    IsInvokingCall* isInvoking = Resolve<IsInvokingCall>("TrelmEngine.MonoBehaviour::IsInvoking(TrelmEngine.MonoBehaviour,System.String)");
    IsInvokingAnyCall* isInvokingAny = Resolve<IsInvokingAnyCall>("TrelmEngine.MonoBehaviour::Internal_IsInvokingAll(TrelmEngine.MonoBehaviour)");
};
} // namespace

TEST_F(MonoBehaviourExportTests, ACoroutineStartedByNameOrEnumeratorGivesAHandleOnItsRecord)
{
    MonoBehaviour& behaviour = NewRunner();
    Ref handle = startByName(Self(behaviour), Managed("Tick"), nullptr);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(TrelmEngine::Coroutine::StaticClass(), handle->GetClass());
    Coroutine* record = GetCoroutineFromHandle(handle);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(&behaviour, record->behaviour);
    EXPECT_TRUE(record->isReferencedByScript);
    EXPECT_EQ((Calls{"Tick:2"}), Take());
    EXPECT_EQ((Calls{"Tick:1"}), Frame());

    Ref enumerator = Countdown::New("Counted", 2);
    EXPECT_NE(nullptr, startEnumerator(Self(behaviour), enumerator));
    EXPECT_EQ((Calls{"Counted:1"}), Take());
    EXPECT_EQ((Calls{"Tick:0", "Counted:0"}), Frame());
}

// By name the oldest is stopped and every coroutine of that name loses its wait (so none goes on);
// by handle or enumerator only that one.
TEST_F(MonoBehaviourExportTests, StoppingByNameHandleOrEnumeratorAndNullStopsNothing)
{
    MonoBehaviour& behaviour = NewRunner();
    startByName(Self(behaviour), Managed("Tick"), nullptr);
    Ref second = startByName(Self(behaviour), Managed("Tick"), nullptr);
    Ref enumerator = Countdown::New("Counted", 5);
    startEnumerator(Self(behaviour), enumerator);
    Take();
    stopByName(Self(behaviour), Managed("Tick"));
    EXPECT_EQ((Calls{"Counted:3"}), Frame());
    EXPECT_TRUE(GetCoroutineFromHandle(second)->isDone);

    stopHandle(Self(behaviour), nullptr);
    stopEnumerator(Self(behaviour), nullptr);
    stopByName(Self(behaviour), nullptr);
    stopByName(Self(behaviour), Managed("Nothing"));
    EXPECT_EQ((Calls{"Counted:2"}), Frame());

    stopEnumerator(Self(behaviour), enumerator);
    EXPECT_EQ(Calls{}, Frame());

    Ref third = startByName(Self(behaviour), Managed("Tick"), nullptr);
    startByName(Self(behaviour), Managed("Tick"), nullptr);
    Take();
    stopHandle(Self(behaviour), third);
    EXPECT_EQ((Calls{"Tick:1"}), Frame());
    stopAll(Self(behaviour));
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(MonoBehaviourExportTests, ACoroutineThatCannotStartIsNullWithItsErrorAndNoException)
{
    MonoBehaviour& active = NewRunner("Active");
    MonoBehaviour& inactive = NewRunner("Sleeper");
    inactive.GetGameObjectPtr()->SetActive(false);
    const struct
    {
        MonoBehaviour* behaviour;
        const char* name; // null: from an enumerator
        bool byName;
        const char* error;
    } rows[] = {
        {&inactive, "Tick", true, "Coroutine 'Tick' couldn't be started because the the game object 'Sleeper' is inactive!"},
        {&inactive, nullptr, false, "Coroutine couldn't be started because the the game object 'Sleeper' is inactive!"},
        {&active, "Nope", true, "Coroutine 'Nope' couldn't be started!"},
        {&active, nullptr, true, "Coroutine '' couldn't be started!"},
    };
    for (const auto& row : rows)
    {
        TestLogCapture log;
        Ref started = nullptr;
        EXPECT_EQ("", RaisedBy([&] {
            started = row.byName ? startByName(Self(*row.behaviour), Managed(row.name), nullptr)
                                 : startEnumerator(Self(*row.behaviour), Countdown::New("Counted", 1));
        }));
        EXPECT_EQ(nullptr, started) << row.error;
        ASSERT_EQ(1u, log.Count()) << row.error;
        EXPECT_EQ(row.error, log.Messages()[0]);
        EXPECT_EQ(row.behaviour->GetInstanceID(), log.InstanceIDs()[0]);
    }
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(MonoBehaviourExportTests, InvokesRunByNameAndAreCancelledAndAskedForByName)
{
    MonoBehaviour& behaviour = NewRunner();
    invoke(Self(behaviour), Managed("Ping"), 0.01f, 0.0f);
    invoke(Self(behaviour), Managed("Ping"), 0.01f, 0.04f);
    EXPECT_EQ(1, isInvoking(Self(behaviour), Managed("Ping")));
    EXPECT_EQ(0, isInvoking(Self(behaviour), Managed("Pong")));
    EXPECT_EQ(1, isInvokingAny(Self(behaviour)));
    EXPECT_EQ((Calls{"Ping", "Ping"}), Frame());
    EXPECT_EQ(Calls{}, Frame());
    EXPECT_EQ((Calls{"Ping"}), Frame());
    cancel(Self(behaviour), Managed("Pong"));
    EXPECT_EQ(1, isInvokingAny(Self(behaviour)));
    cancel(Self(behaviour), Managed("Ping"));
    EXPECT_EQ(0, isInvokingAny(Self(behaviour)));

    invoke(Self(behaviour), Managed("Ping"), 0.0f, 0.02f);
    cancelAll(Self(behaviour));
    EXPECT_EQ(0, isInvokingAny(Self(behaviour)));
    EXPECT_EQ(Calls{}, Frame());
}

// A null method name reaches no comparison.
TEST_F(MonoBehaviourExportTests, ANullMethodNameSchedulesCancelsAndMatchesNothing)
{
    MonoBehaviour& behaviour = NewRunner();
    invoke(Self(behaviour), Managed("Ping"), 1.0f, 0.0f);
    {
        TestLogCapture log;
        invoke(Self(behaviour), nullptr, 0.0f, 0.0f);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Invoke needs a method name; nothing was scheduled.", log.Messages()[0]);
        EXPECT_NE(0, log.Modes()[0] & LogMode::kError);
    }
    cancel(Self(behaviour), nullptr);
    EXPECT_EQ(0, isInvoking(Self(behaviour), nullptr));
    EXPECT_EQ(1, isInvoking(Self(behaviour), Managed("Ping")));
    EXPECT_EQ(1u, GetDelayedCallManager().GetCallCount());
}

TEST_F(MonoBehaviourExportTests, TheLayoutSwitchTheClassNameAndWhatIsABehaviourScript)
{
    MonoBehaviour& behaviour = NewRunner();
    auto getLayout = Resolve<unsigned char(Ref)>("TrelmEngine.MonoBehaviour::get_useGUILayout()");
    auto setLayout = Resolve<void(Ref, unsigned char)>("TrelmEngine.MonoBehaviour::set_useGUILayout(System.Boolean)");
    setLayout(Self(behaviour), 0);
    EXPECT_EQ(0, getLayout(Self(behaviour)));
    setLayout(Self(behaviour), 5);
    EXPECT_EQ(1, getLayout(Self(behaviour)));

    auto className = Resolve<StringRef(Ref)>("TrelmEngine.MonoBehaviour::GetScriptClassName()");
    EXPECT_EQ("Runner", std::string(Scripting::StringToCoreString(className(Self(behaviour))).c_str()));

    auto isBehaviour = Resolve<unsigned char(Ref)>("TrelmEngine.MonoBehaviour::IsObjectMonoBehaviour(TrelmEngine.Object)");
    EXPECT_EQ(1, isBehaviour(Self(behaviour)));
    EXPECT_EQ(0, isBehaviour(WrapperOf(behaviour.GetGameObjectPtr()->GetTransformPtr())));
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { isBehaviour(nullptr); }));
}

// The handle's finaliser releases through the internal call: a running coroutine only loses its
// handle's claim and is freed when it ends (ASan sees a double free or a leak otherwise).
TEST_F(MonoBehaviourExportTests, ReleasingTheHandleOfARunningCoroutineLeavesItRunning)
{
    MonoBehaviour& behaviour = NewRunner();
    auto* handle = static_cast<TrelmEngine::Coroutine*>(startByName(Self(behaviour), Managed("Tick"), nullptr));
    ASSERT_NE(nullptr, handle);
    Coroutine* record = static_cast<Coroutine*>(handle->m_Ptr);
    handle->Finalize();
    handle->m_Ptr = nullptr; // finalised: the collector's own run finds nothing left to release
    EXPECT_FALSE(record->isReferencedByScript);
    EXPECT_EQ((Calls{"Tick:2"}), Take());
    EXPECT_EQ((Calls{"Tick:1"}), Frame());
    EXPECT_EQ((Calls{"Tick:0"}), Frame());
    EXPECT_EQ(Calls{}, Frame());
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());

    // A finished coroutine is freed by its handle's release.
    auto* done = static_cast<TrelmEngine::Coroutine*>(startByName(Self(behaviour), Managed("Tick"), nullptr));
    Frame();
    Frame();
    Frame();
    Resolve<void(void*)>("TrelmEngine.Coroutine::ReleaseCoroutine(System.IntPtr)")(done->m_Ptr);
    done->m_Ptr = nullptr;
}

// A manager keeps the handle of another object's coroutine and stops it after that object was
// destroyed: the record kept for the handle no longer knows its behaviour, and stopping it does
// nothing (ASan saw the freed behaviour read). Rows: the coroutine ended, was stopped, or was
// still waiting when its object went.
TEST_F(MonoBehaviourExportTests, StoppingAKeptHandleOfADestroyedObjectDoesNothing)
{
    const struct
    {
        const char* name;
        int framesBefore;
        bool stopFirst;
    } rows[] = {
        {"ended", 3, false},
        {"stopped", 0, true},
        {"waiting", 1, false},
    };
    MonoBehaviour& manager = NewRunner("Manager");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MonoBehaviour& owner = NewRunner("Owner");
        ScriptingGCHandle kept;
        kept.AcquireStrong(startByName(Self(owner), Managed("Tick"), nullptr));
        ASSERT_NE(nullptr, kept.GetTarget());
        for (int i = 0; i < row.framesBefore; ++i)
            Frame();
        if (row.stopFirst)
            stopHandle(Self(owner), kept.GetTarget());
        GameObjectUtility::DestroyObjectFully(owner.GetGameObjectPtr());
        Take();
        TestLogCapture log;
        EXPECT_EQ("", RaisedBy([&] { stopHandle(Self(manager), kept.GetTarget()); }));
        Coroutine* record = GetCoroutineFromHandle(kept.GetTarget());
        EXPECT_EQ(nullptr, record->behaviour);
        EXPECT_FALSE(record->IsInList());
        EXPECT_EQ(Calls{}, Frame());
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
        kept.ReleaseAndClear();
    }
}

TEST_F(MonoBehaviourExportTests, ScriptDataObjectsFromATypeOrFromNew)
{
    auto fromType = Resolve<Ref(Ref, unsigned char)>("TrelmEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");
    auto fromNew = Resolve<void(Ref)>("TrelmEngine.ScriptableObject::CreateScriptableObject(TrelmEngine.ScriptableObject)");
    EXPECT_EQ(nullptr, fromType(nullptr, 1));

    Ref created = fromType(Scripting::GetClassTypeObject(Notes::StaticClass()), 1);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(Notes::StaticClass(), created->GetClass());
    MonoBehaviour* native = dynamic_cast<MonoBehaviour*>(Scripting::GetNativePtrFromScriptWrapper(created));
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(nullptr, native->GetGameObjectPtr());
    EXPECT_TRUE(native->IsAwakeCalled());
    Object::DestroyObject(native);

    Ref made = Scripting::InstantiateObject(Notes::StaticClass());
    {
        TestLogCapture log;
        fromNew(made);
        fromNew(made);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Game.Notes must be instantiated using the ScriptableObject.CreateInstance method instead of new Notes.", log.Messages()[0]);
    }
    Object* bound = Scripting::GetNativePtrFromScriptWrapper(made);
    ASSERT_NE(nullptr, bound);
    Object::DestroyObject(bound);
}

// What the calls run may destroy the behaviour or the new object; the calls touch neither
// afterwards (ASan).
TEST_F(MonoBehaviourExportTests, AFirstStepOrAnAwakeThatDestroysItsObjectEndsTheCallCleanly)
{
    MonoBehaviour& behaviour = NewRunner();
    const int32_t id = behaviour.GetInstanceID();
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    Countdown::s_OnStep = [gameObject] { GameObjectUtility::DestroyObjectFully(gameObject); };
    EXPECT_EQ("", RaisedBy([&] { startByName(Self(behaviour), Managed("Tick"), nullptr); }));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(Calls{}, Frame());

    auto fromType = Resolve<Ref(Ref, unsigned char)>("TrelmEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");
    Notes::s_OnAwake = [](Notes& notes) { Object::DestroyObject(Scripting::GetNativePtrFromScriptWrapper(&notes)); };
    EXPECT_EQ(nullptr, fromType(Scripting::GetClassTypeObject(Notes::StaticClass()), 1));
    Ref made = Scripting::InstantiateObject(Notes::StaticClass());
    Notes::s_OnAwake = [](Notes& notes) { Object::DestroyObject(Scripting::GetNativePtrFromScriptWrapper(&notes)); };
    TestLogCapture log;
    Resolve<void(Ref)>("TrelmEngine.ScriptableObject::CreateScriptableObject(TrelmEngine.ScriptableObject)")(made);
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(made));
}

// The behaviour argument of every call, instance or static, refuses a destroyed behaviour
// before anything else is looked at: each row is called through its own type with null texts
// and references and zero numbers.
TEST_F(MonoBehaviourExportTests, EveryBehaviourCallRaisesForADestroyedBehaviourFirst)
{
    using ExportTest::ZeroArguments;
    const std::vector<ExportTest::RowsOfType> types = {
        {&ZeroArguments<StartByNameCall>::Call, {"TrelmEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)"}},
        {&ZeroArguments<StartEnumeratorCall>::Call, {"TrelmEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)"}},
        {&ZeroArguments<StopByNameCall>::Call,
         {"TrelmEngine.MonoBehaviour::StopCoroutine(System.String)", "TrelmEngine.MonoBehaviour::CancelInvoke(TrelmEngine.MonoBehaviour,System.String)"}},
        {&ZeroArguments<StopHandleCall>::Call,
         {"TrelmEngine.MonoBehaviour::StopCoroutineManaged(TrelmEngine.Coroutine)",
          "TrelmEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)"}},
        {&ZeroArguments<StopAllCall>::Call,
         {"TrelmEngine.MonoBehaviour::StopAllCoroutines()", "TrelmEngine.MonoBehaviour::Internal_CancelInvokeAll(TrelmEngine.MonoBehaviour)"}},
        {&ZeroArguments<InvokeCall>::Call, {"TrelmEngine.MonoBehaviour::InvokeDelayed(TrelmEngine.MonoBehaviour,System.String,System.Single,System.Single)"}},
        {&ZeroArguments<IsInvokingCall>::Call, {"TrelmEngine.MonoBehaviour::IsInvoking(TrelmEngine.MonoBehaviour,System.String)"}},
        {&ZeroArguments<IsInvokingAnyCall>::Call,
         {"TrelmEngine.MonoBehaviour::Internal_IsInvokingAll(TrelmEngine.MonoBehaviour)", "TrelmEngine.MonoBehaviour::get_useGUILayout()",
          "TrelmEngine.MonoBehaviour::IsObjectMonoBehaviour(TrelmEngine.Object)"}},
        {&ZeroArguments<void(Ref, unsigned char)>::Call, {"TrelmEngine.MonoBehaviour::set_useGUILayout(System.Boolean)"}},
        {&ZeroArguments<StringRef(Ref)>::Call, {"TrelmEngine.MonoBehaviour::GetScriptClassName()"}},
    };
    MonoBehaviour& behaviour = NewRunner();
    Ref destroyed = Self(behaviour);
    GameObjectUtility::DestroyObjectFully(behaviour.GetGameObjectPtr());
    ASSERT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(destroyed));
    const InternalCallBindingTable& table = GetMonoBehaviourBindings();
    ASSERT_EQ(19u, table.count);
    size_t checked = 0;
    for (size_t i = 0; i < table.count; ++i)
    {
        if (std::string(table.bindings[i].signature).rfind("TrelmEngine.MonoBehaviour::", 0) != 0)
            continue;
        ++checked;
        const InternalCallBinding& row = table.bindings[i];
        ExportTest::ZeroArgumentCall call = ExportTest::FindZeroArgumentCall(types, row.signature);
        ASSERT_NE(nullptr, call) << "no function type listed for " << row.signature;
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { call(row.function, destroyed); })) << row.signature;
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { call(row.function, nullptr); })) << row.signature;
    }
    EXPECT_EQ(15u, checked);
}
