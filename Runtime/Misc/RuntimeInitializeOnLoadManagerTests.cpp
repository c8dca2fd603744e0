/*
 * Runs listed script methods through the manager and reads it back from stored bytes. Each script
 * method appends a word to s_Calls, so a test compares that log with the calls it expects, in
 * order. RegisterOnLoadTestImages has to run first, because methods are found by assembly,
 * namespace and class name. MakeManager fills the tables and SetList the lists; a test then runs a
 * phase directly or through a global callback. The storage tests write the manager with
 * StoreManager and read it both the plain and the type-tree-checked way.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Misc/ResourceManager.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The script classes whose methods the tests list: an engine class, and a game class with a base.
namespace OnLoadTest
{
// Shared by all the script methods and never reset by them: the fixture clears it before a test,
// and a test clears it again between runs it compares separately.
std::vector<std::string> s_Calls;
// The manager that DestroyManager destroys. Listed methods take no parameters, so the test hands
// it over here and sets it back to null afterwards.
RuntimeInitializeOnLoadManager* s_DestroyFromScript = nullptr;

class EngineHooks : public Tarnix::Object
{
    TARNIX_CLASS(EngineHooks, Tarnix::Object)
public:
    static void Prepare() { s_Calls.push_back("engine"); }
};

// FromBase is registered on this class alone, while the method table names GameHooks as its class.
// The entry therefore runs only if the look-up goes on to base classes.
class HookBase : public Tarnix::Object
{
    TARNIX_CLASS(HookBase, Tarnix::Object)
public:
    static void FromBase() { s_Calls.push_back("base"); }
};

class GameHooks : public HookBase
{
    TARNIX_CLASS(GameHooks, HookBase)
public:
    static void Start() { s_Calls.push_back("game"); }
    // Records the call before raising, so the log shows that the method ran even though it never
    // returns normally.
    static void Fail()
    {
        s_Calls.push_back("fail");
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "on load failed");
    }
    // This method and WithArgument are listed but must not run, one for needing an instance and
    // the other for its parameter. If either were called, its word would appear in s_Calls and
    // fail the comparison.
    void Instance() { s_Calls.push_back("instance"); }
    static void WithArgument(int32_t) { s_Calls.push_back("argument"); }
    static void DestroyManager()
    {
        s_Calls.push_back("destroy");
        ::Object::DestroyObject(s_DestroyFromScript);
    }
};
} // namespace OnLoadTest

// The file names, namespaces and class names have to match the strings MakeManager puts in the
// tables. RemovedHooks, which those tables also name, is left unregistered on purpose for the
// missing-class case.
void RegisterOnLoadTestImages()
{
    using namespace Tarnix;
    Image* engine = Image::Create("TrelmEngine.CoreModule.dll");
    ClassBuilder<OnLoadTest::EngineHooks>(engine, "TrelmEngine", "EngineHooks").Method("Prepare", &OnLoadTest::EngineHooks::Prepare);
    Image* game = Image::Create(Tarnix::kGameImageFileName);
    ClassBuilder<OnLoadTest::HookBase>(game, "Game", "HookBase").Method("FromBase", &OnLoadTest::HookBase::FromBase);
    ClassBuilder<OnLoadTest::GameHooks>(game, "Game", "GameHooks")
        .Method("Start", &OnLoadTest::GameHooks::Start)
        .Method("Fail", &OnLoadTest::GameHooks::Fail)
        .Method("DestroyManager", &OnLoadTest::GameHooks::DestroyManager)
        .Method("Instance", &OnLoadTest::GameHooks::Instance)
        .Method("WithArgument", &OnLoadTest::GameHooks::WithArgument);
}

namespace
{
    using OnLoadTest::s_Calls;
    typedef std::vector<std::string> Calls;

    // Methods 0.. of the tables below: engine Prepare; game Start, FromBase (declared by the
    // base only), Fail, DestroyManager; a method of a class the assemblies lack; a method name
    // no class has; an instance method; a method with a parameter.
    enum Method { kPrepare, kStart, kFromBase, kFail, kDestroy, kMissingClass, kMissingMethod, kInstance, kWithArgument };

    // Returns a manager with 2 assemblies, 2 namespaces, 3 classes and 9 methods, and with all its
    // lists empty. The test that calls it has to see that it is destroyed.
    RuntimeInitializeOnLoadManager* MakeManager()
    {
        RuntimeInitializeOnLoadManager* manager = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
        manager->GetAssemblyNames().push_back(core::string("TrelmEngine.CoreModule.dll"));
        manager->GetAssemblyNames().push_back(core::string(Tarnix::kGameImageFileName));
        manager->GetNamespaceNames().push_back(core::string("TrelmEngine"));
        manager->GetNamespaceNames().push_back(core::string("Game"));
        // A class gets its index from the order of the calls: EngineHooks is 0, GameHooks 1 and
        // RemovedHooks 2. The method entries below refer to these numbers.
        auto addClass = [&](int32_t assembly, int32_t nameSpace, const char* name, bool engine) {
            ClassInfo& info = manager->GetClassInfos().emplace_back();
            info.m_AssemblyNameIndex = assembly;
            info.m_NamespaceIndex = nameSpace;
            info.m_ClassName = name;
            info.m_IsTrelmClass = engine;
        };
        addClass(0, 0, "EngineHooks", true);
        addClass(1, 1, "GameHooks", false);
        addClass(1, 1, "RemovedHooks", false);
        auto addMethod = [&](int32_t classIndex, const char* name) {
            ClassMethodInfo& method = manager->GetClassMethodInfos().emplace_back();
            method.m_ClassIndex = classIndex;
            method.m_MethodName = name;
        };
        // The order of these calls has to match the Method enum, whose values serve as indices
        // into this table. For example, kFail is 3, the fourth entry, which names class 1 and
        // "Fail".
        addMethod(0, "Prepare");
        addMethod(1, "Start");
        addMethod(1, "FromBase");
        addMethod(1, "Fail");
        addMethod(1, "DestroyManager");
        // "Start" does exist on GameHooks, so this entry can fail only through its class,
        // RemovedHooks. The next entry is the opposite case: a class that is found and a method
        // name that is not.
        addMethod(2, "Start");
        addMethod(1, "NoSuchMethod");
        addMethod(1, "Instance");
        addMethod(1, "WithArgument");
        return manager;
    }

    // Replaces the whole list rather than adding to it. The result of GetMethodList is
    // dereferenced unchecked, so phase has to be 0 to 3; other values give null.
    void SetList(RuntimeInitializeOnLoadManager& manager, int phase, bool engine, std::initializer_list<int32_t> entries)
    {
        RuntimeInitializeOnLoadManager::MethodList& list = *manager.GetMethodList(phase, engine);
        list.clear();
        for (int32_t entry : entries)
            list.push_back(entry);
    }

    class RuntimeInitializeOnLoadManagerTests : public ::testing::Test
    {
    protected:
        void SetUp() override { s_Calls.clear(); }
    };
}

TEST_F(RuntimeInitializeOnLoadManagerTests, EachPhaseRunsItsEngineListBeforeItsGameList)
{
    RuntimeInitializeOnLoadManager* manager = MakeManager();
    for (int phase = kPhaseAfterSceneLoad; phase <= kPhaseBeforeSplashScreen; ++phase)
    {
        // The game list is filled before the engine list, so the order seen in s_Calls can't come
        // from the order in which the lists were set.
        SetList(*manager, phase, false, { kStart, kFromBase });
        SetList(*manager, phase, true, { kPrepare });
        s_Calls.clear();
        manager->ExecuteMethods(phase);
        EXPECT_EQ((Calls { "engine", "game", "base" }), s_Calls) << phase;
        // Only this phase's lists.
        SetList(*manager, phase, false, {});
        SetList(*manager, phase, true, {});
    }
    s_Calls.clear();
    // 4 and -1 are the values just outside the phases 0 to 3.
    manager->ExecuteMethods(4);
    manager->ExecuteMethods(-1);
    EXPECT_TRUE(s_Calls.empty());
    Object::DestroyObject(manager);
}

TEST_F(RuntimeInitializeOnLoadManagerTests, MissingClassesAndMethodsAreSkippedSilentlyAndAnExceptionIsLogged)
{
    RuntimeInitializeOnLoadManager* manager = MakeManager();
    // The failing method comes first and a working one last, with the four entries to be skipped
    // between them. "game" in the log thus proves that neither the exception nor a skipped entry
    // ended the list.
    SetList(*manager, kPhaseBeforeSceneLoad, false, { kFail, kMissingClass, kMissingMethod, kInstance, kWithArgument, kStart });
    TestLogCapture log;
    manager->ExecuteMethods(kPhaseBeforeSceneLoad);
    EXPECT_EQ((Calls { "fail", "game" }), s_Calls);
    // The exception's record (its text comes from the core module's scripts, absent here).
    EXPECT_EQ(1u, log.Count());
    Object::DestroyObject(manager);
}

TEST_F(RuntimeInitializeOnLoadManagerTests, AMethodThatDestroysTheManagerEndsTheRun)
{
    RuntimeInitializeOnLoadManager* manager = MakeManager();
    // The destroying method is followed by another entry in its own list and by one in the game
    // list. Only "destroy" may be logged: both the rest of the list and the second list have to be
    // given up, as they belong to the destroyed manager.
    SetList(*manager, kPhaseAfterSceneLoad, true, { kDestroy, kPrepare });
    SetList(*manager, kPhaseAfterSceneLoad, false, { kStart });
    OnLoadTest::s_DestroyFromScript = manager;
    manager->ExecuteMethods(kPhaseAfterSceneLoad);
    // The script has already destroyed the manager, so the test doesn't do it again and drops the
    // pointer that no longer refers to an object.
    OnLoadTest::s_DestroyFromScript = nullptr;
    EXPECT_EQ((Calls { "destroy" }), s_Calls);
}

TEST_F(RuntimeInitializeOnLoadManagerTests, TheStartUpCallbacksRunTheirPhasesOfTheLoadedManager)
{
    RuntimeInitializeOnLoadManager* manager = MakeManager();
    // Each phase gets a different method, so the log tells which trigger ran which phase: "game"
    // stands for the phase after assemblies are loaded, "base" for the one before the splash
    // screen.
    SetList(*manager, kPhaseAfterAssembliesLoaded, false, { kStart });
    SetList(*manager, kPhaseBeforeSplashScreen, false, { kFromBase });
    // Without a manager in slot 16 the callbacks do nothing.
    GlobalCallbacks::Get().AfterPlayerGraphics().Invoke();
    EXPECT_TRUE(s_Calls.empty());
    SetManagerBySlot(ManagerContext::kRuntimeInitializeOnLoadManager, manager);
    GlobalCallbacks::Get().AfterPlayerGraphics().Invoke();
    EXPECT_EQ((Calls { "game" }), s_Calls);
    GlobalCallbacks::Get().BeforeFirstSceneLoad().Invoke();
    // The log isn't cleared between the two triggers. The single added "base" shows that the
    // second trigger ran its own phase and didn't repeat the first.
    EXPECT_EQ((Calls { "game", "base" }), s_Calls);
    // Destroying the manager also has to empty its slot, or later callbacks would reach a
    // destroyed object; the next check covers this.
    Object::DestroyObject(manager);
    EXPECT_EQ(nullptr, GetRuntimeInitializeOnLoadManager());
}

TEST_F(RuntimeInitializeOnLoadManagerTests, SceneIntegrationRunsTheBeforeListsForTheFirstSceneAndKindFourOnly)
{
    RuntimeInitializeOnLoadManager* manager = MakeManager();
    SetManagerBySlot(ManagerContext::kRuntimeInitializeOnLoadManager, manager);
    // Only the engine list is filled at first, so the kind 2 call below can show that the engine
    // list alone leaves the transform without a hierarchy.
    SetList(*manager, kPhaseBeforeSceneLoad, true, { kPrepare });
    CallbackArrayRef<int32_t, AwakeFromLoadQueue&, int> integration = GlobalCallbacks::Get().BeforeSceneAwake();

    // A transform as the loader queues it: read, not awoken, no hierarchy yet.
    Transform* transform = static_cast<Transform*>(Object::CreateByType(Object::GetTypeStatic(), Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*transform);

    // Script loads (single, additive) and kind 3 run nothing.
    for (int kind : { 0, 1, 3 })
        integration.Invoke(7, queue, kind);
    EXPECT_TRUE(s_Calls.empty());
    // Only the engine list: no hierarchies are built for it.
    integration.Invoke(7, queue, 2);
    EXPECT_EQ((Calls { "engine" }), s_Calls);
    EXPECT_EQ(nullptr, transform->GetHierarchy());
    // A game list: the queue's transforms get their hierarchies first.
    SetList(*manager, kPhaseBeforeSceneLoad, false, { kStart });
    // Cleared so that the next comparison covers the kind 4 call alone, in which the engine list
    // runs again before the game list.
    s_Calls.clear();
    integration.Invoke(7, queue, 4);
    EXPECT_EQ((Calls { "engine", "game" }), s_Calls);
    EXPECT_NE(nullptr, transform->GetHierarchy());

    Object::DestroyObject(transform);
    Object::DestroyObject(manager);
}

namespace
{
    // Gives both halves a checked read needs: the bytes, and a type tree describing how they are
    // laid out. Both come from the same manager; the plain read uses the bytes alone.
    Stored StoreManager(RuntimeInitializeOnLoadManager& manager)
    {
        Stored stored;
        SerializeObjectToBytes(manager, stored.bytes, 0);
        TypeTreeBuilder builder(0, stored.tree, &manager, manager.GetType()->size);
        // The root node has to be opened before the transfer and closed after it, so that the
        // manager's fields become its children. Paths such as "m_ClassInfos.Array.data" are looked
        // up from this root.
        builder.OpenField("Base", "RuntimeInitializeOnLoadManager", &manager, 0);
        manager.TransferTypeTree(builder);
        builder.CloseField();
        return stored;
    }
}

TEST_F(RuntimeInitializeOnLoadManagerTests, StoredEntriesWithIndicesOutsideTheirTablesAreDroppedWithAnError)
{
    RuntimeInitializeOnLoadManager* source = MakeManager();
    // Method 9: class 9 (no such class); method 10: assembly -1; method 11: namespace 5.
    source->GetClassInfos().push_back(ClassInfo { -1, 1, core::string("GameHooks"), 0, 0, false });
    source->GetClassInfos().push_back(ClassInfo { 1, 5, core::string("GameHooks"), 0, 0, false });
    // The new rows follow MakeManager's 3 classes and 9 methods, so the classes become 3 and 4 and
    // the methods 9, 10 and 11. Each of these methods breaks at a different step: the class, the
    // assembly or the namespace.
    source->GetClassMethodInfos().push_back(ClassMethodInfo { 9, core::string("Start"), 0 });
    source->GetClassMethodInfos().push_back(ClassMethodInfo { 3, core::string("Start"), 0 });
    source->GetClassMethodInfos().push_back(ClassMethodInfo { 4, core::string("Start"), 0 });
    // 9 leads to a class outside the 5 there are, and -3 is negative, so only kPrepare stays.
    SetList(*source, kPhaseBeforeSceneLoad, true, { kPrepare, 9, -3 });
    // 10 and 11 reach a class with a bad assembly or namespace index, and 1000 lies past the 12
    // methods, so only kStart stays.
    SetList(*source, kPhaseBeforeSceneLoad, false, { 10, kStart, 11, 1000 });
    Stored stored = StoreManager(*source);

    for (bool checked : { false, true })
    {
        RuntimeInitializeOnLoadManager* read = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
        TestLogCapture log;
        if (checked)
            CheckedReadInto(*read, stored);
        else
        {
            // The plain read works on its own copy, so stored.bytes stays as written for the
            // checked pass that follows.
            dynamic_array<uint8_t> bytes(stored.bytes);
            DeserializeObjectFromBytes(*read, bytes, 0);
        }
        // One error for each dropped entry: two from the engine list and three from the game list.
        EXPECT_EQ(5u, log.Count()) << checked;
        EXPECT_EQ(1u, read->GetMethodList(kPhaseBeforeSceneLoad, true)->size());
        EXPECT_EQ(1u, read->GetMethodList(kPhaseBeforeSceneLoad, false)->size());
        s_Calls.clear();
        // Running the phase shows that the right entries were kept, which the sizes alone would
        // not.
        read->ExecuteMethods(kPhaseBeforeSceneLoad);
        EXPECT_EQ((Calls { "engine", "game" }), s_Calls);
        Object::DestroyObject(read);
    }
    Object::DestroyObject(source);
}

TEST_F(RuntimeInitializeOnLoadManagerTests, EveryFieldReadsBackThePlainAndTheCheckedWay)
{
    RuntimeInitializeOnLoadManager* source = MakeManager();
    // These values differ from the defaults of 0, so a field left out of the transfer would show
    // up after reading. The -7 also checks that the sign survives.
    source->GetClassInfos()[1].m_NumOfMethods = 5;
    source->GetClassInfos()[1].m_MethodIndex = 1;
    source->GetClassMethodInfos()[3].m_OrderNumber = -7;
    for (int phase = kPhaseAfterSceneLoad; phase <= kPhaseBeforeSplashScreen; ++phase)
    {
        // The phase number goes into each list so that swapped lists are noticed: phase 3 stores
        // 0, 3 for the engine and 4, 1, 2 for the game. The highest index is 4, within the 9
        // methods, so reading drops none of them.
        SetList(*source, phase, true, { kPrepare, int32_t(phase) });
        SetList(*source, phase, false, { int32_t(phase + 1), kStart, kFromBase });
    }
    Stored stored = StoreManager(*source);
    for (bool checked : { false, true })
    {
        RuntimeInitializeOnLoadManager* read = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
        // The returned count has to equal the stored size, which shows that the checked read used
        // up all the bytes.
        if (checked)
            EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*read, stored));
        else
        {
            dynamic_array<uint8_t> bytes(stored.bytes);
            DeserializeObjectFromBytes(*read, bytes, 0);
        }
        // The size checks are ASSERTs because the lines after them index into the tables, which
        // must not happen when a table came back too short.
        ASSERT_EQ(2u, read->GetAssemblyNames().size());
        EXPECT_STREQ(Tarnix::kGameImageFileName, read->GetAssemblyNames()[1].c_str());
        EXPECT_STREQ("Game", read->GetNamespaceNames()[1].c_str());
        ASSERT_EQ(3u, read->GetClassInfos().size());
        EXPECT_STREQ("GameHooks", read->GetClassInfos()[1].m_ClassName.c_str());
        EXPECT_EQ(5, read->GetClassInfos()[1].m_NumOfMethods);
        EXPECT_EQ(1, read->GetClassInfos()[1].m_MethodIndex);
        EXPECT_TRUE(read->GetClassInfos()[0].m_IsTrelmClass);
        ASSERT_EQ(9u, read->GetClassMethodInfos().size());
        EXPECT_EQ(-7, read->GetClassMethodInfos()[3].m_OrderNumber);
        // Entry 6 names a method no class has, yet it reads back like the others: reading checks
        // the indices, while names are looked up only when a phase runs.
        EXPECT_STREQ("NoSuchMethod", read->GetClassMethodInfos()[6].m_MethodName.c_str());
        for (int phase = kPhaseAfterSceneLoad; phase <= kPhaseBeforeSplashScreen; ++phase)
        {
            const RuntimeInitializeOnLoadManager::MethodList& engine = *read->GetMethodList(phase, true);
            const RuntimeInitializeOnLoadManager::MethodList& game = *read->GetMethodList(phase, false);
            EXPECT_EQ((std::vector<int32_t> { kPrepare, phase }), std::vector<int32_t>(engine.begin(), engine.end()));
            EXPECT_EQ((std::vector<int32_t> { phase + 1, kStart, kFromBase }), std::vector<int32_t>(game.begin(), game.end()));
        }
        Object::DestroyObject(read);
    }
    // Version 1; one-byte flag, four-byte integers.
    EXPECT_EQ(1, stored.tree.Root().GetNode().m_Version);
    struct Case
    {
        const char* path;
        const char* type;
        // -1 marks a node without a fixed size, such as a string, an array or a struct that holds
        // a string.
        int32_t byteSize;
    };
    const Case cases[] = {
        { "m_AssemblyNames", "vector", -1 },
        { "m_AssemblyNames.Array.data", "string", -1 },
        { "m_ClassInfos.Array.data", "ClassInfo", -1 },
        { "m_ClassInfos.Array.data.m_AssemblyNameIndex", "int", 4 },
        { "m_ClassInfos.Array.data.m_IsTrelmClass", "bool", 1 },
        { "m_ClassMethodInfos.Array.data", "ClassMethodInfo", -1 },
        { "m_ClassMethodInfos.Array.data.m_OrderNumber", "int", 4 },
        { "m_BeforeSplashScreenMethodExecutionOrders.Array.data", "int", 4 },
    };
    for (const Case& c : cases)
    {
        // A path goes through "Array.data" to reach the element type, so one path describes all
        // the elements of a table.
        TypeTreeIterator node = FindNodeByPath(stored.tree.Root(), c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(c.type, node.Type()) << c.path;
        EXPECT_EQ(c.byteSize, node.GetNode().m_ByteSize) << c.path;
    }
    Object::DestroyObject(source);
}

// The script API's built-in resource look-up shares this program's script runtime.
TEST(GetBuiltinResourceTests, AnEmptyPathRaisesAndAnUnknownClassFindsNothing)
{
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentException>([] { GetBuiltinResource(OnLoadTest::GameHooks::StaticClass(), ""); }));
    // No native class stands for the script class: nothing is looked up.
    TestLogCapture log;
    // The name isn't empty, so this call gets past the check above and its null result comes from
    // the class.
    EXPECT_EQ(nullptr, GetBuiltinResource(OnLoadTest::GameHooks::StaticClass(), "Arial.ttf"));
}
