/*
 * Checks the attribute rules on a few test script classes, from the usage of a single attribute
 * class up to the cached answers and their use by the script cache. RuledBase carries the
 * attributes and RuledDerived gets them by inheritance, so several tests ask both and compare. The
 * maps under test outlive a single test, which is why the fixture empties them each time. The
 * caching test counts constructed attribute objects to tell a new search from a stored answer.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

namespace
{
struct ManagedAttributeManagerTests : MonoTest::Fixture
{
    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        // An answer left by an earlier test would otherwise come from the maps and hide a search
        // that no longer works.
        ManagedAttributeManager::ClearCaches();
    }
};

ScriptingClassPtr Base() { return AttributeTest::RuledBase::StaticClass(); }
ScriptingClassPtr DerivedClass() { return AttributeTest::RuledDerived::StaticClass(); }
ScriptingClassPtr Again() { return AttributeTest::RuledAgain::StaticClass(); }
ScriptingClassPtr Plain() { return AttributeTest::Unruled::StaticClass(); }
ScriptingClassPtr Needed() { return AttributeTest::Needed::StaticClass(); }
} // namespace

// Covers the three ways to an answer in GetAttributeUsage: a declaration that is found, none
// found, and the usage attribute itself, which is answered without a lookup.
TEST_F(ManagedAttributeManagerTests, UsageComesFromTheDeclaredAttributeElseTheDefaults)
{
    const AttributeUsageInfo declared = GetAttributeUsage(AttributeTest::RequireComponent::StaticClass());
    EXPECT_EQ(1, declared.allowMultiple);
    EXPECT_EQ(1, declared.inherited);
    EXPECT_EQ(4, declared.targets);
    const AttributeUsageInfo local = GetAttributeUsage(AttributeTest::LocalOrder::StaticClass());
    EXPECT_EQ(0, local.inherited);
    // A class without usage of its own: single, inherited, every target.
    const AttributeUsageInfo undeclared = GetAttributeUsage(Plain());
    EXPECT_EQ(0, undeclared.allowMultiple);
    EXPECT_EQ(1, undeclared.inherited);
    EXPECT_EQ(-1, undeclared.targets);
    const AttributeUsageInfo usageItself = GetAttributeUsage(Tarnix::AttributeUsageAttribute::StaticClass());
    EXPECT_EQ(4, usageItself.targets);
    EXPECT_EQ(1, usageItself.inherited);
}

// Entries aren't checked for duplicates, so the same class added sixteen times fills the filter.
// The refused seventeenth leaves count at 16.
TEST_F(ManagedAttributeManagerTests, FilterTakesSixteenClassesAndRefusesMore)
{
    AttributeFilter filter(AttributeFilter::kClassAttributes);
    for (uint32_t i = 0; i < AttributeFilter::kMaxClasses; ++i)
        EXPECT_TRUE(filter.Add(AttributeTest::LocalOrder::StaticClass()));
    EXPECT_FALSE(filter.Add(AttributeTest::LocalOrder::StaticClass()));
    EXPECT_EQ(16u, filter.count);
    // Class-only targets leave no method search.
    EXPECT_EQ(AttributeFilter::kClassAttributes, filter.EffectiveMode());
    // The mode asks for both kinds, 1 | 2 = 3; the entry's targets take the method bit away and
    // leave 1.
    AttributeFilter both(AttributeFilter::kClassAttributes | AttributeFilter::kMethodAttributes);
    both.Add(AttributeTest::LocalOrder::StaticClass());
    EXPECT_EQ(AttributeFilter::kClassAttributes, both.EffectiveMode());
}

TEST_F(ManagedAttributeManagerTests, SearchEnumeratesEachEntryOnceWithItsCarrier)
{
    AttributeFilter filter(AttributeFilter::kClassAttributes);
    filter.Add(AttributeTest::DefaultExecutionOrder::StaticClass()); // inherited
    filter.Add(AttributeTest::LocalOrder::StaticClass());            // not inherited
    filter.Add(AttributeTest::RequireComponent::StaticClass());

    AttributeSearch onBase;
    onBase.Begin(Base(), filter);
    int matches = 0;
    while (AttributeSearch* result = onBase.Next())
    {
        EXPECT_EQ(Base(), result->carryingClass);
        ++matches;
    }
    // All three sit on the base itself, so the entry that isn't inherited matches here too.
    EXPECT_EQ(3, matches);

    // From the derived class only the inherited entries match, on the base.
    AttributeSearch onDerived;
    onDerived.Begin(DerivedClass(), filter);
    // Matches come in the order of the filter's entries, not of the attributes on the class.
    // LocalOrder, the second entry, is passed over, so the next match is RequireComponent.
    AttributeSearch* first = onDerived.Next();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(AttributeTest::DefaultExecutionOrder::StaticClass(), first->matchedClass);
    EXPECT_EQ(Base(), first->carryingClass);
    // The base carries other attributes as well, but the count takes in objects of the matched
    // class alone.
    ASSERT_EQ(1, first->GetInstanceCount());
    EXPECT_EQ(-100, first->ReadIntField(Scripting::FindField(AttributeTest::DefaultExecutionOrder::StaticClass(), "m_Order"), 0));
    EXPECT_EQ(0, first->ReadIntField(nullptr, 0));
    // Index 1 is already past the single instance.
    EXPECT_EQ(nullptr, first->GetInstance(1));
    AttributeSearch* second = onDerived.Next();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(AttributeTest::RequireComponent::StaticClass(), second->matchedClass);
    EXPECT_EQ(nullptr, onDerived.Next());
    // A finished search stays finished: one more call must not start over.
    EXPECT_EQ(nullptr, onDerived.Next());
}

TEST_F(ManagedAttributeManagerTests, DisallowMultipleAnswersTheMostBaseCarrier)
{
    EXPECT_EQ(Base(), ManagedAttributeManager::GetDisallowMultipleClass(Base()));
    // The derived class matches first by inheritance, then the match on the base replaces it.
    EXPECT_EQ(Base(), ManagedAttributeManager::GetDisallowMultipleClass(DerivedClass()));
    EXPECT_EQ(Base(), ManagedAttributeManager::GetDisallowMultipleClass(Again()));
    EXPECT_EQ(nullptr, ManagedAttributeManager::GetDisallowMultipleClass(Plain()));
    // Null has no chain to walk, so the loop ends before it starts and the answer stays null.
    EXPECT_EQ(nullptr, ManagedAttributeManager::GetDisallowMultipleClass(nullptr));
}

TEST_F(ManagedAttributeManagerTests, InheritedRequirementIsListedOncePerClassUpToItsCarrier)
{
    dynamic_array<ScriptingClassPtr> classes(kMemTempAlloc);
    classes.push_back(Plain()); // cleared first
    ManagedAttributeManager::GetRequiredComponents(Base(), classes);
    ASSERT_EQ(1u, classes.size()); // m_Type1 and m_Type2 are empty
    EXPECT_EQ(Needed(), classes[0]);

    ManagedAttributeManager::GetRequiredComponents(DerivedClass(), classes);
    // One entry comes from the search that starts at the derived class, the other from the one
    // that starts at the base.
    ASSERT_EQ(2u, classes.size());
    EXPECT_EQ(Needed(), classes[0]);
    EXPECT_EQ(Needed(), classes[1]);

    ManagedAttributeManager::GetRequiredComponents(Plain(), classes);
    EXPECT_TRUE(classes.empty());
    // From the cache: the same answer.
    ManagedAttributeManager::GetRequiredComponents(DerivedClass(), classes);
    // The stored list keeps the repeat; caching doesn't reduce it to distinct classes.
    EXPECT_EQ(2u, classes.size());
}

TEST_F(ManagedAttributeManagerTests, ExecutionOrderOfTheClassOrAnInheritedBase)
{
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(Base()));
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(DerivedClass())); // inherited usage
    EXPECT_EQ(0, ManagedAttributeManager::GetDefaultExecutionOrder(Plain()));

    // The same order under a usage that is not inherited reaches only the carrier.
    AttributeFilter local(AttributeFilter::kClassAttributes);
    // LocalOrder holds the same -100 as the inherited attribute, so any difference in the result
    // comes from the usage alone.
    local.Add(AttributeTest::LocalOrder::StaticClass());
    AttributeSearch onDerived;
    onDerived.Begin(DerivedClass(), local);
    EXPECT_EQ(nullptr, onDerived.Next());
    AttributeSearch onBase;
    onBase.Begin(Base(), local);
    ASSERT_NE(nullptr, onBase.Next());
    EXPECT_EQ(-100, onBase.ReadIntField(Scripting::FindField(AttributeTest::LocalOrder::StaticClass(), "m_Order"), 0));
}

// An order of 0 lets the builder take the attribute's -100, while a given 7 wins over it. The
// builder hands over a reference, so each record is released here.
TEST_F(ManagedAttributeManagerTests, ScriptCacheTakesTheAttributeOrderUnlessGivenOne)
{
    MonoScriptCache* fromAttribute = BuildMonoScriptCache(DerivedClass(), nullptr, 0);
    EXPECT_EQ(-100, fromAttribute->executionOrder.load());
    fromAttribute->Release();
    MonoScriptCache* given = BuildMonoScriptCache(DerivedClass(), nullptr, 7);
    EXPECT_EQ(7, given->executionOrder.load());
    given->Release();
}

TEST_F(ManagedAttributeManagerTests, AnswersAreCachedUntilClearCachesOrTheScriptsLoadedList)
{
    ManagedAttributeManager::Create();
    ASSERT_NE(nullptr, GetManagedAttributeManager());
    // The counter goes up once for each search that constructs the order attribute. Comparing with
    // the value at the start keeps the test independent of objects built before it.
    const int before = AttributeTest::DefaultExecutionOrder::s_Constructed;
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(Base()));
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(Base()));
    // Two queries, one object: the second was answered from the map.
    EXPECT_EQ(before + 1, AttributeTest::DefaultExecutionOrder::s_Constructed);

    ManagedAttributeManager::ClearCaches();
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(Base()));
    EXPECT_EQ(before + 2, AttributeTest::DefaultExecutionOrder::s_Constructed);

    // Create put ClearCaches on this list, so invoking it has the same effect as the direct call
    // above.
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(Base()));
    EXPECT_EQ(before + 3, AttributeTest::DefaultExecutionOrder::s_Constructed);

    ManagedAttributeManager::Destroy();
    EXPECT_EQ(nullptr, GetManagedAttributeManager());
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
    EXPECT_EQ(-100, ManagedAttributeManager::GetDefaultExecutionOrder(Base()));
    // Destroy took the callback off the list, so this Invoke left the maps filled. The query got
    // the stored answer and the count stays at 3.
    EXPECT_EQ(before + 3, AttributeTest::DefaultExecutionOrder::s_Constructed);
}
