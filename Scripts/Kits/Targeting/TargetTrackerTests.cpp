// Trackers, their detection areas and collision trackers over the physics double: trigger and
// collision messages are sent by name as the physics would send them.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/CollisionTargetTracker.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTestSupport.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <gtest/gtest.h>

namespace
{
namespace TE = TrelmEngine;
using namespace Targeting;
using namespace TargetingTest;
using EngineObjectsTest::Calls;
using EngineObjectsTest::Take;

struct TrackerTests : TargetingFixture
{
    // A tracker on an object at the origin, woken and enabled with the settings.
    TargetTracker* NewTracker(const char* name, int32_t shape = 2, TE::Vector3 range = {1, 1, 1})
    {
        TE::GameObject* object = NewInactive(name);
        auto* tracker = object->AddComponent<TargetTracker>();
        tracker->m_AreaShape = shape;
        tracker->m_Range = range;
        tracker->m_TargetLayers.m_Mask = 1;
        object->SetActive(true);
        return tracker;
    }
    TE::GameObject* AreaObject(TargetTracker* tracker) { return tracker->m_Area->GetGameObject(); }
    TestCollider* AreaCollider(TargetTracker* tracker) { return AreaObject(tracker)->GetComponent<TestCollider>(); }
};

// Wake builds a child named after the tracker with a trigger collider and a kinematic body;
// the collider's size follows the shape from range (1, 2, 3).
TEST_F(TrackerTests, WakeBuildsATriggerAreaSizedByShape)
{
    const struct
    {
        int32_t shape;
        float radius, height;
        TE::Vector3 size;
    } rows[] = {
        {0, 1, 4, {0, 0, 0}},
        {1, 0, 0, {2, 2, 6}},
        {2, 1, 0, {0, 0, 0}},
    };
    for (const auto& row : rows)
    {
        TargetTracker* tracker = NewTracker("Tower", row.shape, {1, 2, 3});
        ASSERT_TRUE(IsLive(tracker->m_Area));
        TE::GameObject* area = AreaObject(tracker);
        EXPECT_EQ(std::string("Tower") + kAreaNameSuffix, NameOf(area));
        EXPECT_EQ(tracker->GetTransform(), area->GetTransform()->GetParent());
        EXPECT_TRUE(tracker->m_Area->GetEnabled());
        TestCollider* collider = AreaCollider(tracker);
        ASSERT_NE(nullptr, collider);
        EXPECT_EQ(row.shape, collider->m_Shape);
        EXPECT_TRUE(collider->m_IsTrigger);
        EXPECT_FLOAT_EQ(row.radius, collider->m_Radius) << row.shape;
        EXPECT_FLOAT_EQ(row.height, collider->m_Height) << row.shape;
        EXPECT_FLOAT_EQ(row.size.x, collider->m_Size.x);
        EXPECT_FLOAT_EQ(row.size.z, collider->m_Size.z);
        EXPECT_TRUE(area->GetComponent<TestRigidbody>()->m_Kinematic);
    }
    EXPECT_FLOAT_EQ(0.7f, TargetTracker::GetDefaultGizmoColor().g);
}

// A shape written at run time swaps the collider for a trigger of the new kind at its default
// size; the next range write sizes it. Offsets and layer reach the area object.
TEST_F(TrackerTests, ShapeAndOffsetsWrittenAtRunTimeReachTheArea)
{
    TargetTracker* tracker = NewTracker("Tower", 2, {1, 2, 3});
    tracker->SetAreaShape(1);
    TestCollider* box = AreaCollider(tracker);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1, box->m_Shape);
    EXPECT_TRUE(box->m_IsTrigger);
    EXPECT_FLOAT_EQ(0.0f, box->m_Size.x) << "default size until range is written";
    EXPECT_EQ(1, static_cast<int>(AreaObject(tracker)->GetComponents<TestCollider>()->GetLength()));
    tracker->SetRange({1, 2, 3});
    EXPECT_FLOAT_EQ(6.0f, box->m_Size.z);

    tracker->SetAreaPositionOffset({0, 2, 0});
    tracker->SetAreaLayer(5);
    EXPECT_FLOAT_EQ(2.0f, AreaObject(tracker)->GetTransform()->GetLocalPosition().y);
    EXPECT_EQ(5, AreaObject(tracker)->GetLayer());

    // An unknown shape leaves no collider: the range write warns, the area is still marked.
    TestLogCapture log;
    tracker->m_Area->m_Dirty = false;
    tracker->SetAreaShape(7);
    tracker->m_Area->m_Dirty = false;
    tracker->SetRange({1, 1, 1});
    EXPECT_EQ((std::vector<std::string>{kUnsupportedColliderWarning}), PoolingTest::OfLevel(log, "warning"));
    EXPECT_TRUE(tracker->m_Area->m_Dirty);
}

// Enters of targetables on the layers are listed and told; others are ignored; exits remove.
TEST_F(TrackerTests, TriggerEntersListTargetablesOfTheLayers)
{
    TargetTracker* tracker = NewTracker("Tower");
    Targetable* near = NewTarget("Near", {1, 0, 0});
    Targetable* other = NewTarget("OtherLayer", {1, 0, 0}, 3);
    Targetable* off = NewTarget("Off", {1, 0, 0});
    off->m_IsTargetable = false;
    TE::GameObject* bare = NewWrapped("Bare");
    bare->AddComponent<TestCollider>();
    near->AddOnDetected(Listen<DetectedHandler>("detected", "Source", 1));
    near->AddOnNotDetected(Listen<DetectedHandler>("not detected", "Source", 1));

    for (TE::Component* each : {static_cast<TE::Component*>(near), static_cast<TE::Component*>(other), static_cast<TE::Component*>(off),
                                static_cast<TE::Component*>(bare->GetTransform())})
        Enter(AreaObject(tracker), each);
    EXPECT_EQ((Calls{"detected Tower"}), Take());
    EXPECT_EQ(1, tracker->m_Area->GetCount());
    EXPECT_EQ(1, near->m_Areas->Count());
    EXPECT_EQ("Near", Names(tracker->GetTargets()));
    EXPECT_EQ(tracker, tracker->GetTargets()->Count() ? (*tracker->GetTargets())[0].targetTracker : nullptr);
    Tarnix::IEnumerator* records = tracker->m_Area->GetEnumerator();
    auto* enumerator = reinterpret_cast<AreaEnumerator*>(records);
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_TRUE(Tarnix::UnboxAs<Target>(enumerator->GetCurrent()) == Target::Make(near->GetTransform(), nullptr));
    EXPECT_FALSE(enumerator->MoveNext());

    Exit(AreaObject(tracker), near);
    EXPECT_EQ((Calls{"not detected Tower"}), Take());
    EXPECT_EQ(0, tracker->m_Area->GetCount());
    EXPECT_EQ(0, near->m_Areas->Count());
}

// numberOfTargets 0 and an empty area give an empty list without the filter; 3 with 2 listed
// gives both; -1 all; any other negative none. Every read returns the same list, rebuilt.
TEST_F(TrackerTests, TargetsReadCopiesTheWantedCountAndFilters)
{
    TargetTracker* tracker = NewTracker("Tower");
    tracker->AddTargetsFilter(Listen<TargetListFilter>("filter", "List", 1));
    TargetList* first = tracker->GetTargets();
    EXPECT_EQ(0, first->Count());
    EXPECT_EQ(Calls{}, Take()) << "empty area: no filter call";

    Enter(AreaObject(tracker), NewTarget("A", {1, 0, 0}));
    Enter(AreaObject(tracker), NewTarget("B", {2, 0, 0}));
    const struct
    {
        int32_t wanted;
        const char* names;
        bool filtered;
    } rows[] = {{0, "", false}, {3, "A, B", true}, {1, "A", true}, {-1, "A, B", true}, {-2, "", true}};
    for (const auto& row : rows)
    {
        tracker->m_NumberOfTargets = row.wanted;
        TargetList* read = tracker->GetTargets();
        EXPECT_EQ(first, read) << "one list object";
        EXPECT_EQ(row.names, Names(read)) << row.wanted;
        EXPECT_EQ(row.filtered ? 1u : 0u, Take().size()) << row.wanted;
    }

    // The filter edits the list in place; a held list sees the next read rebuild it.
    tracker->m_NumberOfTargets = -1;
    TargetingListener::s_OnList = [](const std::string&, TargetList* list) { list->RemoveAt(0); };
    EXPECT_EQ("B", Names(tracker->GetTargets()));
    TargetingListener::s_OnList = nullptr;
    EXPECT_EQ("B", Names(first));
    tracker->GetTargets();
    EXPECT_EQ("A, B", Names(first)) << "the held list, rebuilt";
}

// The first enter into an empty area sorts at once (dirty); with updateInterval 0 later changes
// sort on the next pass only; a periodic sort follows moves when the interval counts down.
TEST_F(TrackerTests, TheAreaSortsAtOnceThenOnChangesAndOnItsInterval)
{
    TargetTracker* tracker = NewTracker("Tower");
    tracker->m_NumberOfTargets = -1;
    tracker->m_UpdateInterval = 0.0f;
    Targetable* far = NewTarget("Far", {5, 0, 0});
    Targetable* near = NewTarget("Near", {1, 0, 0});
    Enter(AreaObject(tracker), far);
    Enter(AreaObject(tracker), near);
    EXPECT_EQ("Far, Near", Names(tracker->m_Area->m_Targets)) << "the first pass sorted one record";
    EXPECT_TRUE(tracker->m_Area->m_Dirty);
    Step();
    EXPECT_EQ("Near, Far", Names(tracker->m_Area->m_Targets));
    EXPECT_FALSE(tracker->m_Area->m_Dirty);
    near->GetTransform()->SetPosition({9, 0, 0});
    Steps(3);
    EXPECT_EQ("Near, Far", Names(tracker->m_Area->m_Targets)) << "interval 0: moves alone do not sort";

    tracker->m_UpdateInterval = 0.5f;
    tracker->SetSortingStyle(1);
    Steps(4);
    EXPECT_EQ("Far, Near", Names(tracker->m_Area->m_Targets));
    far->GetTransform()->SetPosition({20, 0, 0});
    Steps(8);
    EXPECT_EQ("Near, Far", Names(tracker->m_Area->m_Targets)) << "the countdown re-sorts";
    EXPECT_NE(std::string::npos, Utf8(tracker->m_Area->ToString()).find("Near (layer Default) sqrDist 81"));
}

// One object entering with two colliders is listed twice, each exit removes one; a destroyed
// object's record is removed quietly; removing what is not listed changes nothing.
TEST_F(TrackerTests, RecordsPerColliderAndQuietRemovals)
{
    TargetTracker* tracker = NewTracker("Tower");
    Area* area = tracker->m_Area;
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    ship->AddOnNotDetected(Listen<DetectedHandler>("not detected", "Source", 1));
    TE::GameObject* hull = NewWrapped("Hull");
    hull->GetTransform()->SetParent(ship->GetTransform());
    hull->AddComponent<TestCollider>();
    Enter(AreaObject(tracker), ship);
    area->Add(Target::Make(ship->GetTransform(), tracker));
    EXPECT_EQ(2, area->GetCount());
    EXPECT_EQ(2, ship->m_Areas->Count());
    EXPECT_TRUE(area->Remove(Target::Make(ship->GetTransform(), tracker)));
    EXPECT_TRUE(area->ContainsTransform(ship->GetTransform()));
    Exit(AreaObject(tracker), ship);
    EXPECT_EQ(0, area->GetCount());
    EXPECT_EQ((Calls{"not detected Tower", "not detected Tower"}), Take());

    Targetable* lost = NewTarget("Lost", {1, 0, 0});
    lost->AddOnNotDetected(Listen<DetectedHandler>("not detected", "Source", 1));
    Enter(AreaObject(tracker), lost);
    const Target record = (*area->m_Targets)[0];
    lost->m_Areas->Clear(); // its own clean-up would have left the area first
    TE::Object::DestroyImmediate(lost->GetGameObject());
    EXPECT_FALSE(area->Remove(record));
    EXPECT_EQ(0, area->GetCount());
    EXPECT_EQ(Calls{}, Take());

    EXPECT_FALSE(area->RemoveTransform(NewWrapped("Stranger")->GetTransform()));
    EXPECT_FALSE(area->Remove(Target::Null));
    EXPECT_EQ(0, area->GetCount());
    EXPECT_EQ("System.NotImplementedException: " + std::string(kAreaIndexerWriteMessage),
              EngineObjectsTest::Raised([&] { area->SetItem(0, Target::Null); }));
}

// Disabling the tracker tells every listed targetable and turns the area off; a targetable
// disabled while listed by two areas leaves both, each with its tracker.
TEST_F(TrackerTests, DisablingTrackersAndTargetablesEmptiesTheAreas)
{
    TargetTracker* east = NewTracker("East");
    TargetTracker* west = NewTracker("West");
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    ship->AddOnNotDetected(Listen<DetectedHandler>("not detected", "Source", 1));
    Enter(AreaObject(east), ship);
    Enter(AreaObject(west), ship);
    ship->SetEnabled(false);
    EXPECT_EQ((Calls{"not detected East", "not detected West"}), Take());
    EXPECT_EQ(0, ship->m_Areas->Count());
    EXPECT_EQ(0, east->m_Area->GetCount());

    ship->SetEnabled(true);
    Enter(AreaObject(east), ship);
    // A listener that destroys the tracker from inside the clear.
    TargetingListener::s_Hook = [east] { TE::Object::DestroyImmediate(east->GetGameObject()); };
    east->SetEnabled(false);
    EXPECT_EQ((Calls{"not detected East"}), Take());
    EXPECT_FALSE(IsLive(east));
}

// A targetable that destroys the tracker from its detection listener: the area stops there.
TEST_F(TrackerTests, ADetectionListenerMayDestroyTheTracker)
{
    TargetTracker* tracker = NewTracker("Tower");
    Targetable* ship = NewTarget("Ship", {1, 0, 0});
    ship->AddOnDetected(Listen<DetectedHandler>("detected", "Source", 1));
    TargetingListener::s_Hook = [tracker] { TE::Object::DestroyImmediate(tracker->GetGameObject()); };
    Enter(AreaObject(tracker), ship);
    EXPECT_EQ((Calls{"detected Tower"}), Take());
    EXPECT_FALSE(IsLive(tracker));
    Steps(2);
}

// --- collision tracker ------------------------------------------------------------------------

struct CollisionTrackerTests : TargetingFixture
{
    CollisionTargetTracker* NewTracker(bool trigger = false)
    {
        TE::GameObject* object = NewInactive("Hull");
        object->AddComponent<TestCollider>()->m_IsTrigger = trigger;
        auto* tracker = object->AddComponent<CollisionTargetTracker>();
        tracker->m_TargetLayers.m_Mask = 1;
        tracker->m_NumberOfTargets = -1;
        object->SetActive(true);
        return tracker;
    }
};

// No area; two enters of one object list it once; an exit removes it a frame later, so an exit
// and an enter in one frame leave it listed until then.
TEST_F(CollisionTrackerTests, ContactsAreListedOnceAndLeaveAFrameAfterTheExit)
{
    CollisionTargetTracker* tracker = NewTracker();
    EXPECT_EQ(nullptr, tracker->m_Area);
    EXPECT_EQ(0, tracker->GetTransform()->GetChildCount()) << "no area child";
    Targetable* rock = NewTarget("Rock");
    CollisionEnter(tracker->GetGameObject(), rock);
    CollisionEnter(tracker->GetGameObject(), rock);
    EXPECT_EQ("Rock", Names(tracker->m_CollidedTargets));

    CollisionExit(tracker->GetGameObject(), rock);
    CollisionEnter(tracker->GetGameObject(), rock);
    EXPECT_EQ("Rock", Names(tracker->GetTargets()));
    Step();
    EXPECT_EQ("", Names(tracker->m_CollidedTargets)) << "the delayed removal took it";

    Targetable* off = NewTarget("Off");
    off->m_IsTargetable = false;
    CollisionEnter(tracker->GetGameObject(), off);
    CollisionEnter(tracker->GetGameObject(), NewTarget("OtherLayer", {0, 0, 0}, 4));
    CollisionExit(tracker->GetGameObject(), NewTarget("Stranger"));
    EXPECT_EQ(0, tracker->m_CollidedTargets->Count());
}

// A deactivated contact stays listed but is not reported; numberOfTargets 2 of three reports
// the first two in arrival order; 0 reports none without the filter.
TEST_F(CollisionTrackerTests, InactiveContactsAreKeptButNotReported)
{
    CollisionTargetTracker* tracker = NewTracker();
    tracker->AddTargetsFilter(Listen<TargetListFilter>("filter", "List", 1));
    Targetable* a = NewTarget("A");
    for (Targetable* each : {a, NewTarget("B"), NewTarget("C")})
        CollisionEnter(tracker->GetGameObject(), each);
    tracker->m_NumberOfTargets = 2;
    EXPECT_EQ("A, B", Names(tracker->GetTargets()));
    a->GetGameObject()->SetActive(false);
    EXPECT_EQ("B, C", Names(tracker->GetTargets()));
    EXPECT_EQ(3, tracker->m_CollidedTargets->Count());
    Take();
    tracker->m_NumberOfTargets = 0;
    EXPECT_EQ(0, tracker->GetTargets()->Count());
    EXPECT_EQ(Calls{}, Take());
}

// Wake reports a missing or trigger collider.
TEST_F(CollisionTrackerTests, WakeReportsAMissingOrTriggerCollider)
{
    {
        TestLogCapture log;
        NewTracker(true);
        EXPECT_EQ((std::vector<std::string>{kTriggerCollisionColliderError}), PoolingTest::OfLevel(log, "error"));
    }
    TestLogCapture log;
    NewWrapped("Bare")->AddComponent<CollisionTargetTracker>();
    EXPECT_EQ((std::vector<std::string>{kNoCollisionColliderError}), PoolingTest::OfLevel(log, "error"));
}
} // namespace
