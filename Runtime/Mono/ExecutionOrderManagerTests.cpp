/*
 * Checks who decides an object's execution order and how the method cache treats equal hashes,
 * misses and reloads. The first fixture creates the manager around each test; the cache tests call
 * Initialize and Cleanup themselves, since part of what they check is the lookup without a cache.
 * AddMethod puts new methods on existing test classes at run time, so a test can choose when a
 * name becomes findable.
 */
#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Platform/Tarnix/ClassFactory.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

namespace
{
struct ExecutionOrderManagerTests : MonoTest::Fixture
{
    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        // Attribute results cached by an earlier test must not reach this one.
        ManagedAttributeManager::ClearCaches();
        ExecutionOrderManager::Create();
    }
    void TearDown() override
    {
        // The manager goes first, while what the base fixture set up still stands.
        ExecutionOrderManager::Destroy();
        MonoTest::Fixture::TearDown();
    }
};

using LazyScriptCacheTests = MonoTest::Fixture;

// Declares a public method with no parameters and a void return. The tests compare the returned
// pointer and never invoke it.
ScriptingMethodPtr AddMethod(ScriptingClassPtr klass, const char* name)
{
    return Tarnix::ClassFactory::AddMethod(klass, name, Tarnix::MethodAttributes::Public, Tarnix::GetClassType(Tarnix::ClassOf<void>()), nullptr, 0);
}
} // namespace

TEST_F(ExecutionOrderManagerTests, ScriptHostsAnswerTheirScriptOrderOthersTheirTypeEntry)
{
    ExecutionOrderManager& orders = *GetExecutionOrderManager();
    ScriptHost* ruled = CreateObjectFromCode<ScriptHost>();
    {
        // Messages logged while the class is set are caught here and not checked; the capture ends
        // before the expectations.
        TestLogCapture log;
        ruled->m_Ref.SetScriptClass(*ruled, AttributeTest::RuledDerived::StaticClass(), nullptr);
    }
    ScriptHost* unscripted = CreateObjectFromCode<ScriptHost>();
    UnscriptedThing* plain = CreateObjectFromCode<UnscriptedThing>();

    EXPECT_EQ(-100, orders.GetExecutionOrder(ruled->GetInstanceID()));
    // The script's -100 wins over the type passed in.
    EXPECT_EQ(-100, orders.GetExecutionOrder(ruled->GetInstanceID(), UnscriptedThing::GetTypeStatic()));
    EXPECT_EQ(0, orders.GetExecutionOrder(unscripted->GetInstanceID())); // no script cache
    EXPECT_EQ(0, orders.GetExecutionOrder(plain->GetInstanceID()));
    // -100 < 0 holds one way only. The comparison is strict, so two equal orders would give false
    // both ways.
    EXPECT_TRUE(orders.CompareExecutionOrder(ruled->GetInstanceID(), plain->GetInstanceID()));
    EXPECT_FALSE(orders.CompareExecutionOrder(plain->GetInstanceID(), ruled->GetInstanceID()));
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeQueue, orders.GetAwakeQueue(UnscriptedThing::GetTypeStatic()));

    const int32_t destroyedID = ruled->GetInstanceID();
    Object::DestroyObject(ruled);
    EXPECT_EQ(0, orders.GetExecutionOrder(destroyedID));
    // Not loaded: the given type answers.
    EXPECT_EQ(0, orders.GetExecutionOrder(destroyedID, UnscriptedThing::GetTypeStatic()));
    Object::DestroyObject(unscripted);
    Object::DestroyObject(plain);
}

TEST_F(LazyScriptCacheTests, NamesOfEqualHashKeepTheirOwnMethods)
{
    // Two names whose 32-bit hashes are equal.
    const char* const first = "Message23065";
    const char* const second = "Message115528";
    // Without this collision the lookups below would prove nothing about equal hashes.
    ASSERT_EQ(core::HashStringBytes(first), core::HashStringBytes(second));
    ScriptingClassPtr klass = AttributeTest::Unruled::StaticClass();
    ScriptingMethodPtr firstMethod = AddMethod(klass, first);
    ScriptingMethodPtr secondMethod = AddMethod(klass, second);

    LazyScriptCache::Initialize();
    EXPECT_EQ(firstMethod, LazyScriptCache::FindMethod(klass, first));
    EXPECT_EQ(secondMethod, LazyScriptCache::FindMethod(klass, second));
    // Asked again after the colliding name was stored, to show that the first entry was not
    // overwritten.
    EXPECT_EQ(firstMethod, LazyScriptCache::FindMethod(klass, first));
    // A base class's method is found from a derived class, under the derived class's key.
    EXPECT_EQ(Scripting::FindMethod(MonoTest::PlainStart::StaticClass(), "Ping", -1),
              LazyScriptCache::FindMethod(MonoTest::PlainStart::StaticClass(), "Ping"));
    LazyScriptCache::Cleanup();
}

TEST_F(LazyScriptCacheTests, AMissCachesNullUntilTheLoadedScriptsListClearsIt)
{
    ScriptingClassPtr klass = AttributeTest::Needed::StaticClass();
    LazyScriptCache::Initialize();
    EXPECT_EQ(nullptr, LazyScriptCache::FindMethod(klass, "AddedLater"));
    ScriptingMethodPtr added = AddMethod(klass, "AddedLater");
    // The method exists by now, yet the null stored by the first lookup still answers.
    EXPECT_EQ(nullptr, LazyScriptCache::FindMethod(klass, "AddedLater"));
    // Initialize registered the clearing on this list, so the next lookup searches the class
    // again.
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
    EXPECT_EQ(added, LazyScriptCache::FindMethod(klass, "AddedLater"));
    LazyScriptCache::Cleanup();
    // Without the cache every lookup goes to the class.
    EXPECT_EQ(added, LazyScriptCache::FindMethod(klass, "AddedLater"));
    EXPECT_EQ(nullptr, LazyScriptCache::FindMethod(nullptr, "AddedLater"));
}
