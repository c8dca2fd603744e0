// The step's reports: contact pairs found, kept and lost as the filter asked, with their points;
// triggers entered and left; pairs that lost a shape or an actor reported lost and flagged.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace KitReportsTests
{
constexpr float kReportStep = 0.02f;
constexpr uint16_t kContactFlags = kPairSolveContact | kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints;
// Persists is left out, so a body inside a trigger gives silent steps and StepUntilReport runs on
// until it leaves.
constexpr uint16_t kTriggerFlags = kPairNotifyTouchFound | kPairNotifyTouchLost;

// The filter is a plain function with no way to the fixture, so a test picks its contact events
// through this global, before the pair first meets.
uint16_t g_ContactFlags = kContactFlags;

// The attributes are joined, so a trigger on either side selects the trigger flags, whatever order
// the pair comes in.
uint16_t Reporting(FilterObjectAttributes a0, FilterData, FilterObjectAttributes a1, FilterData, uint16_t& pairFlags, const void*, uint32_t)
{
    pairFlags = ((a0 | a1) & kFilterObjectTrigger) ? kTriggerFlags : g_ContactFlags;
    return kFilterDefault;
}

// One reported pair, copied out of the callback so a test can check it after the step. For a
// trigger report, first is the trigger shape, second the shape that met it, headerFlags is 0 and
// points is empty. The shapes may already be removed: compare their addresses, don't dereference
// them.
struct Seen
{
    bool trigger;
    uint16_t events;
    const Shape* first;
    const Shape* second;
    uint16_t flags;
    uint16_t headerFlags;
    std::vector<ContactPairPoint> points;
};

class Recorder final : public SimulationEventCallback
{
public:
    void OnContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            Seen seen {false, pairs[i].events, pairs[i].shapes[0], pairs[i].shapes[1], pairs[i].flags, header.flags, {}};
            // ExtractContacts writes into the caller's buffer, so it is sized first; the returned
            // count must match the announced one.
            seen.points.resize(pairs[i].contactCount);
            EXPECT_EQ(pairs[i].contactCount, pairs[i].ExtractContacts(seen.points.data(), uint32_t(seen.points.size())));
            log.push_back(seen);
        }
    }
    void OnTrigger(const TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            log.push_back({true, pairs[i].status, pairs[i].triggerShape, pairs[i].otherShape, pairs[i].flags, 0, {}});
    }
    // Holds the reports of the latest step only, since StepUntilReport clears it before stepping.
    // A reference into it is dead after the next call.
    std::vector<Seen> log;
};

class KitReports : public KitFixture
{
protected:
    // The filter goes in with the scene description, so the base fixture's scene is released and
    // replaced rather than changed. Resetting the global keeps one test's choice of events from
    // leaking into the next.
    void SetUp() override
    {
        KitFixture::SetUp();
        scene->Release();
        SceneDesc desc;
        desc.gravity = {0, -9.81f, 0};
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = Reporting;
        scene = physics->CreateScene(desc);
        scene->SetEventCallback(&recorder);
        g_ContactFlags = kContactFlags;
    }
    // Adds a dynamic unit cube of mass 1 and lists it in actors. Mass and inertia come from the
    // attached shapes, so the shape is made before they are computed, and both before the actor
    // enters the scene.
    Actor* AddBox(const Transform& pose, Shape** shape = nullptr)
    {
        Actor* actor = physics->CreateRigidDynamic(pose);
        actors.push_back(actor);
        Shape* made = actor->CreateExclusiveShape(Geometry::Box({0.5f, 0.5f, 0.5f}), *material);
        if (shape)
            *shape = made;
        actor->UpdateMassAndInertia(1);
        scene->AddActor(*actor);
        return actor;
    }
    // Steps until the recorder saw something, at most `limit` steps; answers the steps taken.
    int StepUntilReport(int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            recorder.log.clear();
            EXPECT_TRUE(scene->Simulate(kReportStep, nullptr));
            EXPECT_TRUE(scene->FetchResults());
            if (!recorder.log.empty())
                return i;
        }
        // Silence gives -1, so tests use ASSERT_GT(..., 0) to demand a report and EXPECT_EQ(...,
        // -1) to demand none.
        return -1;
    }
    Recorder recorder;
};
}
using KitReportsTests::KitReports;
using KitReportsTests::Seen;
using KitReportsTests::g_ContactFlags;

TEST_F(KitReports, ContactsAreFoundKeptAndLostWithTheirPoints)
{
    Shape* ground = AddShape(Geometry::Box({10, 0.5f, 10}), Pose(0, 0, 0));
    Shape* boxShape = nullptr;
    // The ground's top is at 0.5 and the box's underside at 0.8: a fall of 0.3 takes about 0.25 s,
    // some 13 steps of the 100 allowed.
    Actor* box = AddBox(Pose(0, 1.3f, 0), &boxShape);
    ASSERT_GT(StepUntilReport(100), 0);
    ASSERT_EQ(recorder.log.size(), 1u);
    const Seen& found = recorder.log[0];
    EXPECT_FALSE(found.trigger);
    EXPECT_EQ(found.events, kPairNotifyTouchFound);
    // Kit order: the ground entered the scene first.
    EXPECT_EQ(found.first, ground);
    EXPECT_EQ(found.second, boxShape);
    EXPECT_EQ(found.flags & kContactHasImpulses, kContactHasImpulses);
    ASSERT_FALSE(found.points.empty());
    for (const ContactPairPoint& point : found.points)
    {
        // From the box (shape 1) towards the ground (shape 0): down.
        EXPECT_NEAR(point.normal.y, -1.0f, 1e-4f);
        EXPECT_NEAR(point.position.y, 0.5f, 0.05f);
        // A small positive separation passes, because a contact may be reported just before the
        // surfaces touch.
        EXPECT_LE(point.separation, 0.04f);
    }

    ASSERT_EQ(StepUntilReport(1), 1);
    EXPECT_EQ(recorder.log[0].events, kPairNotifyTouchPersists);

    // Thrown up and away: lost once, with no points.
    box->SetLinearVelocity({0, 20, 0});
    // At 20 a second the box rises about 0.4 a step. Persists reports may still come before the
    // contact breaks, so the loop below skips them.
    ASSERT_GT(StepUntilReport(3), 0);
    ASSERT_EQ(recorder.log.size(), 1u);
    while (recorder.log[0].events == kPairNotifyTouchPersists)
        ASSERT_GT(StepUntilReport(3), 0);
    EXPECT_EQ(recorder.log[0].events, kPairNotifyTouchLost);
    EXPECT_TRUE(recorder.log[0].points.empty());
    EXPECT_EQ(StepUntilReport(5), -1);
}

TEST_F(KitReports, OnlyTheEventsThePairAskedForAreReported)
{
    // Set after SetUp has reset it and before the shapes exist, so the pair is filtered with these
    // flags from the start.
    g_ContactFlags = kPairSolveContact | kPairNotifyTouchFound;
    AddShape(Geometry::Box({10, 0.5f, 10}), Pose(0, 0, 0));
    AddBox(Pose(0, 1.3f, 0));
    ASSERT_GT(StepUntilReport(100), 0);
    EXPECT_EQ(recorder.log[0].events, kPairNotifyTouchFound);
    EXPECT_TRUE(recorder.log[0].points.empty()) << "no points without the contact-points flag";
    EXPECT_EQ(StepUntilReport(10), -1) << "no persists";
}

TEST_F(KitReports, ATriggerIsEnteredAndLeftByABodyFallingThrough)
{
    Shape* trigger = AddShape(Geometry::Box({2, 0.5f, 2}), Pose(0, 5, 0));
    trigger->SetFlags(kTriggerShape | kSceneQueryShape);
    Shape* boxShape = nullptr;
    // The trigger spans y 4.5 to 5.5. The box enters after falling 1 (about 23 steps) and leaves
    // after falling 3 (about 39), as trigger pairs don't ask for contact solving.
    AddBox(Pose(0, 7, 0), &boxShape);
    ASSERT_GT(StepUntilReport(100), 0);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_TRUE(recorder.log[0].trigger);
    EXPECT_EQ(recorder.log[0].events, kPairNotifyTouchFound);
    EXPECT_EQ(recorder.log[0].first, trigger);
    EXPECT_EQ(recorder.log[0].second, boxShape);
    ASSERT_GT(StepUntilReport(100), 0);
    EXPECT_TRUE(recorder.log[0].trigger);
    EXPECT_EQ(recorder.log[0].events, kPairNotifyTouchLost);
    // No removal flag: the box left by moving, unlike the detached shape in the next test.
    EXPECT_EQ(recorder.log[0].flags, 0);
}

// The lost report of a removed shape comes with the next step and names it by address only.
TEST_F(KitReports, RemovedShapesAndActorsAreReportedLostAndFlagged)
{
    Shape* trigger = AddShape(Geometry::Box({2, 2, 2}), Pose(0, 0, 0));
    trigger->SetFlags(kTriggerShape | kSceneQueryShape);
    Shape* ground = AddShape(Geometry::Box({10, 0.5f, 10}), Pose(0, -2.5f, 0));
    Shape* boxShape = nullptr;
    // The underside starts at -2, exactly the ground's top and inside the trigger, so the box has
    // both a trigger and a contact pair to lose.
    Actor* box = AddBox(Pose(0, -1.5f, 0), &boxShape);
    ASSERT_GT(StepUntilReport(5), 0);
    while (recorder.log.size() < 2)
        ASSERT_GT(StepUntilReport(5), 0);

    box->DetachShape(*boxShape);
    ASSERT_EQ(StepUntilReport(1), 1);
    ASSERT_EQ(recorder.log.size(), 2u);
    // The fixed indices rely on trigger reports reaching the recorder before contact reports
    // within a step.
    const Seen& lostTrigger = recorder.log[0];
    EXPECT_TRUE(lostTrigger.trigger);
    EXPECT_EQ(lostTrigger.events, kPairNotifyTouchLost);
    EXPECT_EQ(lostTrigger.first, trigger);
    EXPECT_EQ(lostTrigger.second, boxShape);
    EXPECT_EQ(lostTrigger.flags, kTriggerRemovedShapeOther);
    const Seen& lostContact = recorder.log[1];
    EXPECT_FALSE(lostContact.trigger);
    EXPECT_EQ(lostContact.first, ground);
    EXPECT_EQ(lostContact.flags, kContactRemovedShape1);
    // Only the shape went; its actor is still in the scene, so the header carries no flag.
    EXPECT_EQ(lostContact.headerFlags, 0);

    // A whole actor: the header says so too.
    Shape* second = nullptr;
    // At z = 3 the box spans 2.5 to 3.5, outside the trigger's edge at 2, so its removal yields a
    // single contact report.
    Actor* other = AddBox(Pose(0, -1.5f, 3), &second);
    while (StepUntilReport(5) > 0 && recorder.log[0].events != kPairNotifyTouchPersists)
        ;
    // Taken off the list before its release here, so that nothing walking actors meets a released
    // one.
    actors.erase(std::find(actors.begin(), actors.end(), other));
    other->Release();
    ASSERT_EQ(StepUntilReport(1), 1);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0].events, kPairNotifyTouchLost);
    EXPECT_EQ(recorder.log[0].flags, kContactRemovedShape1);
    EXPECT_EQ(recorder.log[0].headerFlags, kContactRemovedActor1);
}

// A long list of overlapping static boxes (half of them triggers), moved every step as a
// scrolled list moves: the broad phase offers not one static pair, so none is made. A body
// among them meets each one, and a kinematic body meets them only when the scene asks for it.
TEST_F(KitReports, OverlappingStaticsAreNeverOfferedAsPairsYetMeetBodies)
{
    constexpr int kStatics = 2000;
    // The centres spread over only 0.2 while the boxes are 2 wide, so every two overlap: 2000 ·
    // 1999 / 2 = 1,999,000 possible pairs.
    for (int i = 0; i < kStatics; ++i)
    {
        Shape* shape = AddShape(Geometry::Box({1, 1, 1}), Pose(0.0001f * float(i), 0, 0));
        if (i % 2 == 1)
            shape->SetFlags(kTriggerShape | kSceneQueryShape);
    }
    const std::vector<Actor*> statics = actors;
    // Reading both the filter's count and the pair cache tells pairs that were never offered from
    // pairs offered and refused.
    const auto asked = [&] { return PhysicsKit::Impl(scene)->bullet->overlapFilter.Asked(); };
    const auto pairs = [&] { return PhysicsKit::Impl(scene)->bullet->broadphase.getOverlappingPairCache()->getNumOverlappingPairs(); };
    for (int step = 1; step <= 3; ++step)
    {
        for (size_t i = 0; i < statics.size(); ++i)
            statics[i]->SetGlobalPose(Pose(0.0001f * float(i), 0.01f * float(step), 0));
        // The result is ignored because silence is expected; the empty log is checked below.
        StepUntilReport(1);
    }
    EXPECT_EQ(asked(), 0u);
    EXPECT_EQ(pairs(), 0);
    EXPECT_TRUE(recorder.log.empty());

    Actor* body = AddBox(Pose(0, 0.5f, 0));
    body->SetActorFlag(kDisableGravity, true);
    ASSERT_EQ(StepUntilReport(1), 1);
    EXPECT_GE(asked(), uint64_t(kStatics));
    // Each static's object, and each trigger's own object besides.
    EXPECT_EQ(pairs(), kStatics + kStatics / 2);
    int triggers = 0, contacts = 0;
    for (const KitReportsTests::Seen& seen : recorder.log)
        (seen.trigger ? triggers : contacts) += seen.events == kPairNotifyTouchFound ? 1 : 0;
    EXPECT_EQ(triggers, kStatics / 2);
    EXPECT_EQ(contacts, kStatics / 2);

    // Kinematic and static: through only when the scene's flags ask (triggers always).
    for (uint32_t flags : {0u, uint32_t(kSceneKinematicStaticPairs)})
    {
        // Scene flags are given at creation, so each run builds a new scene. The old actors go
        // first and the list is emptied for AddShape and AddBox to refill.
        for (Actor* actor : actors)
            actor->Release();
        actors.clear();
        scene->Release();
        SceneDesc desc;
        desc.gravity = {0, -9.81f, 0};
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = KitReportsTests::Reporting;
        desc.flags = flags;
        scene = physics->CreateScene(desc);
        scene->SetEventCallback(&recorder);
        for (int i = 0; i < 4; ++i)
            AddShape(Geometry::Box({1, 1, 1}), Pose(0.1f * float(i), 0, 0))->SetFlags(i == 0 ? kTriggerShape | kSceneQueryShape : kSimulationShape | kSceneQueryShape);
        Actor* mover = AddBox(Pose(0, 0.5f, 0));
        mover->SetRigidBodyFlag(kKinematic, true);
        StepUntilReport(1);
        int found = 0;
        for (const KitReportsTests::Seen& seen : recorder.log)
            found += seen.events == kPairNotifyTouchFound ? 1 : 0;
        // Without the flag only the one trigger reports; with it the three solid statics do too, 1
        // + 3 = 4.
        EXPECT_EQ(found, flags != 0 ? 4 : 1) << flags;
    }
}
