// The shared building blocks: pool counts and the double release, the indexed list's swap
// removal and its refusals, tweens on inactive and active containers, the set-if-changed steps.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/CanvasUITestScripts.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/IndexedList.h"
#include "Scripts/Engine/UI/InstancePool.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UI/TweenDriver.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace TE = TrelmEngine;
using CanvasUI::IndexedList;
using CanvasUI::InstancePool;
using CanvasUITest::AdvancedFractions;
using CanvasUITest::RecordingTween;
using IntList = Tarnix::List<int32_t>;
using StringSet = IndexedList<Tarnix::String*>;

// Clears the recorded tween fractions before each test. They are kept outside the fixture, so
// values from an earlier test would otherwise show up in the next one's comparison.
class UtilitiesTests : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override
    {
        ScriptKitFixture::SetUp();
        AdvancedFractions().clear();
    }
    // Writes each item in list order with the position that IndexOf reports for it. This checks
    // the list and its index against each other: after a removal that moved "c" but left its index
    // stale, the text would read "c@2" in second place.
    static std::string Contents(StringSet* set)
    {
        std::string text;
        for (int32_t i = 0; i < set->Count(); ++i)
            text += ScriptKitTest::Utf8(set->GetItem(i)) + "@" + std::to_string(set->IndexOf(set->GetItem(i))) + " ";
        return text;
    }
};

// Kept at namespace level because the pool is given a plain function, which can carry no state of
// its own. The test sets it back to 0 before use.
int s_Gets = 0;
void CountGet(IntList*)
{
    ++s_Gets;
}

TEST_F(UtilitiesTests, PoolCountsElementsAndRefusesTheSameReleaseTwice)
{
    s_Gets = 0;
    auto* pool = InstancePool<IntList*>::New(&CountGet, nullptr);
    IntList* first = pool->Get();
    ASSERT_NE(nullptr, first);
    // The total is the sum of the two counts below it, here 1 = 1 + 0. A release moves an element
    // from active to inactive and leaves the total as it was.
    EXPECT_EQ(1, pool->GetTotalCreated());
    EXPECT_EQ(1, pool->GetActiveCount());
    EXPECT_EQ(0, pool->GetInactiveCount());
    pool->Release(first);
    EXPECT_EQ(0, pool->GetActiveCount());
    EXPECT_EQ(1, pool->GetInactiveCount());
    EXPECT_TRUE(Errors().empty());

    // The element is already in the pool. The second release logs an error and does not raise, and
    // the pool stays as it was.
    pool->Release(first);
    EXPECT_EQ(std::vector<std::string>{CanvasUI::kPoolDoubleRelease}, Errors());
    EXPECT_EQ(1, pool->GetInactiveCount()) << "pushed twice: two callers would share it";
    // The first get takes the one waiting element and leaves the pool empty, so the next has to
    // create one and the total rises to 2.
    EXPECT_EQ(first, pool->Get());
    EXPECT_NE(first, pool->Get()) << "the second get makes a new element";
    EXPECT_EQ(2, pool->GetTotalCreated());
    // The callback ran for the reused element as well as for the two new ones.
    EXPECT_EQ(3, s_Gets);
}

TEST_F(UtilitiesTests, SharedListsComeBackEmptyWithTheirCapacity)
{
    IntList* list = CanvasUI::SharedListPool<int32_t>::Get();
    // Forty items make the list grow, so the capacity noted below is one that a fresh list would
    // not be expected to have.
    for (int32_t i = 0; i < 40; ++i)
        list->Add(i);
    const int32_t capacity = list->Capacity();
    CanvasUI::SharedListPool<int32_t>::Release(list);
    IntList* again = CanvasUI::SharedListPool<int32_t>::Get();
    // The list released last is handed out first, which is why the same object comes back.
    EXPECT_EQ(list, again);
    EXPECT_EQ(0, again->Count());
    EXPECT_EQ(capacity, again->Capacity());
    // The pool is shared beyond this test, so the list is returned to it.
    CanvasUI::SharedListPool<int32_t>::Release(again);
}

TEST_F(UtilitiesTests, IndexedListRemovalMovesTheLastIntoTheHole)
{
    struct Case
    {
        const char* removed;
        const char* expected;
    };
    // Removing "b" or "a" moves "c", the last item, into the free place, so the order is not kept.
    // Removing "c" itself moves nothing.
    for (const Case& c : {Case{"b", "a@0 c@1 "}, Case{"a", "c@0 b@1 "}, Case{"c", "a@0 b@1 "}})
    {
        auto* set = StringSet::New();
        for (const char* name : {"a", "b", "c"})
            set->Add(Tarnix::String::New(name));
        // The argument is a new string object, so the item is found by its characters and not by
        // its address.
        EXPECT_TRUE(set->Remove(Tarnix::String::New(c.removed)));
        EXPECT_EQ(c.expected, Contents(set)) << "removing " << c.removed;
        // Removing an absent item only returns false, and its index entry is gone along with the
        // item.
        EXPECT_FALSE(set->Remove(Tarnix::String::New(c.removed)));
        EXPECT_EQ(-1, set->IndexOf(Tarnix::String::New(c.removed)));
    }
}

TEST_F(UtilitiesTests, IndexedListMembershipSortAndRefusals)
{
    auto* set = StringSet::New();
    for (const char* name : {"c", "a", "b"})
        EXPECT_TRUE(set->AddUnique(Tarnix::String::New(name)));
    EXPECT_FALSE(set->AddUnique(Tarnix::String::New("a")));
    EXPECT_EQ(3, set->Count());
    // Add and AddUnique differ in how they refuse: the first raises, the second returns false and
    // leaves the list alone.
    EXPECT_NE("", ScriptKitTest::Raised([&] { set->Add(Tarnix::String::New("a")); })) << "a duplicate add raises";

    // The items went in as c, a, b. Sorting has to renew the index too, or "a" would still be
    // reported at 1.
    set->Sort([](Tarnix::String* x, Tarnix::String* y) { return ScriptKitTest::Utf8(x).compare(ScriptKitTest::Utf8(y)); });
    EXPECT_EQ("a@0 b@1 c@2 ", Contents(set));
    // Replacing an item must drop the old one from the index and enter the new one at the same
    // place; the check for "b" below covers the first half.
    set->SetItem(1, Tarnix::String::New("z"));
    EXPECT_EQ("a@0 z@1 c@2 ", Contents(set));
    EXPECT_FALSE(set->Contains(Tarnix::String::New("b")));

    EXPECT_EQ("System.NotSupportedException: " + std::string(CanvasUI::kIndexedListInsert),
              ScriptKitTest::Raised([&] { set->Insert(0, Tarnix::String::New("q")); }));
    EXPECT_EQ("System.NotImplementedException: " + std::string(CanvasUI::kIndexedListEnumeration),
              ScriptKitTest::Raised([&] { set->GetEnumerator(); }));

    // The predicate accepts every item. A list emptied without its index would still claim to
    // contain "a".
    set->RemoveAll([](Tarnix::String*) { return true; });
    EXPECT_EQ(0, set->Count());
    EXPECT_FALSE(set->Contains(Tarnix::String::New("a")));
}

TEST_F(UtilitiesTests, TweenBeforeInitWarnsAndAppliesNothing)
{
    auto* driver = CanvasUI::TweenDriver<RecordingTween>::New();
    // Init has not been called, so there is nothing to run a coroutine on. The driver warns
    // instead of raising, and the tween never advances.
    driver->BeginTween(RecordingTween{1.0f, true, false});
    EXPECT_EQ(std::vector<std::string>{CanvasUI::kTweenWithoutContainer}, Warnings());
    EXPECT_TRUE(AdvancedFractions().empty());
}

TEST_F(UtilitiesTests, TweenOnAnInactiveContainerAppliesTheEndAtOnce)
{
    auto* host = NewComponent<CanvasUITest::TweenHost>("host");
    host->GetGameObject()->SetActive(false);
    auto* driver = CanvasUI::TweenDriver<RecordingTween>::New();
    driver->Init(host);
    driver->BeginTween(RecordingTween{1.0f, true, false});
    // The tween lasts 1, yet it gets a single step straight to its end, since no coroutine can run
    // on an inactive object.
    EXPECT_EQ(std::vector<float>{1.0f}, AdvancedFractions());
    EXPECT_EQ(nullptr, driver->m_Routine) << "no coroutine runs";
}

// Drives the routine by hand through MoveNext, with no host or driver, so that each step can be
// looked at alone.
TEST_F(UtilitiesTests, TweenRoutineSteps)
{
    struct Case
    {
        RecordingTween tween;
        std::vector<float> firstStep;
        bool goesOn;
    };
    const Case cases[] = {
        {{0.0f, true, false}, {1.0f}, false},  // duration 0: the end value once
        {{1.0f, false, false}, {}, false},     // no target: nothing applied
    };
    for (const Case& c : cases)
    {
        // The record is shared by the cases, so it is emptied before each one.
        AdvancedFractions().clear();
        auto* routine = CanvasUI::TweenRoutine<RecordingTween>::New(c.tween);
        EXPECT_EQ(c.goesOn, routine->MoveNext());
        EXPECT_EQ(c.firstStep, AdvancedFractions());
        EXPECT_FALSE(routine->MoveNext()) << "an ended routine stays ended";
        EXPECT_EQ(c.firstStep, AdvancedFractions());
    }
    auto* routine = CanvasUI::TweenRoutine<RecordingTween>::New(RecordingTween{1.0f, true, true});
    EXPECT_NE("", ScriptKitTest::Raised([&] { routine->Reset(); }));
}

TEST_F(UtilitiesTests, TweenOfDurationZeroOnAnActiveContainerAppliesOnce)
{
    auto* host = NewComponent<CanvasUITest::TweenHost>("host");
    auto* driver = CanvasUI::TweenDriver<RecordingTween>::New();
    driver->Init(host);
    driver->BeginTween(RecordingTween{0.0f, true, false});
    // The end value is already there when BeginTween returns: with no duration, the routine
    // finishes in its first step.
    EXPECT_EQ(std::vector<float>{1.0f}, AdvancedFractions());
    // Ending a tween that has already finished is allowed and logs nothing.
    driver->EndTween();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UtilitiesTests, SetIfChangedLeavesEqualValuesAlone)
{
    float value = 2.0f;
    EXPECT_FALSE(CanvasUI::PropertyChange::SetValueIfChanged(value, 2.0f));
    EXPECT_TRUE(CanvasUI::PropertyChange::SetValueIfChanged(value, 3.0f));
    EXPECT_EQ(3.0f, value);

    Tarnix::String* current = nullptr;
    EXPECT_FALSE(CanvasUI::PropertyChange::SetReferenceIfChanged(current, static_cast<Tarnix::String*>(nullptr)));
    EXPECT_TRUE(CanvasUI::PropertyChange::SetReferenceIfChanged(current, Tarnix::String::New("x")));
    Tarnix::String* first = current;
    EXPECT_FALSE(CanvasUI::PropertyChange::SetReferenceIfChanged(current, Tarnix::String::New("x"))) << "equal by the string's own equality";
    // The old string object stays in place, because an equal value is not stored again.
    EXPECT_EQ(first, current);
    EXPECT_TRUE(CanvasUI::PropertyChange::SetReferenceIfChanged(current, static_cast<Tarnix::String*>(nullptr)));

    TE::Color color{1, 0, 0, 1};
    EXPECT_FALSE(CanvasUI::PropertyChange::SetColorIfChanged(color, TE::Color{1, 0, 0, 1}));
    // Only the alpha differs, which is enough to count as a change.
    EXPECT_TRUE(CanvasUI::PropertyChange::SetColorIfChanged(color, TE::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(0.5f, color.a);
}

TEST_F(UtilitiesTests, FindOrAddComponentKeepsALiveOneAndAddsOtherwise)
{
    TE::GameObject* object = NewWrapped("holder");
    auto* added = CanvasUI::FindOrAddComponent<CanvasUITest::TweenHost>(object);
    ASSERT_TRUE(CanvasUI::IsAlive(added));
    // The second call finds the component added by the first and does not add another.
    EXPECT_EQ(added, CanvasUI::FindOrAddComponent<CanvasUITest::TweenHost>(object));
    EXPECT_FALSE(added->IsDestroyed());
    EXPECT_TRUE(added->IsActive());
    // A disabled component is not active, even though its object has not been switched off.
    added->SetEnabled(false);
    EXPECT_FALSE(added->IsActive());
}
} // namespace
