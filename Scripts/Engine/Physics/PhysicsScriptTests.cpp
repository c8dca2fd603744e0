// The 3-D physics script API over real colliders through the bound internal calls: a touch ray
// finds the widget under it in every result form, the hit record names the collider's wrapper,
// and the collider members reach the native component.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Platform/Tarnix/Array.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

#include <gtest/gtest.h>

namespace PhysicsScriptTesting
{
namespace TE = TrelmEngine;

// Fixture for the 3-D script tests. Each test puts one box on a widget object and queries it, and
// the three constants below are the shared arguments, so the distances in all the tests are
// measured from the same ray.
struct PhysicsScriptTests : ExportTest::Fixture
{
    // A box collider of unit size on a widget object of layer 5, at the origin.
    TE::BoxCollider* NewWidget(const char* name)
    {
        GameObject& widget = NewGameObject(name);
        widget.SetLayer(5);
        ::BoxCollider* box = static_cast<::BoxCollider*>(GameObjectUtility::AddComponent(widget, ::BoxCollider::GetTypeStatic()));
        // The native box and its script wrapper are two objects. Tests hold the wrapper, because
        // that is what the script queries hand back, and reach the native side through
        // GetNativePointer.
        return static_cast<TE::BoxCollider*>(WrapperOf(box));
    }
    // Starts at z = -10 and looks along +z. A unit box at the origin spans z = -0.5 to 0.5, so the
    // ray meets it after 10 - 0.5 = 9.5 units.
    const TE::Ray touch = TE::Ray::Make(TE::Vector3{0.0f, 0.0f, -10.0f}, TE::Vector3{0.0f, 0.0f, 1.0f});
    // Bit 5 alone, 32, matching the layer NewWidget sets. The two must change together.
    const int32_t widgets = 1 << 5;
    const TE::QueryTriggerInteraction collide = TE::QueryTriggerInteraction::Collide;
};

TEST_F(PhysicsScriptTests, ATouchRayFindsTheWidgetInEveryResultForm)
{
    TE::BoxCollider* box = NewWidget("Widget");
    ASSERT_NE(nullptr, box);

    EXPECT_TRUE(TE::Physics::Raycast(touch, 100.0f, widgets));
    EXPECT_FALSE(TE::Physics::Raycast(touch, 100.0f, ~widgets)) << "the mask leaves the widget out";
    // A 9-unit ray stops at z = -1, half a unit in front of the face.
    EXPECT_FALSE(TE::Physics::Raycast(touch, 9.0f, widgets)) << "the box begins at 9.5";

    TE::RaycastHit hit{};
    // Leaves out distance and mask, so this also shows that layer 5 is in the default mask.
    ASSERT_TRUE(TE::Physics::Raycast(touch, hit));
    EXPECT_EQ(box, hit.GetCollider());
    EXPECT_EQ(9.5f, hit.GetDistance());
    // The entry point is on the near face, and the normal points back towards the ray's start.
    EXPECT_EQ((TE::Vector3{0.0f, 0.0f, -0.5f}), hit.GetPoint());
    EXPECT_EQ((TE::Vector3{0.0f, 0.0f, -1.0f}), hit.GetNormal());

    // Has room for far more hits than there are. The returned count, not the array's length, tells
    // how many entries were written.
    auto* hits = Tarnix::ArrayOf<TE::RaycastHit>::New(50);
    ASSERT_EQ(1, TE::Physics::RaycastNonAlloc(touch, hits, 100.0f, widgets, collide));
    EXPECT_EQ(box, hits->Data()[0].GetCollider());

    Tarnix::ArrayOf<TE::RaycastHit>* all = TE::Physics::RaycastAll(touch);
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(1, all->GetLength());
    EXPECT_EQ(box, all->Data()[0].GetCollider());
    Tarnix::ArrayOf<TE::RaycastHit>* none = TE::Physics::RaycastAll(touch, 100.0f, ~widgets);
    ASSERT_NE(nullptr, none) << "no hit is an empty array, not null";
    EXPECT_EQ(0, none->GetLength());

    EXPECT_TRUE(TE::Physics::Linecast(TE::Vector3{0.0f, 0.0f, -10.0f}, TE::Vector3{0.0f, 0.0f, 10.0f}, widgets));
    EXPECT_FALSE(TE::Physics::Linecast(TE::Vector3{0.0f, 0.0f, -10.0f}, TE::Vector3{0.0f, 0.0f, -1.0f}, widgets)) << "the segment ends short";

    // The sphere reaches from z = -1 to z = -0.25, past the face at -0.5, so it overlaps the box
    // although its centre lies outside.
    Tarnix::ArrayOf<TE::Collider*>* near = TE::Physics::OverlapSphere(TE::Vector3{0.0f, 0.0f, -1.0f}, 0.75f);
    ASSERT_NE(nullptr, near);
    ASSERT_EQ(1, near->GetLength());
    EXPECT_EQ(box, near->Data()[0]);
}

// The edges of the casts over the kit: layer 2 is left out of the default ray mask but found by a
// sphere overlap; a near-zero direction casts along its unit direction, while the array cast sends
// the clamped zero direction and finds nothing; equal end points and a zero direction find
// nothing; a hit whose collider is gone names no collider.
TEST_F(PhysicsScriptTests, TheCastsEdgesOverTheKit)
{
    TE::BoxCollider* box = NewWidget("Ignored");
    ASSERT_NE(nullptr, box);
    // Moves the object from layer 5 to layer 2 after the collider exists, so the queries below
    // must see the new layer.
    static_cast<::BoxCollider*>(box->GetNativePointer())->GetGameObject().SetLayer(2);
    const TE::Vector3 origin{0.0f, 0.0f, -10.0f};
    const TE::Vector3 tiny{0.0f, 0.0f, 0.000001f};
    const TE::Vector3 zero{0.0f, 0.0f, 0.0f};
    auto* hits = Tarnix::ArrayOf<TE::RaycastHit>::New(4);

    EXPECT_FALSE(TE::Physics::Raycast(touch)) << "the default mask leaves layer 2 out";
    EXPECT_EQ(0, TE::Physics::RaycastAll(touch)->GetLength());
    // The same ray with layer 2 named in the mask hits, which shows that only the mask caused the
    // two misses above.
    EXPECT_TRUE(TE::Physics::Raycast(touch, 100.0f, 1 << 2));
    Tarnix::ArrayOf<TE::Collider*>* near = TE::Physics::OverlapSphere(TE::Vector3{0.0f, 0.0f, 0.0f}, 0.25f);
    ASSERT_EQ(1, near->GetLength()) << "every layer, layer 2 too";
    EXPECT_EQ(box, near->Data()[0]);

    const struct
    {
        const char* what;
        bool cast;
        // Kept apart from the cast result because the two forms differ for a tiny direction.
        // Length 1e-6 passes the castable check, then division gives (0, 0, 1) while normalising
        // gives zero.
        int32_t arrayHits;
        TE::Vector3 direction;
    } cases[] = {
        {"a unit direction", true, 1, TE::Vector3{0.0f, 0.0f, 1.0f}},
        {"length 1e-6: unit for the cast, zero for the array", true, 0, tiny},
        {"a zero direction", false, 0, zero},
    };
    for (const auto& row : cases)
    {
        // Declared inside the loop so that no row sees the distance written by the row before it.
        TE::RaycastHit hit{};
        EXPECT_EQ(row.cast, TE::Physics::Raycast(origin, row.direction, hit, 100.0f, -1)) << row.what;
        EXPECT_EQ(row.cast ? 9.5f : 0.0f, hit.GetDistance()) << row.what;
        EXPECT_EQ(row.arrayHits, TE::Physics::RaycastNonAlloc(origin, row.direction, hits, 100.0f, -1)) << row.what;
    }
    EXPECT_FALSE(TE::Physics::Linecast(origin, origin, -1)) << "equal end points";
    // The segment runs from z = -10 to the box's centre, so it crosses the face at -0.5 before it
    // ends.
    EXPECT_TRUE(TE::Physics::Linecast(origin, TE::Vector3{0.0f, 0.0f, 0.0f}, -1));

    TE::RaycastHit hit{};
    ASSERT_TRUE(TE::Physics::Raycast(touch, hit, 100.0f, -1));
    EXPECT_EQ(box, hit.GetCollider());
    // The record holds an instance ID, not a pointer. Once the native collider is destroyed the
    // lookup finds no collider, and the old record can still be asked.
    GameObjectUtility::DestroyObjectFully(static_cast<::BoxCollider*>(box->GetNativePointer()));
    EXPECT_EQ(nullptr, hit.GetCollider()) << "the collider is gone";
}

TEST_F(PhysicsScriptTests, TheColliderMembersReachTheComponent)
{
    TE::BoxCollider* box = NewWidget("Widget");
    ASSERT_NE(nullptr, box);
    // With size 4 and centre z = 1 the box spans z = -1 to 3, so the ray now meets it after 9
    // units.
    box->SetSize(TE::Vector3{4.0f, 4.0f, 4.0f});
    box->SetCenter(TE::Vector3{0.0f, 0.0f, 1.0f});
    EXPECT_EQ((TE::Vector3{4.0f, 4.0f, 4.0f}), box->GetSize());
    EXPECT_EQ((TE::Vector3{0.0f, 0.0f, 1.0f}), box->GetCenter());
    // Bounds are in world space. They equal the local centre here because the widget stays at the
    // origin.
    EXPECT_EQ((TE::Vector3{0.0f, 0.0f, 1.0f}), box->GetBounds().center);

    TE::RaycastHit hit{};
    ASSERT_TRUE(box->Raycast(touch, hit, 100.0f)) << "the box now begins at -1";
    EXPECT_EQ(9.0f, hit.GetDistance());
    // Reuses the record of the hit above, so the zero distance checked next shows that a miss
    // overwrites old contents.
    EXPECT_FALSE(box->Raycast(touch, hit, 8.0f));
    EXPECT_EQ(0.0f, hit.GetDistance()) << "a miss leaves a zeroed record";

    EXPECT_FALSE(box->GetIsTrigger());
    box->SetIsTrigger(true);
    EXPECT_TRUE(box->GetIsTrigger());
    EXPECT_FALSE(TE::Physics::Raycast(touch, 100.0f, widgets, TE::QueryTriggerInteraction::Ignore)) << "triggers ignored";
    EXPECT_TRUE(TE::Physics::Raycast(touch, 100.0f, widgets, collide));

    EXPECT_TRUE(box->GetEnabled());
    // The collider is still a trigger here, so the last query passes Collide. Its miss then comes
    // from the disabled state and not from the trigger rule.
    box->SetEnabled(false);
    EXPECT_FALSE(box->GetEnabled());
    EXPECT_FALSE(TE::Physics::Raycast(touch, 100.0f, widgets, collide)) << "a disabled collider is never hit";
}
} // namespace PhysicsScriptTesting
