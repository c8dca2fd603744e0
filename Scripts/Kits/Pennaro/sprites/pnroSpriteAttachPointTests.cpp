// Attach points: children made per named point in entry order and moved when the sprite's
// entry or scale changes, hidden and shown again by name, angles turned by mirroring, names
// read once, two children of one name following one point, and children destroyed by others
// or hiding that destroys the component.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAttachPoint.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroAttachPointTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector3;

// One row of an entry's point table; the angle is in degrees.
struct Point
{
    const char* name;
    Vector3 position;
    float angle;
};

// Builds sprites whose entries carry attach points and reads back what the component did with its
// children. The tests mostly drive it through the sprite's setters, so the GeometryChanged
// subscription is exercised along with the placing.
class pnroSpriteAttachPointTests : public SpriteFixture
{
protected:
    // A quad entry carrying the points.
    pnroSpriteEntry* PointEntry(const char* name, std::initializer_list<Point> points)
    {
        pnroSpriteEntry* entry = QuadEntry(name);
        // An empty table gives an array of length 0, not null, so an entry without points updates
        // normally instead of raising.
        auto* list = Tarnix::ArrayOf<pnroAttachPointEntry*>::New(int32_t(points.size()));
        int32_t i = 0;
        for (const Point& point : points)
        {
            auto* made = static_cast<pnroAttachPointEntry*>(pnroAttachPointEntry::StaticClass()->NewObject());
            Collector::StoreReference(&made->pointName, Text(point.name));
            made->pointPosition = point.position;
            made->pointAngle = point.angle;
            Collector::StoreReference(&(*list)[i++], made);
        }
        Collector::StoreReference(&entry->attachPointList, list);
        return entry;
    }
    // Entry 0 has A and B, entry 1 only B, entry 2 none.
    pnroSpriteCollectionData* Frames()
    {
        // B's x is -1 in entry 0 and 3 in entry 1, so its position tells which entry was placed
        // last.
        return Collection("frames", {PointEntry("both", {{"A", {1, 2, 0}, 30}, {"B", {-1, 0, 0}, 0}}), PointEntry("b only", {{"B", {3, 4, 0}, 0}}),
                                     PointEntry("none", {})});
    }
    // A sprite with the attach point component beside it, both awake.
    pnroSpriteAttachPoint* Attached(pnroSpriteCollectionData* collection, bool hide = false)
    {
        pnroSpriteAttachPoint* points = nullptr;
        // The lambda fills points by reference, so it must have run by the time NewSprite returns.
        NewSprite("body", collection, 0, [&](pnroSprite* sprite) {
            points = sprite->GetGameObject()->AddComponent<pnroSpriteAttachPoint>();
            points->hideUnusedPoints = hide;
        });
        return points;
    }
    // Reads the objects' current names, not the cached ones, and does not skip destroyed children,
    // so it suits lists whose children are all alive.
    static std::vector<std::string> ChildNames(pnroSpriteAttachPoint* points)
    {
        std::vector<std::string> names;
        for (TE::Transform* child : *points->pointTransforms)
            names.push_back(Utf8(child->GetGameObject()->GetName()));
        return names;
    }
    static TE::Transform* Child(pnroSpriteAttachPoint* points, int32_t k) { return (*points->pointTransforms)[k]; }
    // Angles read back in the range from 0 up to 360, so a placed -30 shows as 330.
    static float Angle(TE::Transform* child) { return child->GetLocalRotation().GetEulerAngles().z; }
    static bool FlagsClear()
    {
        // Checks the whole list, including flags beyond the tracked children.
        for (bool flag : *pnroSpriteAttachPoint::scratchFlags)
            if (flag)
                return false;
        return true;
    }
};

TEST_F(pnroSpriteAttachPointTests, PointsBecomeChildrenInEntryOrder)
{
    // No test code calls RefreshPoints here: the children come from the component's own Awake.
    pnroSpriteAttachPoint* points = Attached(Frames());
    ASSERT_EQ(std::vector<std::string>({"A", "B"}), ChildNames(points));
    TE::Transform* a = Child(points, 0);
    EXPECT_EQ(points->GetTransform(), a->GetParent());
    EXPECT_EQ(1.0f, a->GetLocalPosition().x);
    EXPECT_EQ(2.0f, a->GetLocalPosition().y);
    // The angle has been through a quaternion and needs a tolerance; the positions are products of
    // small whole numbers and compare exactly.
    EXPECT_NEAR(30.0f, Angle(a), 1e-3f);
    EXPECT_EQ(-1.0f, Child(points, 1)->GetLocalPosition().x);
    EXPECT_TRUE(FlagsClear()) << "the shared flags are all false between updates";
}

TEST_F(pnroSpriteAttachPointTests, SwitchingEntriesMovesAndHidesByName)
{
    // Both modes share one sequence, since hiding must change only the active states, never the
    // poses.
    for (bool hide : {false, true})
    {
        SCOPED_TRACE(hide ? "hiding" : "keeping");
        pnroSpriteAttachPoint* points = Attached(Frames(), hide);
        pnroBaseSprite* sprite = points->watchedSprite;
        TE::Transform* a = Child(points, 0);
        TE::Transform* b = Child(points, 1);

        // Only B has a point now, so the flags end as false for A and true for B.
        sprite->set_spriteIndex(1);
        EXPECT_EQ(2u, points->pointTransforms->Count()) << "B is reused";
        EXPECT_EQ(3.0f, b->GetLocalPosition().x);
        EXPECT_EQ(1.0f, a->GetLocalPosition().x) << "A keeps its last pose";
        EXPECT_EQ(!hide, a->GetGameObject()->GetActiveSelf());
        EXPECT_TRUE(b->GetGameObject()->GetActiveSelf());

        sprite->set_spriteIndex(0);
        EXPECT_TRUE(a->GetGameObject()->GetActiveSelf()) << "back: A is shown again";
        EXPECT_EQ(-1.0f, b->GetLocalPosition().x);

        // No point marks a flag, so with hiding on every live child is switched off.
        sprite->set_spriteIndex(2);
        EXPECT_EQ(!hide, b->GetGameObject()->GetActiveSelf()) << "an entry without points";
        EXPECT_TRUE(FlagsClear());
    }
}

TEST_F(pnroSpriteAttachPointTests, MirroringTurnsAnglesAndScalesPositions)
{
    struct Case
    {
        Vector3 scale;
        float angle;
    };
    // The angle follows the product of the x and y signs alone. For (1, -2, 1) that is 30 * 1 * -1
    // = -30, read as 330, while A's y becomes 2 * -2 = -4. A zero x counts as positive, so the
    // angle stays 30 although the position's x collapses to 0.
    const Case cases[] = {
        {{1, 1, 1}, 30.0f},
        {{-1, 1, 1}, 330.0f},
        {{1, -2, 1}, 330.0f},
        {{-1, -1, 1}, 30.0f},
        {{0, 1, 1}, 30.0f},
    };
    pnroSpriteAttachPoint* points = Attached(Frames());
    pnroBaseSprite* sprite = points->watchedSprite;
    TE::Transform* a = Child(points, 0);
    for (const Case& c : cases)
    {
        // Setting the scale is the only trigger; the component is expected to follow through its
        // handler.
        sprite->set_meshScale(c.scale);
        EXPECT_NEAR(c.angle, Angle(a), 1e-3f) << "scale " << c.scale.x << ", " << c.scale.y;
        EXPECT_EQ(c.scale.x * 1.0f, a->GetLocalPosition().x);
        EXPECT_EQ(c.scale.y * 2.0f, a->GetLocalPosition().y);
        EXPECT_EQ(c.scale.y, a->GetLocalScale().y);
    }
}

TEST_F(pnroSpriteAttachPointTests, NamesAreReadOnceAndEveryChildOfANameFollows)
{
    pnroSpriteAttachPoint* points = Attached(Frames());
    pnroBaseSprite* sprite = points->watchedSprite;
    TE::Transform* a = Child(points, 0);
    // The rename comes too late: A's name was cached during Awake, when the search for B's point
    // passed over A. B was made last and has not been looked up yet, so its name is first read in
    // the next update.
    a->GetGameObject()->SetName(Text("B"));
    // A second child the component tracks under B's name.
    TE::Transform* twin = TE::GameObject::New(Text("B"))->GetTransform();
    twin->SetParent(points->GetTransform());
    // Added by hand, because the component makes no second child for a name that already has a
    // live one.
    points->pointTransforms->Add(twin);

    sprite->set_spriteIndex(1);
    EXPECT_EQ(3u, points->pointTransforms->Count()) << "no new child";
    // Had the name been read again, A would have matched B's point and moved to x = 3.
    EXPECT_EQ(1.0f, a->GetLocalPosition().x) << "the renamed child still answers to A";
    EXPECT_EQ(3.0f, Child(points, 1)->GetLocalPosition().x);
    EXPECT_EQ(3.0f, twin->GetLocalPosition().x) << "both children named B follow B";
}

TEST_F(pnroSpriteAttachPointTests, DestroyedChildrenAreSkippedAndDisabledComponentsStopFollowing)
{
    pnroSpriteAttachPoint* points = Attached(Frames(), true);
    pnroBaseSprite* sprite = points->watchedSprite;
    // Destroyed at once, so the next update already meets a dead entry at index 0. Hiding is on,
    // so ShowByFlags has to step over it as well.
    TE::Object::DestroyImmediate(Child(points, 0)->GetGameObject());
    sprite->set_spriteIndex(1);
    // A's point finds no live child of its name, so a new one is appended at index 2, after the
    // dead one and B.
    sprite->set_spriteIndex(0);
    EXPECT_EQ(3u, points->pointTransforms->Count()) << "A's point gets a new child; the dead one stays listed";
    EXPECT_EQ("A", Utf8(Child(points, 2)->GetGameObject()->GetName()));

    points->SetEnabled(false);
    sprite->set_spriteIndex(1);
    EXPECT_EQ(-1.0f, Child(points, 1)->GetLocalPosition().x) << "unsubscribed";
    points->SetEnabled(true);
    // Enabling subscribes but places nothing. The sprite is already at entry 1, so it goes through
    // entry 0 to make the switch to 1 a real change.
    sprite->set_spriteIndex(0);
    sprite->set_spriteIndex(1);
    EXPECT_EQ(3.0f, Child(points, 1)->GetLocalPosition().x) << "subscribed again";
}

TEST_F(pnroSpriteAttachPointTests, MissingEntryOrSpriteIsANullReference)
{
    pnroSpriteAttachPoint* points = Attached(Frames());
    // Finding the type name at position 0 is a prefix test, so the rest of the message does not
    // matter.
    const auto nullReference = [](const std::string& raised) { return raised.rfind("System.NullReferenceException", 0) == 0; };
    EXPECT_TRUE(nullReference(Raised([&] { points->RefreshPoints(nullptr); })));
    pnroSpriteEntry* entry = points->watchedSprite->get_activeEntry();
    // The entry stays and only its point list becomes null. RefreshPoints checks the list before
    // it marks any flag.
    Collector::StoreReference(&entry->attachPointList, static_cast<Tarnix::ArrayOf<pnroAttachPointEntry*>*>(nullptr));
    EXPECT_TRUE(nullReference(Raised([&] { points->RefreshPoints(points->watchedSprite); })));
}
TEST_F(pnroSpriteAttachPointTests, HidingAChildThatDestroysTheComponentEndsTheUpdate)
{
    pnroSpriteAttachPoint* points = Attached(Frames(), true);
    pnroBaseSprite* sprite = points->watchedSprite;
    TE::GameObject* a = Child(points, 0)->GetGameObject();
    auto* doom = a->AddComponent<DestroyTargetOnDisable>();
    // Switching A off now destroys the component in the middle of its own update.
    Collector::StoreReference(&doom->target, static_cast<TE::Object*>(points));
    // A is unused in entry 1 and is switched off first, at index 0. B's flag at index 1 is still
    // true at that moment, so the flag check below fails unless the early exit clears the flags.
    sprite->set_spriteIndex(1);
    EXPECT_FALSE(Alive(points));
    EXPECT_FALSE(a->GetActiveSelf());
    EXPECT_TRUE(FlagsClear()) << "the shared flags are cleared on the way out";
    // Entry 0 has a point for A, so a handler that was still subscribed and working would switch A
    // on again.
    sprite->set_spriteIndex(0);
    EXPECT_FALSE(a->GetActiveSelf()) << "nothing follows the sprite any more";
}
} // namespace PennaroAttachPointTest
