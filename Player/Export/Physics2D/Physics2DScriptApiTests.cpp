// The 2-D physics script API over real colliders and bodies: the queries' default masks and
// depths, what a caller's raw filter gives, hit records whose collider lives, dies or is no
// collider, and the component members.
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsQueryTypes2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/Physics2D/Physics2DWorldTestFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace TE = TrelmEngine;

// The script records are the engine's, byte for byte.
static_assert(sizeof(TE::ContactFilter2D) == sizeof(ContactFilter));
// Equal sizes alone wouldn't notice two fields of the same type changing places, such as the least
// and greatest depth, so the offsets are compared too. The records cross by address, and a
// mismatch would make the engine read one field as another.
static_assert(offsetof(TE::ContactFilter2D, m_UseOutsideNormalAngle) == offsetof(ContactFilter, m_UseOutsideNormalAngle));
static_assert(offsetof(TE::ContactFilter2D, m_LayerMask) == offsetof(ContactFilter, m_LayerMask));
static_assert(offsetof(TE::ContactFilter2D, m_MinDepth) == offsetof(ContactFilter, m_MinDepth));
static_assert(offsetof(TE::ContactFilter2D, m_MaxDepth) == offsetof(ContactFilter, m_MaxDepth));
static_assert(offsetof(TE::ContactFilter2D, m_MinNormalAngle) == offsetof(ContactFilter, m_MinNormalAngle));
static_assert(offsetof(TE::ContactFilter2D, m_MaxNormalAngle) == offsetof(ContactFilter, m_MaxNormalAngle));
static_assert(sizeof(TE::RaycastHit2D) == sizeof(RaycastHit2D));
static_assert(offsetof(TE::RaycastHit2D, point) == offsetof(RaycastHit2D, point));
static_assert(offsetof(TE::RaycastHit2D, normal) == offsetof(RaycastHit2D, normal));
static_assert(offsetof(TE::RaycastHit2D, distance) == offsetof(RaycastHit2D, distance));
static_assert(offsetof(TE::RaycastHit2D, fraction) == offsetof(RaycastHit2D, fraction));
static_assert(offsetof(TE::RaycastHit2D, collider) == offsetof(RaycastHit2D, collider));

namespace
{
using HitArray = Tarnix::ArrayOf<TE::RaycastHit2D>;
// Passed explicitly where a mask or list follows the distance in the argument list.
const float kInfiniteDistance = std::numeric_limits<float>::infinity();
const TE::Vector2 kUp{0.0f, 1.0f};
const TE::Vector2 kAlongX{1.0f, 0.0f};

// Boxes 0-3 at x = i, depth i, on layer i (box 2 on the layer the default mask leaves out),
// and a stack of three at (10, 10) with depths 3, 1, 2.
struct Physics2DScriptApiTests : Physics2DTest::WorldFixture
{
    // The base set-up comes first because the boxes need its world. One layer per box in the row
    // means the mask 1 << i selects box i among them.
    void SetUp() override
    {
        Physics2DTest::WorldFixture::SetUp();
        for (int i = 0; i < 4; ++i)
            boxes.push_back(&Box(("Box" + std::to_string(i)).c_str(), Vector3f(float(i), 0.0f, float(i)), i));
        // The creation order 3, 1, 2 matches neither rising nor falling depth, so a sorted result
        // can't come about by chance. Nearest first is stack[1], stack[2], stack[0].
        for (float depth : {3.0f, 1.0f, 2.0f})
            stack.push_back(&Box("Stacked", Vector3f(10.0f, 10.0f, depth)));
    }

    // Gives the script object of a native one as the class T. The cast is unchecked, so the caller
    // has to name the wrapper's own class or one of its bases.
    template<class T>
    T* Script(Object* native)
    {
        return static_cast<T*>(static_cast<Tarnix::Object*>(WrapperOf(native)));
    }

    // Runs one fixed time step of the default scene and passes on whether it succeeded. Changes
    // such as a moved transform or MovePosition are checked only after it.
    bool Step()
    {
        return manager->Simulate(manager->GetPhysicsScene(manager->GetDefaultPhysicsScene()), time->GetFixedDeltaTime());
    }

    std::vector<BoxCollider2D*> boxes;
    std::vector<BoxCollider2D*> stack;
};
} // namespace

// (Every call site of the module resolving is the engine script tests' start-up check.)
TEST_F(Physics2DScriptApiTests, TheEngineWrapsItsCollidersInTheModulesClasses)
{
    // Compares the class itself and not mere compatibility, so a wrapper of the base class
    // Collider2D would fail.
    EXPECT_EQ(TE::BoxCollider2D::StaticClass(), static_cast<Tarnix::Object*>(WrapperOf(boxes[0]))->GetClass())
    ;
    EXPECT_EQ(TE::Rigidbody2D::StaticClass(), Script<TE::Rigidbody2D>(GameObjectUtility::AddComponent(NewGameObject("Body"), Rigidbody2D::GetTypeStatic()))->GetClass());
}

TEST_F(Physics2DScriptApiTests, TheDefaultMaskLeavesOutLayerTwoAndAnExplicitMaskIsKept)
{
    // The ray rises from y = -5 at x = 2, where box 2 is the only collider above. A miss can
    // therefore only come from the mask.
    const TE::Vector2 belowBoxTwo{2.0f, -5.0f};
    EXPECT_FALSE(TE::RaycastHit2D::op_Implicit(TE::Physics2D::Raycast(belowBoxTwo, kUp)));
    // The mask -1 includes layer 2. The box's lower face is at y = -0.25, so the distance is 5 -
    // 0.25 = 4.75.
    const TE::RaycastHit2D all = TE::Physics2D::Raycast(belowBoxTwo, kUp, kInfiniteDistance, -1);
    EXPECT_EQ(Script<TE::Collider2D>(boxes[2]), all.GetCollider());
    EXPECT_FLOAT_EQ(4.75f, all.GetDistance());
    EXPECT_EQ(boxes[2]->GetInstanceID(), TE::Physics2D::Linecast(belowBoxTwo, TE::Vector2{2.0f, 5.0f}, 1 << 2).collider);

    // The circle sits at the centre of box 2 and still finds nothing, because the all-results form
    // uses the same default mask. The same circle on box 1 finds it.
    EXPECT_EQ(0, TE::Physics2D::OverlapCircleAll(TE::Vector2{2.0f, 0.0f}, 0.1f)->GetLength());
    Tarnix::ArrayOf<TE::Collider2D*>* nearOne = TE::Physics2D::OverlapCircleAll(TE::Vector2{1.0f, 0.0f}, 0.1f);
    ASSERT_EQ(1, nearOne->GetLength());
    EXPECT_EQ(Script<TE::Collider2D>(boxes[1]), nearOne->Data()[0]);

    // The point is the same in both calls: 1 << 2 names the box's layer, and 1 << 1 names the
    // layer of box 1, which isn't there.
    EXPECT_EQ(Script<TE::Collider2D>(boxes[2]), TE::Physics2D::OverlapPoint(TE::Vector2{2.0f, 0.0f}, 1 << 2));
    EXPECT_EQ(nullptr, TE::Physics2D::OverlapPoint(TE::Vector2{2.0f, 0.0f}, 1 << 1));
    auto* results = Tarnix::ArrayOf<TE::Collider2D*>::New(2);
    EXPECT_EQ(1, TE::Physics2D::OverlapPointIntoArray(TE::Vector2{2.0f, 0.0f}, results, -1));
    EXPECT_EQ(Script<TE::Collider2D>(boxes[2]), results->Data()[0]);
    // The mask 1 is layer 0 alone, not layer 1, so box 2 is left out and the count is 0.
    EXPECT_EQ(0, TE::Physics2D::OverlapPointIntoArray(TE::Vector2{2.0f, 0.0f}, results, 1));
}

TEST_F(Physics2DScriptApiTests, RayIntersectionsComeNearestDepthFirst)
{
    // Runs along +z from depth -10 through the centre of the stack, so it meets the three boxes at
    // depths 1, 2 and 3.
    const TE::Ray ray = TE::Ray::Make(TE::Vector3{10.0f, 10.0f, -10.0f}, TE::Vector3{0.0f, 0.0f, 1.0f});
    HitArray* all = TE::Physics2D::GetRayIntersectionAll(ray);
    ASSERT_EQ(3, all->GetLength());
    EXPECT_EQ(stack[1]->GetInstanceID(), all->Data()[0].collider);
    EXPECT_EQ(stack[2]->GetInstanceID(), all->Data()[1].collider);
    EXPECT_EQ(stack[0]->GetInstanceID(), all->Data()[2].collider);
    EXPECT_EQ(0, TE::Physics2D::GetRayIntersectionAll(ray, kInfiniteDistance, 1 << 3)->GetLength());

    // With one slot the nearest box has to be kept, not the first one created, which would be
    // stack[0] at depth 3.
    HitArray* nearest = HitArray::New(1);
    ASSERT_EQ(1, TE::Physics2D::GetRayIntersectionIntoArray(ray, nearest));
    EXPECT_EQ(stack[1]->GetInstanceID(), nearest->Data()[0].collider);
    HitArray* two = HitArray::New(2);
    // The scene's own method is held to the same order: its two slots take depths 1 and 2, and
    // depth 3 is dropped.
    ASSERT_EQ(2, TE::Physics2D::GetDefaultPhysicsScene().GetRayIntersection(ray, kInfiniteDistance, two, -1));
    EXPECT_EQ(stack[2]->GetInstanceID(), two->Data()[1].collider);
}

TEST_F(Physics2DScriptApiTests, TheListFormReplacesTheListsContents)
{
    auto* list = Tarnix::List<TE::RaycastHit2D>::New();
    // Three filler entries with collider 99 go in first. A call that appended would return a list
    // of seven instead of four.
    for (int i = 0; i < 3; ++i)
        list->Add(TE::RaycastHit2D{{}, {}, {}, 0.0f, 0.0f, 99});
    // A zeroed filter has its switches off and so doesn't apply the default mask. That is why box
    // 2 is found here and the count is 4.
    const TE::ContactFilter2D everything{};
    EXPECT_EQ(4, TE::Physics2D::Raycast(TE::Vector2{-5.0f, 0.0f}, kAlongX, everything, list, kInfiniteDistance));
    ASSERT_EQ(4, list->Count());
    EXPECT_EQ(boxes[3]->GetInstanceID(), (*list)[3].collider);
    // The second query finds only box 0, so the list also has to shrink from four entries to one.
    EXPECT_EQ(1, TE::Physics2D::Raycast(TE::Vector2{0.0f, -5.0f}, kUp, everything, list, kInfiniteDistance));
    ASSERT_EQ(1, list->Count());
    EXPECT_EQ(boxes[0]->GetInstanceID(), (*list)[0].collider);
}

// The script side sends a caller's filter unchanged; the engine's own normalisation makes NaN
// depths the full range and puts inverted depths in order.
TEST_F(Physics2DScriptApiTests, ARawFilterWithNaNOrInvertedDepthsStillGivesSoundHits)
{
    const TE::Vector2 left{-5.0f, 0.0f};
    HitArray* hits = HitArray::New(8);
    TE::ContactFilter2D raw{};
    // Depth limits count only while m_UseDepth is set, so it is switched on before the unusual
    // values are tried.
    raw.m_UseDepth = true;
    raw.m_MinDepth = std::numeric_limits<float>::quiet_NaN();
    raw.m_MaxDepth = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(4, TE::Physics2D::Raycast(left, kAlongX, raw, hits)) << "as for the full range";

    // Put in order, the limits become 1 to 5. Box 0 at depth 0 drops out and boxes 1, 2 and 3
    // remain, so the first hit is box 1.
    raw.m_MinDepth = 5.0f;
    raw.m_MaxDepth = 1.0f;
    ASSERT_EQ(3, TE::Physics2D::Raycast(left, kAlongX, raw, hits, kInfiniteDistance)) << "depths 1 to 5";
    EXPECT_EQ(boxes[1]->GetInstanceID(), hits->Data()[0].collider);
    EXPECT_EQ(5.0f, raw.m_MinDepth) << "the caller's copy is untouched";
}

TEST_F(Physics2DScriptApiTests, AHitsColliderIsTheLiveColliderItNames)
{
    // A hit holds only the collider's ID, and GetCollider looks the object up when asked. The
    // answer can therefore change after the query, as the steps below show.
    TE::RaycastHit2D hit = TE::Physics2D::Raycast(TE::Vector2{0.0f, -5.0f}, kUp);
    TE::Collider2D* collider = hit.GetCollider();
    ASSERT_EQ(Script<TE::Collider2D>(boxes[0]), collider);
    EXPECT_TRUE(TE::RaycastHit2D::op_Implicit(hit));
    // The ray comes from below, so it meets the lower face at y = -0.25, whose normal points down.
    EXPECT_FLOAT_EQ(-0.25f, hit.GetPoint().y);
    EXPECT_FLOAT_EQ(-1.0f, hit.GetNormal().y);

    TE::RaycastHit2D notACollider = hit;
    notACollider.collider = boxes[0]->GetGameObject().GetInstanceID();
    EXPECT_EQ(nullptr, notACollider.GetCollider()) << "a game object is found, but it is no collider";
    EXPECT_FALSE(TE::RaycastHit2D::op_Implicit(notACollider));

    // The saved hit isn't changed by this; its ID simply no longer leads to a live object. The
    // pointer in boxes[0] mustn't be used from here on.
    TE::Object::DestroyImmediate(collider);
    EXPECT_EQ(nullptr, hit.GetCollider());
    EXPECT_FALSE(TE::RaycastHit2D::op_Implicit(hit));
    // A zeroed record has ID 0, which counts as no hit.
    EXPECT_FALSE(TE::RaycastHit2D::op_Implicit(TE::RaycastHit2D{}));
}

TEST_F(Physics2DScriptApiTests, ColliderMembersReachTheCollider)
{
    TE::BoxCollider2D* box = Script<TE::BoxCollider2D>(boxes[1]);
    box->SetSize(TE::Vector2{2.0f, 3.0f});
    EXPECT_EQ(Vector2f(2.0f, 3.0f), boxes[1]->GetSize());
    EXPECT_EQ(2.0f, box->GetSize().x);
    EXPECT_EQ(3.0f, box->GetSize().y);
    box->SetOffset(TE::Vector2{0.5f, 0.0f});
    EXPECT_EQ(0.5f, box->GetOffset().x);

    // The move reaches the collider at the next step; the extents hold the shape's skin (0.01).
    boxes[1]->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(20.0f, 0.0f, 0.0f));
    // The transform was moved directly, so the bounds are read only after a step has carried the
    // move to the collider. The offset still applies: 20 + 0.5 = 20.5.
    ASSERT_TRUE(Step());
    const TE::Bounds bounds = box->GetBounds();
    EXPECT_NEAR(20.5f, bounds.center.x, 1e-4f);
    EXPECT_NEAR(0.0f, bounds.center.y, 1e-4f);
    // The extents are half the size of 2 by 3, and the tolerance of 0.02 leaves room for the skin.
    EXPECT_NEAR(1.0f, bounds.extents.x, 0.02f);
    EXPECT_NEAR(1.5f, bounds.extents.y, 0.02f);

    box->SetIsTrigger(true);
    EXPECT_TRUE(boxes[1]->GetIsTrigger());

    PhysicsMaterial2D* material = CreateObjectFromCode<PhysicsMaterial2D>();
    TE::PhysicsMaterial2D* materialScript = Script<TE::PhysicsMaterial2D>(material);
    EXPECT_EQ(TE::PhysicsMaterial2D::StaticClass(), materialScript->GetClass());
    box->SetSharedMaterial(materialScript);
    EXPECT_EQ(material->GetInstanceID(), boxes[1]->GetMaterialID());
    // The material is detached before it is destroyed further down, so the box isn't left with the
    // ID of a dead object. No game object owns the material, so the test has to destroy it itself.
    box->SetSharedMaterial(nullptr);
    EXPECT_EQ(0, boxes[1]->GetMaterialID());
    Object::DestroyObject(material);

    EdgeCollider2D& edge = *static_cast<EdgeCollider2D*>(GameObjectUtility::AddComponent(NewGameObject("Edge"), EdgeCollider2D::GetTypeStatic()));
    auto* points = Tarnix::ArrayOf<TE::Vector2>::New(3);
    // Only the last point is given a value, and it is the one read back, which shows that the
    // whole array was taken.
    points->Data()[2] = TE::Vector2{4.0f, 1.0f};
    Script<TE::EdgeCollider2D>(&edge)->SetPoints(points);
    ASSERT_EQ(3u, edge.GetPoints().size());
    EXPECT_EQ(Vector2f(4.0f, 1.0f), edge.GetPoints()[2]);
}

TEST_F(Physics2DScriptApiTests, BodyMembersMoveTheBody)
{
    GameObject& gameObject = NewGameObject("Body");
    Rigidbody2D& native = *static_cast<Rigidbody2D*>(GameObjectUtility::AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
    TE::Rigidbody2D* body = Script<TE::Rigidbody2D>(&native);
    // A kinematic body isn't moved by gravity, so the step below shows the effect of MovePosition
    // alone.
    body->SetIsKinematic(true);
    EXPECT_EQ(1, native.GetBodyType());
    body->SetPosition(TE::Vector2{1.0f, 2.0f});
    EXPECT_EQ(1.0f, body->GetPosition().x);
    EXPECT_EQ(2.0f, body->GetPosition().y);
    body->SetRotation(90.0f);
    EXPECT_NEAR(90.0f, body->GetRotation(), 1e-4f) << "degrees";
    body->SetVelocity(TE::Vector2{0.0f, 3.0f});
    EXPECT_EQ(3.0f, body->GetVelocity().y);
    body->SetAngularVelocity(45.0f);
    EXPECT_NEAR(45.0f, body->GetAngularVelocity(), 1e-4f);
    // Both velocities are cleared before the step, since a kinematic body would otherwise keep
    // moving by them.
    body->SetVelocity(TE::Vector2{0.0f, 0.0f});
    body->SetAngularVelocity(0.0f);

    // Within one step's largest translation.
    body->MovePosition(TE::Vector2{1.5f, 2.5f});
    // Unlike SetPosition, which reads back at once, MovePosition sets a target that the step
    // carries out: from (1, 2) to (1.5, 2.5).
    ASSERT_TRUE(Step());
    EXPECT_NEAR(1.5f, body->GetPosition().x, 1e-4f);
    EXPECT_NEAR(2.5f, body->GetPosition().y, 1e-4f);
    body->SetIsKinematic(false);
    EXPECT_EQ(0, native.GetBodyType());

    // The script object outlives its native body and isn't null itself, so the exception has to
    // come from the check of the native side. One setter and one getter are tried, and native
    // mustn't be used after this.
    TE::Object::DestroyImmediate(body);
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), ScriptingTest::RaisedClass([&] { body->SetIsKinematic(true); }));
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), ScriptingTest::RaisedClass([&] { body->GetPosition(); }));
}
