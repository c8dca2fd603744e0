// The targeting kit's records, hit effects, sorting styles and targetables over real engine
// objects on the kits' test clock. The clean-up test lists targetables in areas of its own
// (TestArea, installed through DetectionAreaCalls in place of the kit's).
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/InstanceSpawner.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetComparer.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
namespace TE = TrelmEngine;
using namespace Targeting;
using EngineObjectsTest::Calls;
using EngineObjectsTest::Raised;
using EngineObjectsTest::Recorded;
using EngineObjectsTest::Take;

// Liveness is tested first, so a null or destroyed object gives "null" and its name is not read.
std::string ObjectName(TE::Object* object)
{
    return IsLive(object) ? Utf8(object->GetName()) : "null";
}

// Game.TestArea: a detection area's part the targetable's clean-up sees: its tracker, its records.
class TestArea : public TE::MonoBehaviour
{
    TARNIX_CLASS(TestArea, TE::MonoBehaviour)
public:
    // Links the two sides as a detection does: the record goes into the area's list and the area
    // into the targetable's. Both are done before OnDetected, so a listener that looks at either
    // list sees the finished state. Calling it twice for one targetable adds a second entry to
    // each list, as nothing here looks for duplicates.
    void List(Targetable* targetable)
    {
        if (m_Records == nullptr)
            Tarnix::Collector::StoreReference(&m_Records, TargetList::New());
        m_Records->Add(Target::Make(targetable->GetTransform(), m_Tracker));
        targetable->m_Areas->Add(this);
        targetable->OnDetected(m_Tracker);
    }

    // The source that both events name, and the component whose liveness decides whether the
    // clean-up may leave this area.
    TE::MonoBehaviour* m_Tracker;
    // Created by NewArea or by the first List. The count call below reads it without a null check,
    // so an area needs one of the two before a clean-up reaches it.
    TargetList* m_Records;
};

// Positional, in the order of the DetectionAreaCalls members: the number of records, whether the
// tracker is live, and the removal of a targetable from the area.
const DetectionAreaCalls kTestAreaCalls = {
    [](TE::MonoBehaviour* area) { return static_cast<TestArea*>(area)->m_Records->Count(); },
    [](TE::MonoBehaviour* area) { return IsLive(static_cast<TestArea*>(area)->m_Tracker); },
    [](TE::MonoBehaviour* area, Targetable* targetable) {
        auto* testArea = static_cast<TestArea*>(area);
        // A freshly made record finds the stored one because equality looks at the game object
        // alone.
        testArea->m_Records->Remove(Target::Make(targetable->GetTransform(), testArea->m_Tracker));
        targetable->m_Areas->Remove(area);
        // Raised last, when neither list holds the pair any more. A listener that destroys the
        // targetable here therefore starts from a state in which this area has already been left.
        targetable->OnNotDetected(testArea->m_Tracker);
    },
};

// Game.TargetingProbe: the events' listeners; each records and runs the hook once.
class TargetingProbe : public Tarnix::Object
{
    TARNIX_CLASS(TargetingProbe, Tarnix::Object)
public:
    static void Detected(TE::MonoBehaviour* source) { Record("detected by " + ObjectName(source)); }
    static void NotDetected(TE::MonoBehaviour* source) { Record("not detected by " + ObjectName(source)); }
    // Keeps the list pointer for identity checks and logs the effect names separated by spaces:
    // effects "burn" and "slow" on Ship give "hit Ship with burn slow".
    static void Hit(HitEffectList* effects, Target target)
    {
        s_HitLists.push_back(effects);
        std::string names;
        for (int32_t i = 0; i < effects->Count(); ++i)
            names += (i == 0 ? "" : " ") + Utf8((*effects)[i].name);
        Record("hit " + ObjectName(target.gameObject) + " with " + names);
    }
    static void HitCollider(HitEffectList* effects, Target target, TE::Component* collider)
    {
        s_HitLists.push_back(effects);
        Record("hit " + ObjectName(target.gameObject) + " by " + ObjectName(collider));
    }
    // The entry is logged first and the hook is cleared before it runs, so events raised from
    // inside the hook are logged after this entry and do not run it a second time.
    static void Record(const std::string& what)
    {
        Recorded().push_back(what);
        std::function<void()> hook = std::move(s_Hook);
        s_Hook = nullptr;
        if (hook)
            hook();
    }
    // Set by a test to act in the middle of an event, for example to destroy the targetable while
    // its listeners are still being called. It serves one event and must be set again for the
    // next.
    static inline std::function<void()> s_Hook;
    // Not a root: the lists are read within the test step that recorded them.
    static inline std::vector<HitEffectList*> s_HitLists;
};

void RegisterOnce()
{
    // The initializer runs once per process, while SetUp calls this function for each test. The
    // names given here are the ones Listener looks up.
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(kGameImageFileName);
        ClassBuilder<TestArea>(game, "Game", "TestArea")
            .Field("m_Tracker", &TestArea::m_Tracker)
            .Field("m_Records", &TestArea::m_Records);
        ClassBuilder<TargetingProbe>(game, "Game", "TargetingProbe")
            .Method("Detected", &TargetingProbe::Detected)
            .Method("NotDetected", &TargetingProbe::NotDetected)
            .Method("Hit", &TargetingProbe::Hit)
            .Method("HitCollider", &TargetingProbe::HitCollider);
        return true;
    }();
    (void)s_Registered;
}

// Each call makes a new delegate over the same static method. The hit test relies on two such
// delegates being equal when it removes one by passing another.
template<class D>
D* Listener(const char* method, int parameters)
{
    return PoolingTest::StaticDelegate<D>(TargetingProbe::StaticClass(), method, parameters);
}

// The default start of 0 means "not stamped": the time left is then counted from time 0, not from
// the moment the effect was made.
HitEffect Effect(const char* name, float value, float duration, float startTime = 0.0f)
{
    return HitEffect{Text(name), value, duration, startTime};
}

struct TargetingTests : PoolingTest::PoolFixture
{
    void SetUp() override
    {
        // The base set-up comes first, as registration needs the game image to be found and the
        // later lines need the registered classes.
        PoolFixture::SetUp();
        RegisterOnce();
        TargetingProbe::s_Hook = nullptr;
        TargetingProbe::s_HitLists.clear();
        // Replaces the kit's calls, whose areas are of another type; the clean-up then hands its
        // TestArea objects to functions that can cast them.
        SetDetectionAreaCalls(&kTestAreaCalls);
    }
    void TearDown() override
    {
        // A hook left unused by a test may capture that test's objects, so it must not reach the
        // teardown or the next test.
        TargetingProbe::s_Hook = nullptr;
        TargetingProbe::s_HitLists.clear();
        PoolFixture::TearDown();
        // Restored after the base teardown, so targetables that are disabled or destroyed during
        // it still go through the TestArea calls that match their areas.
        SetDetectionAreaCalls(&AreaCleanUpCalls());
    }
    Targetable* NewTargetable(const char* name, TE::Vector3 position = {0, 0, 0})
    {
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetPosition(position);
        return object->AddComponent<Targetable>();
    }
    // The object carries two TestArea components: the first is the area, the second only plays the
    // tracker. As they are separate components, a test can destroy the tracker and leave the area
    // alive, and since they share an object, events name the tracker by the name passed in.
    TestArea* NewArea(const char* trackerName)
    {
        TE::GameObject* tracker = NewWrapped(trackerName);
        auto* area = tracker->AddComponent<TestArea>();
        Tarnix::Collector::StoreReference(&area->m_Tracker, tracker->AddComponent<TestArea>());
        Tarnix::Collector::StoreReference(&area->m_Records, TargetList::New());
        return area;
    }
};

// --- records ----------------------------------------------------------------------------------

// A record names its object; equality is the game object's alone, so destroyed objects' records
// equal each other and Target::Null, and lists find records by it.
TEST_F(TargetingTests, TargetRecordsAreEqualByGameObject)
{
    TE::Transform* bare = NewWrapped("Bare")->GetTransform();
    Targetable* marked = NewTargetable("Marked");
    TE::MonoBehaviour* tracker = NewWrapped("Tracker")->AddComponent<TestArea>();

    // Make looks the Targetable up on the transform's object, so an object without one still gives
    // a usable record, with a null targetable. The fire controller and projectile stay null as
    // well.
    const Target plain = Target::Make(bare, tracker);
    EXPECT_EQ(nullptr, plain.targetable);
    EXPECT_EQ(bare->GetGameObject(), plain.gameObject);
    EXPECT_EQ(tracker, plain.targetTracker);
    EXPECT_EQ(nullptr, plain.fireController);
    EXPECT_EQ(nullptr, plain.projectile);
    const Target withTargetable = Target::Make(marked->GetTransform(), nullptr);
    EXPECT_EQ(marked, withTargetable.targetable);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([] { Target::Make(nullptr, nullptr); }));

    EXPECT_TRUE(plain == Target::Make(bare, nullptr)) << "the tracker takes no part";
    EXPECT_TRUE(plain != withTargetable);
    EXPECT_FALSE(plain == Target::Null);
    EXPECT_TRUE(plain.IsValid());
    // Equal records must hash alike, even when one has a tracker and the other none.
    EXPECT_EQ(plain.GetHashCode(), Target::Make(bare, nullptr).GetHashCode());
    EXPECT_FALSE(plain.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_TRUE(plain.Equals(Tarnix::Box(Target::Make(bare, nullptr))));
    // An object of another type raises a cast error, while a null object above simply compares as
    // unequal.
    EXPECT_EQ("System.InvalidCastException: Specified cast is not valid.", Raised([&] { plain.Equals(Text("Bare")); }));

    TargetList* list = TargetList::New();
    // The record of the live object goes in first, so the removal at the end of the test has to
    // pass over it to reach the destroyed one.
    list->Add(withTargetable);
    list->Add(plain);
    EXPECT_TRUE(list->Contains(Target::Make(bare, tracker)));

    // Validity and equality part here: deactivating the object makes the record invalid, but only
    // destroying it makes the record equal to Target::Null.
    bare->GetGameObject()->SetActive(false);
    EXPECT_FALSE(plain.IsValid());
    TE::Object::DestroyImmediate(bare->GetGameObject());
    EXPECT_TRUE(plain == Target::Null);
    EXPECT_FALSE(plain.IsValid());
    // The hash follows the object's liveness too, so a record's hash changes when its object is
    // destroyed. A record used as a hash key would no longer be found under its old hash.
    EXPECT_EQ(Target::Null.GetHashCode(), plain.GetHashCode());
    EXPECT_TRUE(list->Remove(Target::Null)) << "the destroyed object's record";
    EXPECT_EQ(1, list->Count());
}

// Names in order; a record whose transform is gone leaves its empty entry at the end.
TEST_F(TargetingTests, TargetListTextSkipsGoneTransformsToTheEnd)
{
    TargetList* list = TargetList::New();
    EXPECT_EQ("", Utf8(TargetLists::ToString(list)));
    TE::Transform* gone = NewWrapped("Gone")->GetTransform();
    for (TE::Transform* transform : {NewWrapped("A")->GetTransform(), gone, NewWrapped("C")->GetTransform()})
        list->Add(Target::Make(transform, nullptr));
    EXPECT_EQ("A, Gone, C", Utf8(TargetLists::ToString(list)));
    TE::Object::DestroyImmediate(gone->GetGameObject());
    // There are still three entries: the two live names move up and the third stays an empty
    // string, which leaves the trailing separator.
    EXPECT_EQ("A, C, ", Utf8(TargetLists::ToString(list)));
}

// --- hit effects ------------------------------------------------------------------------------

TEST_F(TargetingTests, TimeLeftIsNeverNegative)
{
    // Eight frames of 0.25 s add 2 s. The rows need a time above 1, so that the unstamped 1 s
    // effect is over, and below 5, so that the unstamped 5 s effect still has time left.
    Frames(8);
    const float now = Now();
    ASSERT_GT(now, 2.0f);
    const struct
    {
        // Time left is start + duration - now, held at 0. A start of now - 1 with duration 3
        // leaves 2; duration 1 ends exactly now and leaves 0; a start of now - 5 ended 4 s ago and
        // leaves 0, not -4.
        HitEffect effect;
        float left;
    } rows[] = {
        {Effect("burn", 1, 3, now - 1), 2},
        {Effect("burn", 1, 1, now - 1), 0},
        {Effect("burn", 1, 1, now - 5), 0},
        {Effect("unstamped", 1, 5), 5 - now},
        {Effect("unstamped", 1, 1), 0},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.left, row.effect.GetTimeLeft()) << Utf8(row.effect.ToString());
    // The effect ended at 0.25 + 0.5 = 0.75 s, well before now, so the text does not depend on the
    // exact time.
    EXPECT_EQ("old: value 1, duration 0.5, start 0.25, left 0", Utf8(Effect("old", 1, 0.5f, 0.25f).ToString()));
}

// Stamping copies; two reads of the stored settings are two lists with equal contents; a write
// replaces the settings; a null write raises and keeps them.
TEST_F(TargetingTests, HitEffectListsCopyStampAndRoundTripThroughSettings)
{
    // Takes the time past 0.75 s, when the later of the two effects below ends; the expected text
    // can then say "left 0" for both.
    Frames(4);
    HitEffectList* effects = HitEffectLists::New();
    effects->Add(Effect("slow", 0.5f, 0.5f));
    effects->Add(Effect("burn", 3, 0.5f, 0.25f));
    // Stamping overwrites a start time that is already set: the second effect goes from 0.25 to
    // now in the copy and keeps 0.25 in the source.
    HitEffectList* stamped = HitEffectLists::CopyWithStartTime(effects);
    ASSERT_NE(effects, stamped);
    EXPECT_FLOAT_EQ(0.0f, (*effects)[0].startTime);
    EXPECT_FLOAT_EQ(0.25f, (*effects)[1].startTime);
    EXPECT_FLOAT_EQ(Now(), (*stamped)[0].startTime);
    EXPECT_FLOAT_EQ(Now(), (*stamped)[1].startTime);
    EXPECT_EQ("slow: value 0.5, duration 0.5, start 0, left 0, burn: value 3, duration 0.5, start 0.25, left 0",
              Utf8(HitEffectLists::ToString(effects)));

    // NewObject alone does not give the default name; the constructor is run explicitly to check
    // what a newly added setting holds.
    auto* fresh = static_cast<HitEffectSetting*>(HitEffectSetting::StaticClass()->NewObject());
    HitEffectSetting::StaticClass()->RunDefaultConstructor(fresh);
    EXPECT_EQ(kDefaultHitEffectName, Utf8(fresh->m_Name));

    HitEffectSettings* settings = HitEffectSettings::New();
    HitEffectLists::Write(settings, stamped);
    ASSERT_EQ(2, settings->Count());
    HitEffectList* first = HitEffectLists::Read(settings);
    HitEffectList* second = HitEffectLists::Read(settings);
    ASSERT_NE(first, second);
    EXPECT_EQ(Utf8(HitEffectLists::ToString(first)), Utf8(HitEffectLists::ToString(second)));
    // The list that was written had stamped effects, so the 0 shows that the stamp is dropped on
    // the way into the settings.
    EXPECT_FLOAT_EQ(0.0f, (*first)[0].startTime) << "settings keep no start time";
    (*first)[0].value = 99;
    // Edits the first copy in both ways, a changed value and a removed element; the next two reads
    // still see 0.5 and two entries, so reads share nothing with the settings.
    first->RemoveAt(1);
    EXPECT_FLOAT_EQ(0.5f, (*HitEffectLists::Read(settings))[0].value);
    EXPECT_EQ(2, HitEffectLists::Read(settings)->Count());

    // The shortened copy replaces the two stored entries. If Write appended, the count would be 3.
    HitEffectLists::Write(settings, first);
    EXPECT_EQ(1, settings->Count());
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([&] { HitEffectLists::Write(settings, nullptr); }));
    // The null list has to be detected before the old settings are cleared, or this count would be
    // 0.
    EXPECT_EQ(1, settings->Count());
}

TEST_F(TargetingTests, InstanceSpawnerInstantiatesAndDestroys)
{
    TE::Transform* prefab = NewWrapped("Shell")->GetTransform();
    TE::Transform* instance = InstanceSpawner::Spawn(prefab, {1, 2, 3}, TE::Quaternion::Euler(0, 90, 0));
    ASSERT_TRUE(IsLive(instance));
    // The instance was not made through NewWrapped, so it is handed to the fixture explicitly.
    TrackObject(instance->GetGameObject());
    EXPECT_NE(prefab, instance);
    EXPECT_NEAR(2.0f, instance->GetPosition().y, 1e-5f);
    // Liveness is checked only after a frame has run, because an engine Destroy takes effect at
    // the end of the frame and not at once.
    InstanceSpawner::Despawn(instance);
    Frame();
    EXPECT_FALSE(IsLive(instance));
    EXPECT_TRUE(IsLive(prefab));
    // Only the fact that something is raised is checked, not its text.
    EXPECT_NE("", Raised([] { InstanceSpawner::Despawn(nullptr); }));
}

// --- sorting ----------------------------------------------------------------------------------

// The total order of the measures: NaN first and equal to NaN, -0 equal to 0.
TEST_F(TargetingTests, CompareTotalPutsNaNFirst)
{
    // Plain < is false both ways for NaN, which would make it equal to every number and break the
    // ordering a sort requires. Giving NaN a fixed place below -infinity keeps the order total.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float a, b;
        int32_t order;
    } rows[] = {
        {1, 2, -1}, {2, 1, 1}, {1, 1, 0}, {-0.0f, 0.0f, 0}, {nan, 1, -1}, {1, nan, 1}, {nan, nan, 0}, {nan, -inf, -1}, {-inf, nan, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.order, TargetComparer::CompareTotal(row.a, row.b)) << row.a << " " << row.b;
}

struct SortingTests : TargetingTests
{
    // The names of the records sorted by the style.
    std::vector<std::string> Sorted(int32_t style, std::vector<Targetable*> targetables)
    {
        // The reference is read when the comparer is made, so a test must set it before calling
        // Sorted.
        TargetComparer* comparer = TargetComparer::New(style, reference);
        std::vector<Target> records;
        for (Targetable* targetable : targetables)
            records.push_back(Target::Make(targetable->GetTransform(), nullptr));
        // Stable, so records that compare equal keep the order in which they were passed; a test
        // can tell a tie from an ordering by changing the input order.
        std::stable_sort(records.begin(), records.end(), [&](const Target& a, const Target& b) { return comparer->Compare(a, b) < 0; });
        std::vector<std::string> names;
        for (const Target& record : records)
            names.push_back(ObjectName(record.gameObject));
        return names;
    }
    // The point distances are measured from. The base fixture does not set it; each test assigns
    // its own object.
    TE::Transform* reference = nullptr;
};

// Squared distances 4, 1, 9; priorities 2, 5, 5 (and NaN); path measures.
TEST_F(SortingTests, StylesOrderByTheirMeasures)
{
    // The reference is at x = 1, and the targets are named after their squared distance to it: (3,
    // 0, 0) is 2 away and gives 4, (1, 1, 0) gives 1, (1, 0, -3) gives 9. Style 1 sorts these
    // upwards, style 2 downwards.
    reference = NewWrapped("Reference")->GetTransform();
    reference->SetPosition({1, 0, 0});
    Targetable* four = NewTargetable("4", {3, 0, 0});
    Targetable* one = NewTargetable("1", {1, 1, 0});
    Targetable* nine = NewTargetable("9", {1, 0, -3});
    using Names = std::vector<std::string>;
    EXPECT_EQ((Names{"1", "4", "9"}), Sorted(1, {four, one, nine}));
    EXPECT_EQ((Names{"9", "4", "1"}), Sorted(2, {four, one, nine}));

    four->SetPriority(2);
    one->SetPriority(5);
    nine->SetPriority(5);
    const Names highest = Sorted(5, {four, one, nine});
    // Style 5 puts the highest priority first. The other two tie at 5, so only the last place is
    // checked.
    EXPECT_EQ("4", highest[2]);
    // Style 6 puts the lowest first: priority 2 leads, and the tied 1 and 9 stay in the order they
    // were passed.
    EXPECT_EQ((Names{"4", "1", "9"}), Sorted(6, {one, four, nine}));
    // NaN replaces the 5 of the target that would otherwise tie, and it is passed last, so its
    // first place comes from the comparison and not from the input order.
    one->SetPriority(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ((Names{"1", "4", "9"}), Sorted(6, {four, nine, one})) << "NaN first";

    // Waypoints: 4 gets a path of 1 + 0 (two waypoints: no segment), 9 one of 4 + 9 (three: A, AB).
    four->m_Waypoints->Add({3, 1, 0});
    // The path measure is the squared way to the first waypoint plus the squared segments between
    // waypoints, except the last segment. From (3, 0, 0) to (3, 1, 0) is 1; the segment of 8 to
    // this point would add 64 but is not counted, so the result is 1.
    four->m_Waypoints->Add({3, 9, 0});
    nine->m_Waypoints->Add({1, 0, -1});
    nine->m_Waypoints->Add({1, 3, -1});
    // From (1, 0, -3) the way to the first waypoint is 2, squared 4, and the segment to the second
    // is 3, squared 9, which makes 13. The final segment of 51 is left out, and its size would
    // make an error obvious.
    nine->m_Waypoints->Add({1, 3, 50});
    EXPECT_FLOAT_EQ(1.0f, four->GetSqrDistToDestination());
    EXPECT_FLOAT_EQ(13.0f, nine->GetSqrDistToDestination());
    EXPECT_FLOAT_EQ(0.0f, one->GetSqrDistToDestination());
    EXPECT_EQ((Names{"1", "4", "9"}), Sorted(3, {nine, four, one})) << "no waypoints: 0 first";
    // Style 4 is the reverse of style 3, so the target without waypoints, measured as 0, comes
    // last.
    EXPECT_EQ((Names{"9", "4", "1"}), Sorted(4, {one, four, nine}));
}

// Style 0 and any value outside 1 to 6 raise on the first comparison, with their messages.
TEST_F(SortingTests, StyleNoneAndUnknownStylesRaise)
{
    reference = NewWrapped("Reference")->GetTransform();
    Targetable* a = NewTargetable("A");
    Targetable* b = NewTargetable("B");
    // Both records have a targetable, so the first two errors below can come only from the style.
    const Target first = Target::Make(a->GetTransform(), nullptr);
    const Target second = Target::Make(b->GetTransform(), nullptr);
    EXPECT_EQ(std::string("System.NotImplementedException: ") + kStyleNoneMessage,
              Raised([&] { TargetComparer::New(0, reference)->Compare(first, second); }));
    EXPECT_EQ("System.NotImplementedException: No sorting style has the value 9",
              Raised([&] { TargetComparer::New(9, reference)->Compare(first, second); }));
    // The reference object has no Targetable, so its record is made without error, and the failure
    // comes when style 6 asks for the priority.
    EXPECT_EQ("System.NullReferenceException: the target record has no targetable",
              Raised([&] { TargetComparer::New(6, reference)->Compare(first, Target::Make(reference, nullptr)); }));
}

// --- targetable -------------------------------------------------------------------------------

// onHit, then onHitCollider, both with one stamped copy; the list passed in stays; events add,
// replace and remove listeners.
TEST_F(TargetingTests, AHitRaisesOnHitThenOnHitColliderWithOneStampedCopy)
{
    // Moves the time away from 0, so a stamped start time can be told from the default.
    Frames(4);
    Targetable* targetable = NewTargetable("Ship");
    // The event takes any component, so a transform serves as the collider; only its object's name
    // is recorded.
    TE::Component* collider = NewWrapped("Shell")->GetTransform();
    targetable->AddOnHit(Listener<HitHandler>("Hit", 2));
    targetable->AddOnHitCollider(Listener<HitColliderHandler>("HitCollider", 3));
    HitEffectList* effects = HitEffectLists::New();
    effects->Add(Effect("burn", 2, 5));
    const Target record = Target::Make(targetable->GetTransform(), nullptr);
    Take();
    targetable->OnHit(effects, record, collider);
    EXPECT_EQ((Calls{"hit Ship with burn", "hit Ship by Shell"}), Take());
    ASSERT_EQ(2u, TargetingProbe::s_HitLists.size());
    // One list, not two equal ones: a change an onHit listener makes is visible to the
    // onHitCollider listeners.
    EXPECT_EQ(TargetingProbe::s_HitLists[0], TargetingProbe::s_HitLists[1]);
    EXPECT_NE(effects, TargetingProbe::s_HitLists[0]);
    EXPECT_FLOAT_EQ(Now(), (*TargetingProbe::s_HitLists[0])[0].startTime);
    EXPECT_FLOAT_EQ(0.0f, (*effects)[0].startTime);

    // Without the third argument the collider arrives as null, and onHitCollider is still raised.
    targetable->OnHit(effects, record);
    EXPECT_EQ((Calls{"hit Ship with burn", "hit Ship by null"}), Take());

    // Replace with two listeners, remove one: one hit record.
    targetable->SetOnHit(Listener<HitHandler>("Hit", 2));
    targetable->AddOnHit(Listener<HitHandler>("Hit", 2));
    // Takes away one of the two equal listeners. A removal that took both would leave nothing to
    // record.
    targetable->RemoveOnHit(Listener<HitHandler>("Hit", 2));
    // Setting null drops all listeners of this event, so the next hit records only what onHit
    // raises.
    targetable->SetOnHitCollider(nullptr);
    targetable->OnHit(effects, record);
    EXPECT_EQ(1u, Take().size());

    // A listener that destroys the targetable ends the hit.
    targetable->AddOnHitCollider(Listener<HitColliderHandler>("HitCollider", 3));
    // The hook runs inside the remaining onHit listener, before onHitCollider is raised. The
    // targetable is gone by then, so the listener just added is not called and one entry is
    // recorded instead of two.
    TargetingProbe::s_Hook = [targetable] { TE::Object::DestroyImmediate(targetable->GetGameObject()); };
    targetable->OnHit(effects, record);
    EXPECT_EQ(1u, Take().size());
    EXPECT_FALSE(IsLive(targetable));
}

TEST_F(TargetingTests, TargetableMeasuresDistanceFromItsTransform)
{
    Targetable* targetable = NewTargetable("Ship", {1, 2, 3});
    EXPECT_FLOAT_EQ(0.0f, targetable->GetSqrDistToPos({1, 2, 3}));
    // The offset is (3, 4, 0), so the result is 25, the squared distance and not 5.
    EXPECT_FLOAT_EQ(9.0f + 16.0f, targetable->GetSqrDistToPos({4, 6, 3}));
    EXPECT_TRUE(targetable->m_IsTargetable);
    EXPECT_FLOAT_EQ(0.0f, targetable->GetPriority());
}

// Disabled, a targetable leaves both areas that list it, each raising onNotDetected with its own
// tracker; an area without records or whose tracker is gone is skipped; a listener may destroy
// the targetable on the way.
TEST_F(TargetingTests, CleanUpLeavesEveryAreaWithALiveTracker)
{
    Targetable* targetable = NewTargetable("Ship");
    targetable->AddOnDetected(Listener<DetectedHandler>("Detected", 1));
    targetable->AddOnNotDetected(Listener<DetectedHandler>("NotDetected", 1));
    // Three areas list the targetable. The third loses its tracker, which shows that one area
    // being skipped does not keep the clean-up from the others.
    TestArea* east = NewArea("East");
    TestArea* west = NewArea("West");
    TestArea* orphan = NewArea("Orphan");
    east->List(targetable);
    west->List(targetable);
    orphan->List(targetable);
    EXPECT_EQ((Calls{"detected by East", "detected by West", "detected by Orphan"}), Take());
    // Destroys the tracker component alone; the area on the same object stays live and keeps its
    // records.
    TE::Object::DestroyImmediate(orphan->m_Tracker);

    // Clearing isTargetable stops nothing already listed.
    targetable->m_IsTargetable = false;
    EXPECT_EQ(3, targetable->m_Areas->Count());

    // Disabling is what starts the clean-up; clearing m_IsTargetable above left all three entries
    // in place.
    targetable->SetEnabled(false);
    EXPECT_EQ((Calls{"not detected by East", "not detected by West"}), Take());
    EXPECT_EQ(1, targetable->m_Areas->Count()) << "the orphaned area keeps its record";
    EXPECT_EQ(0, east->m_Records->Count());
    EXPECT_EQ(0, west->m_Records->Count());
    EXPECT_EQ(1, orphan->m_Records->Count());

    // Enabling does not bring the old listings back, so both areas must list the targetable again.
    // The orphaned area is still among its areas from the first round.
    targetable->SetEnabled(true);
    east->List(targetable);
    west->List(targetable);
    // Drops the two "detected" entries, so the next check sees the clean-up alone.
    Take();
    // The hook runs in the first onNotDetected, so the targetable is destroyed while its own
    // clean-up is still under way. Each area must still be reported exactly once: not lost because
    // the object is gone, and not repeated because destroying it also disables it.
    TargetingProbe::s_Hook = [targetable] { TE::Object::DestroyImmediate(targetable->GetGameObject()); };
    targetable->SetEnabled(false);
    EXPECT_EQ((Calls{"not detected by East", "not detected by West"}), Take()) << "it still leaves the other area";
    EXPECT_FALSE(IsLive(targetable));
    EXPECT_EQ(0, west->m_Records->Count());
}
} // namespace
