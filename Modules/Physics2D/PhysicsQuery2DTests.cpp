// The 2-D queries over one fixed scene: three boxes at different layers and depths, a U-shaped
// edge chain crossed twice by a long ray, a rounded box, a trigger and two boxes stacked in
// depth. Each row lists the hits in order; expected points and fractions follow from the
// scene's geometry (box sides at centre +/- 0.5, the rounded box's skin 0.5 + the 0.01 contact
// offset around its core).
#include "Modules/Physics2D/PhysicsQuery2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A distance of infinity is an accepted argument, while NaN is one the queries must refuse; the
// filter table below feeds both to Normalize.
const float kQueryInf = std::numeric_limits<float>::infinity();
const float kQueryNaN = std::numeric_limits<float>::quiet_NaN();

// One row of an expected result. It holds no distance, which the tests check on their own, and no
// centroid, which ExpectHits requires to equal the point.
struct ExpectedHit
{
    const char* collider;
    Vector2f point;
    Vector2f normal;
    float fraction;
};

// Hits carry instance IDs and overlaps carry pointers, so the fixture records a name for each
// collider it makes and turns results into strings of names. One string comparison then checks
// membership, order and duplicates together.
class PhysicsQuery2DTests : public Physics2DSceneTestFixture
{
protected:
    // The base SetUp runs first because the objects below are made with its helpers. Tests rely on
    // the exact positions here: moving a box changes fractions, depth order and which rays reach
    // it.
    void SetUp() override
    {
        Physics2DSceneTestFixture::SetUp();
        // Along x the order is A, B, C, but by z it is B (1), C (2), A (3). Fraction order and
        // depth order therefore give different strings and cannot be mistaken for each other.
        AddBox("A", Vector3f(2.0f, 0.0f, 3.0f), 0);
        AddBox("B", Vector3f(4.0f, 0.0f, 1.0f), 1);
        AddBox("C", Vector3f(6.0f, 0.0f, 2.0f), 2);
        // Spans x 7.5 to 8.5, between C and the right wall at x = 10, so a ray to the wall passes
        // through it whether or not it is reported.
        AddBox("Trigger", Vector3f(8.0f, 0.0f, 0.0f), 3).SetIsTrigger(true);
        BoxCollider2D& rounded = AddBox("Rounded", Vector3f(0.0f, 6.0f, 0.0f), 1);
        // Replaces the 1 by 1 size from AddBox: the core now spans x -1 to 1 and y 5 to 7, and the
        // radius rounds the outline outside it.
        rounded.SetSize(Vector2f(2.0f, 2.0f));
        rounded.SetEdgeRadius(0.5f);
        // Near and Far share x and y and differ in z alone, well away from the other colliders, so
        // their order in a result can come from nothing but depth.
        AddBox("Near", Vector3f(20.0f, 20.0f, 5.0f), 0);
        AddBox("Far", Vector3f(20.0f, 20.0f, 10.0f), 0);
        GameObject& walls = MakeObject("Walls", Vector3f(0.0f, 0.0f, 0.0f));
        // The name goes in before the ID. If SetPoints fails, the assertion leaves SetUp with one
        // name too many, which NameOf tolerates because it walks the IDs.
        m_Names.push_back("Walls");
        // Down the left side at x = -10, along the bottom at y = -2 and up the right side at x =
        // 10. The top is open, so rays from above y = 3 can enter without meeting the chain.
        const Vector2f points[] = { Vector2f(-10.0f, 3.0f), Vector2f(-10.0f, -2.0f), Vector2f(10.0f, -2.0f), Vector2f(10.0f, 3.0f) };
        EdgeCollider2D& edge = Add<EdgeCollider2D>(walls);
        ASSERT_TRUE(edge.SetPoints(points, 4));
        m_IDs.push_back(edge.GetInstanceID());
    }

    // Makes a 1 by 1 box and records its name and ID together. The reference lets the caller
    // change size, radius or trigger state afterwards; the ID, and so the name, stays the same.
    BoxCollider2D& AddBox(const char* name, const Vector3f& at, uint32_t layer)
    {
        GameObject& gameObject = MakeObject(name, at);
        gameObject.SetLayer(layer);
        BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
        box.SetSize(Vector2f(1.0f, 1.0f));
        m_Names.push_back(name);
        m_IDs.push_back(box.GetInstanceID());
        return box;
    }

    // An ID that was not recorded becomes "?" and its number, so an empty hit with collider 0
    // reads "?0" in a failure message instead of passing for a real name.
    std::string NameOf(int32_t id) const
    {
        for (size_t i = 0; i < m_IDs.size(); ++i)
            if (m_IDs[i] == id)
                return m_Names[i];
        return "?" + std::to_string(id);
    }

    // Names in result order with one space between them; an empty list gives an empty string.
    std::string NamesOf(const dynamic_array<RaycastHit2D>& hits) const
    {
        std::string names;
        for (const RaycastHit2D& hit : hits)
            names += (names.empty() ? "" : " ") + NameOf(hit.collider);
        return names;
    }

    // The same for overlaps. Every pointer is dereferenced, so the colliders must still exist when
    // this is called.
    std::string NamesOf(const dynamic_array<Collider2D*>& colliders) const
    {
        std::string names;
        for (const Collider2D* collider : colliders)
            names += (names.empty() ? "" : " ") + NameOf(collider->GetInstanceID());
        return names;
    }

    // Compares hits with rows position by position, so order counts. The tolerance covers rounding
    // in point, normal and fraction.
    void ExpectHits(const dynamic_array<RaycastHit2D>& hits, const std::vector<ExpectedHit>& expected, float tolerance = 1e-4f)
    {
        // Must precede the loop, which indexes hits by the number of expected rows. A failure
        // returns from this helper alone; the calling test carries on.
        ASSERT_EQ(expected.size(), hits.size()) << NamesOf(hits);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(expected[i].collider);
            EXPECT_EQ(expected[i].collider, NameOf(hits[i].collider));
            EXPECT_NEAR(expected[i].point.x, hits[i].point.x, tolerance);
            EXPECT_NEAR(expected[i].point.y, hits[i].point.y, tolerance);
            EXPECT_NEAR(expected[i].normal.x, hits[i].normal.x, tolerance);
            EXPECT_NEAR(expected[i].normal.y, hits[i].normal.y, tolerance);
            EXPECT_NEAR(expected[i].fraction, hits[i].fraction, tolerance);
            // Exact, with no tolerance: a ray has no width, so the centroid at the hit is the hit
            // point itself.
            EXPECT_EQ(hits[i].point, hits[i].centroid);
        }
    }

    // Runs the list form of Raycast on a fresh list. Since that form appends, the fresh list makes
    // the size the number of hits of this one cast.
    dynamic_array<RaycastHit2D> Ray(const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter = ContactFilter())
    {
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        PhysicsQuery2D::Raycast(m_Scene, origin, direction, distance, filter, hits);
        return hits;
    }

    // A filter that lets triggers through and is otherwise the default; tests add further
    // conditions to it.
    static ContactFilter Triggers()
    {
        ContactFilter filter;
        filter.m_UseTriggers = true;
        return filter;
    }

    // Parallel arrays: the name at an index belongs to the ID at the same index, so anything added
    // to one must be added to the other.
    std::vector<std::string> m_Names;
    std::vector<int32_t> m_IDs;
};
} // namespace

TEST_F(PhysicsQuery2DTests, RayFromOutsideHitsEachBoxOnceInFractionOrder)
{
    // The direction has length 2 but is normalised, so the ray ends at x = 7, short of the trigger
    // and the wall; unnormalised it would reach x = 19. A's left side at 1.5 is 6.5 from the
    // origin, giving 6.5 / 12.
    ExpectHits(Ray(Vector2f(-5.0f, 0.0f), Vector2f(2.0f, 0.0f), 12.0f),
               { { "A", Vector2f(1.5f, 0.0f), Vector2f(-1.0f, 0.0f), 6.5f / 12.0f },
                 { "B", Vector2f(3.5f, 0.0f), Vector2f(-1.0f, 0.0f), 8.5f / 12.0f },
                 { "C", Vector2f(5.5f, 0.0f), Vector2f(-1.0f, 0.0f), 10.5f / 12.0f } });
    // The distance is in world units, 6.5, where the fraction of the same hit is about 0.54.
    const dynamic_array<RaycastHit2D> hits = Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 12.0f);
    EXPECT_FLOAT_EQ(6.5f, hits[0].distance);

    // The chain is crossed at x = -10 and x = 10: one hit, the nearer one.
    ExpectHits(Ray(Vector2f(-15.0f, 0.0f), Vector2f(1.0f, 0.0f), 27.0f),
               { { "Walls", Vector2f(-10.0f, 0.0f), Vector2f(-1.0f, 0.0f), 5.0f / 27.0f },
                 { "A", Vector2f(1.5f, 0.0f), Vector2f(-1.0f, 0.0f), 16.5f / 27.0f },
                 { "B", Vector2f(3.5f, 0.0f), Vector2f(-1.0f, 0.0f), 18.5f / 27.0f },
                 { "C", Vector2f(5.5f, 0.0f), Vector2f(-1.0f, 0.0f), 20.5f / 27.0f } });
}

TEST_F(PhysicsQuery2DTests, RayStartingInsideABoxFollowsStartInColliders)
{
    // The origin is A's centre. A is hit at fraction 0 with the origin as point and a normal
    // against the ray; B follows at 1.5 / 5 = 0.3 and C at 3.5 / 5 = 0.7.
    m_Settings->m_QueriesStartInColliders = true;
    ExpectHits(Ray(Vector2f(2.0f, 0.0f), Vector2f(1.0f, 0.0f), 5.0f),
               { { "A", Vector2f(2.0f, 0.0f), Vector2f(-1.0f, 0.0f), 0.0f },
                 { "B", Vector2f(3.5f, 0.0f), Vector2f(-1.0f, 0.0f), 0.3f },
                 { "C", Vector2f(5.5f, 0.0f), Vector2f(-1.0f, 0.0f), 0.7f } });
    EXPECT_EQ(0.0f, Ray(Vector2f(2.0f, 0.0f), Vector2f(1.0f, 0.0f), 5.0f)[0].distance);

    // A now disappears altogether, although the ray leaves it through the side at x = 2.5:
    // crossing a box from the inside is not a hit.
    m_Settings->m_QueriesStartInColliders = false;
    ExpectHits(Ray(Vector2f(2.0f, 0.0f), Vector2f(1.0f, 0.0f), 5.0f),
               { { "B", Vector2f(3.5f, 0.0f), Vector2f(-1.0f, 0.0f), 0.3f },
                 { "C", Vector2f(5.5f, 0.0f), Vector2f(-1.0f, 0.0f), 0.7f } });

    // A cast of no length reports only what holds its start, with no normal.
    m_Settings->m_QueriesStartInColliders = true;
    // Passing false for forceStartCheck leaves the choice to the setting just made. With start and
    // end equal there is no direction to take a normal from, hence the zero normal.
    dynamic_array<RaycastHit2D> point(kMemTempAlloc);
    PhysicsQuery2D::Linecast(m_Scene, Vector2f(4.0f, 0.0f), Vector2f(4.0f, 0.0f), ContactFilter(), nullptr, false, point);
    ExpectHits(point, { { "B", Vector2f(4.0f, 0.0f), Vector2f(0.0f, 0.0f), 0.0f } });
}

TEST_F(PhysicsQuery2DTests, TriggersNeedTheFilterAndTheSetting)
{
    // x = 6.8 lies between C's right side at 6.5 and the trigger's left side at 7.5, and a length
    // of 5 reaches 11.8, beyond the wall at 10.
    const Vector2f origin(6.8f, 0.0f), right(1.0f, 0.0f);
    EXPECT_EQ("Walls", NamesOf(Ray(origin, right, 5.0f)));
    EXPECT_EQ("Trigger Walls", NamesOf(Ray(origin, right, 5.0f, Triggers())));
    // The setting outranks the filter: once it is clear, a filter that asks for triggers no longer
    // gets them.
    m_Settings->m_QueriesHitTriggers = false;
    EXPECT_EQ("Walls", NamesOf(Ray(origin, right, 5.0f, Triggers())));
}

TEST_F(PhysicsQuery2DTests, InfiniteDistanceGivesTheLongRaysHitsWithDistancesAsFractions)
{
    const dynamic_array<RaycastHit2D> infinite = Ray(Vector2f(-5.0f, 0.0f), Vector2f(3.0f, 0.0f), kQueryInf);
    const dynamic_array<RaycastHit2D> finite = Ray(Vector2f(-5.0f, 0.0f), Vector2f(3.0f, 0.0f), PhysicsQuery2D::kInfiniteRayLength);
    // These two assertions make both lists the same length before the loop indexes them together.
    ASSERT_EQ("A B C Walls", NamesOf(infinite));
    ASSERT_EQ(NamesOf(finite), NamesOf(infinite));
    for (size_t i = 0; i < infinite.size(); ++i)
    {
        EXPECT_EQ(finite[i].point, infinite[i].point);
        // For an infinite ray the fraction is the distance: A gives 6.5, not 6.5 / 100000.
        EXPECT_NEAR(infinite[i].distance, infinite[i].fraction, 1e-2f);
        // Scaling back multiplies any rounding error in the fraction by 100000, so the tolerance
        // is wider than elsewhere.
        EXPECT_NEAR(finite[i].fraction * PhysicsQuery2D::kInfiniteRayLength, infinite[i].fraction, 1e-2f);
    }
    EXPECT_NEAR(6.5f, infinite[0].fraction, 1e-2f);
    // A finite distance too large to reach: the ray is 100000 long, fractions relative to that.
    const dynamic_array<RaycastHit2D> huge = Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 3e38f);
    ASSERT_EQ("A B C Walls", NamesOf(huge));
    // The fraction is about 6.5e-5, so the usual tolerance of 1e-4 would accept even 0; this one
    // has to be far smaller.
    EXPECT_NEAR(finite[0].fraction, huge[0].fraction, 1e-7f);
}

TEST_F(PhysicsQuery2DTests, LayerMaskAndDepthRangeKeepOnlyMatchingColliders)
{
    ContactFilter filter = Triggers();
    filter.m_UseLayerMask = true;
    // Bits 0 and 2. B on layer 1 and the trigger on layer 3 drop out, the latter although the
    // filter admits triggers.
    filter.m_LayerMask = 0b0101;
    EXPECT_EQ("A C Walls", NamesOf(Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, filter)));
    filter.m_UseDepth = true;
    // The bounds are given in reverse and still act as the range 1 to 2. C at z = 2 shows that the
    // ends belong to the range; A at 3 and Walls at 0 fall outside.
    filter.m_MinDepth = 2.0f;
    filter.m_MaxDepth = 1.0f;
    EXPECT_EQ("C", NamesOf(Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, filter)));
    // Turns the range round: A and Walls pass, and C, on the bound, is now left out.
    filter.m_UseOutsideDepth = true;
    EXPECT_EQ("A Walls", NamesOf(Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, filter)));
}

TEST_F(PhysicsQuery2DTests, NormalAngleFilterKeepsUpwardFaces)
{
    ContactFilter up;
    // Angles are in degrees from the positive x axis, so an upward normal is 90. The downward ray
    // meets B's top after 1.5 of 10 and the chain's bottom after 4 of 10.
    up.m_UseNormalAngle = true;
    up.m_MinNormalAngle = 80.0f;
    up.m_MaxNormalAngle = 100.0f;
    ExpectHits(Ray(Vector2f(4.0f, 2.0f), Vector2f(0.0f, -1.0f), 10.0f, up),
               { { "B", Vector2f(4.0f, 0.5f), Vector2f(0.0f, 1.0f), 0.15f }, { "Walls", Vector2f(4.0f, -2.0f), Vector2f(0.0f, 1.0f), 0.4f } });
    // The sides this ray meets have normal (-1, 0), an angle of 180, outside 80 to 100. Inverting
    // the range below swaps the results of the two rays.
    EXPECT_EQ("", NamesOf(Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 12.0f, up)));
    up.m_UseOutsideNormalAngle = true;
    EXPECT_EQ("A B C", NamesOf(Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 12.0f, up)));
    EXPECT_EQ("", NamesOf(Ray(Vector2f(4.0f, 2.0f), Vector2f(0.0f, -1.0f), 10.0f, up)));
}

TEST_F(PhysicsQuery2DTests, RayAtTheRoundedCornerMeetsTheRoundedOutline)
{
    // The core's corner is (1, 7); the outline runs 0.51 outside it.
    const float s = std::sqrt(0.5f);
    // From (4, 10) the diagonal runs straight at the corner (1, 7), 3 * sqrt(2) = 4.243 away. The
    // outline is met 0.51 earlier, at 3.733, so the fraction is about 0.373.
    const Vector2f origin(4.0f, 10.0f);
    const dynamic_array<RaycastHit2D> hits = Ray(origin, Vector2f(-1.0f, -1.0f), 10.0f);
    ASSERT_EQ("Rounded", NamesOf(hits));
    const Vector2f expected(1.0f + 0.51f * s, 7.0f + 0.51f * s);
    ExpectHits(hits, { { "Rounded", expected, Vector2f(s, s), Magnitude(expected - origin) / 10.0f } });
    EXPECT_NEAR(Magnitude(expected - origin), hits[0].distance, 1e-4f);
    // Along a flat side the skin is where the hit is.
    ExpectHits(Ray(Vector2f(0.0f, 10.0f), Vector2f(0.0f, -1.0f), 4.0f), { { "Rounded", Vector2f(0.0f, 7.51f), Vector2f(0.0f, 1.0f), 2.49f / 4.0f } });
}

TEST_F(PhysicsQuery2DTests, RayIntersectionTakesTheNearestDepthFirst)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The depths are 15 and 20 from z = -10. The direction's length of 2 does not halve them, and
    // the infinite distance makes fractions equal distances. A mask of -1 has every bit set.
    ASSERT_EQ(2, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(20.0f, 20.0f, -10.0f), Vector3f(0.0f, 0.0f, 2.0f), kQueryInf, -1, nullptr, hits));
    EXPECT_EQ("Near Far", NamesOf(hits));
    EXPECT_FLOAT_EQ(15.0f, hits[0].distance);
    EXPECT_FLOAT_EQ(15.0f, hits[0].fraction);
    EXPECT_FLOAT_EQ(20.0f, hits[1].distance);
    EXPECT_EQ(Vector2f(20.0f, 20.0f), hits[0].point);

    // From the other side, the larger depth first; a finite distance makes fractions of it.
    ASSERT_EQ(2, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(20.0f, 20.0f, 30.0f), Vector3f(0.0f, 0.0f, -1.0f), 40.0f, -1, nullptr, hits));
    // From z = 30, Far at z = 10 is 20 away, which is 0.5 of the 40 given.
    EXPECT_EQ("Far Near", NamesOf(hits));
    EXPECT_FLOAT_EQ(0.5f, hits[0].fraction);

    // A slanted ray meets each depth at its own point: only where that point is inside.
    ASSERT_EQ(1, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(18.9f, 20.0f, 0.0f), Vector3f(0.1f, 0.0f, 1.0f), 50.0f, -1, nullptr, hits));
    // The ray's x is 18.9 + 0.1 * z: at Near's depth it is 19.4, just outside the side at 19.5,
    // and at Far's depth it is 19.9, inside.
    EXPECT_EQ("Far", NamesOf(hits));
    EXPECT_NEAR(19.9f, hits[0].point.x, 1e-4f);

    // Layers outside the mask, a ray that stays at one depth, and a ray away from the boxes.
    EXPECT_EQ(0, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(20.0f, 20.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kQueryInf, 0b10, nullptr, hits));
    // This ray stays at z = 1, which is B's own depth, and passes over B in x, yet a ray with no z
    // movement intersects nothing.
    EXPECT_EQ(0, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(-5.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f), kQueryInf, -1, nullptr, hits));
    EXPECT_EQ(0, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(20.0f, 20.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), kQueryInf, -1, nullptr, hits));

    RaycastHit2D first[1];
    // Both boxes lie on the ray, but the one slot receives the nearer. The count is asserted first
    // because the slot holds a result only when it is 1.
    ASSERT_EQ(1, PhysicsQuery2D::GetRayIntersection(m_Scene, Vector3f(20.0f, 20.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kQueryInf, -1, first, 1));
    EXPECT_EQ("Near", NameOf(first[0].collider));
}

TEST_F(PhysicsQuery2DTests, OverlapsComeInDepthOrder)
{
    // Overlap lists are appended to, unlike the ray intersection list, so this list is cleared
    // between queries whose names are compared.
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    EXPECT_EQ(2, PhysicsQuery2D::OverlapPoint(m_Scene, Vector2f(20.0f, 20.0f), ContactFilter(), nullptr, found));
    EXPECT_EQ("Near Far", NamesOf(found));
    found.clear_dealloc();
    // The circle spans x 1.8 to 4.2 and so touches both A, which ends at 2.5, and B, which starts
    // at 3.5.
    EXPECT_EQ(2, PhysicsQuery2D::OverlapCircle(m_Scene, Vector2f(3.0f, 0.0f), 1.2f, ContactFilter(), found));
    EXPECT_EQ("B A", NamesOf(found)) << "B at z 1 before A at z 3";
    found.clear_dealloc();
    // The circle meets the chain's bottom edge; a radius below 1e-5 is a point test.
    EXPECT_EQ(1, PhysicsQuery2D::OverlapCircle(m_Scene, Vector2f(0.0f, -2.5f), 0.6f, ContactFilter(), found));
    EXPECT_EQ("Walls", NamesOf(found));
    found.clear_dealloc();
    // (3, 0) lies in the gap between A and B, so a point there finds nothing, while the circle of
    // radius 1.2 at the same centre found both.
    EXPECT_EQ(0, PhysicsQuery2D::OverlapCircle(m_Scene, Vector2f(3.0f, 0.0f), 1e-6f, ContactFilter(), found));
    EXPECT_EQ(1, PhysicsQuery2D::OverlapCircle(m_Scene, Vector2f(4.0f, 0.0f), 0.0f, ContactFilter(), found));

    const int32_t handle = m_Scene->GetHandle();
    Collider2D* smallest = PhysicsQuery2D::OverlapPoint_Binding(handle, Vector2f(20.0f, 20.0f), ContactFilter());
    // Asserted, not merely expected, because the next line dereferences the pointer.
    ASSERT_NE(nullptr, smallest);
    EXPECT_EQ("Near", NameOf(smallest->GetInstanceID()));
    EXPECT_EQ(nullptr, PhysicsQuery2D::OverlapPoint_Binding(handle, Vector2f(30.0f, 30.0f), ContactFilter()));
    EXPECT_EQ(nullptr, PhysicsQuery2D::OverlapPoint_Binding(12345, Vector2f(20.0f, 20.0f), ContactFilter()));
    Collider2D* buffer[1] = { nullptr };
    // Two colliders hold the point, so capacity limits the answer: 1 with one slot, 0 with none.
    EXPECT_EQ(1, PhysicsQuery2D::OverlapPoint(m_Scene, Vector2f(20.0f, 20.0f), ContactFilter(), buffer, 1));
    EXPECT_EQ(0, PhysicsQuery2D::OverlapPoint(m_Scene, Vector2f(20.0f, 20.0f), ContactFilter(), buffer, 0));
}

TEST_F(PhysicsQuery2DTests, BuffersTakeTheSmallestFractionsAndSingleFormsTheFirst)
{
    RaycastHit2D two[2] = {};
    // The ray runs to x = 15 and meets A, B, C and the wall; two slots must keep the two nearest,
    // in order.
    EXPECT_EQ(2, PhysicsQuery2D::Raycast(m_Scene, Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, ContactFilter(), two, 2));
    EXPECT_EQ("A", NameOf(two[0].collider));
    EXPECT_EQ("B", NameOf(two[1].collider));
    EXPECT_EQ(0, PhysicsQuery2D::Raycast(m_Scene, Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, ContactFilter(), two, 0));

    const int32_t handle = m_Scene->GetHandle();
    // Cast leftwards from x = 9 through the trigger, which the default filter skips, to C's right
    // side at 6.5: distance 2.5 and a normal along +x.
    const RaycastHit2D line = PhysicsQuery2D::Linecast_Binding(handle, Vector2f(9.0f, 0.0f), Vector2f(5.0f, 0.0f), ContactFilter());
    EXPECT_EQ("C", NameOf(line.collider));
    EXPECT_EQ(Vector2f(1.0f, 0.0f), line.normal);
    EXPECT_FLOAT_EQ(2.5f, line.distance);
    const RaycastHit2D none = PhysicsQuery2D::Raycast_Binding(handle, Vector2f(-5.0f, 30.0f), Vector2f(1.0f, 0.0f), kQueryInf, ContactFilter());
    // Collider 0 is what marks a miss. A fraction of 0 alone would not, since a hit found inside
    // at the start has it too.
    EXPECT_EQ(0, none.collider);
    EXPECT_EQ(0.0f, none.fraction);
    EXPECT_EQ(0, PhysicsQuery2D::Raycast_Binding(12345, Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, ContactFilter()).collider);
    // A zero direction leaves only what holds the origin.
    EXPECT_EQ("A", NameOf(PhysicsQuery2D::Raycast_Binding(handle, Vector2f(2.0f, 0.0f), Vector2f(0.0f, 0.0f), 20.0f, ContactFilter()).collider));
    EXPECT_EQ(0, PhysicsQuery2D::Raycast_Binding(handle, Vector2f(-5.0f, 0.0f), Vector2f(0.0f, 0.0f), 20.0f, ContactFilter()).collider);
}

TEST_F(PhysicsQuery2DTests, EmptyAndAbsentScenesGiveNothing)
{
    PhysicsManager2D& manager = *m_Manager;
    // A second scene with no colliders. The queries below aim at places where the fixture's scene
    // has some, so a query that looked in the wrong scene would find them.
    const int32_t handle = manager.CreatePhysicsScene();
    PhysicsScene2D* empty = manager.GetPhysicsScene(handle);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    EXPECT_EQ(0, PhysicsQuery2D::Raycast(empty, Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, ContactFilter(), hits));
    EXPECT_EQ(0, PhysicsQuery2D::Raycast(nullptr, Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, ContactFilter(), hits));
    EXPECT_EQ(0, PhysicsQuery2D::OverlapPoint(empty, Vector2f(2.0f, 0.0f), ContactFilter(), nullptr, colliders));
    EXPECT_EQ(0, PhysicsQuery2D::GetRayIntersection(empty, Vector3f(20.0f, 20.0f, -1.0f), Vector3f(0.0f, 0.0f, 1.0f), kQueryInf, -1, nullptr, hits));
    EXPECT_EQ(0u, PhysicsQuery2D::GetRayIntersectionAll_Binding(handle, Vector3f(20.0f, 20.0f, -1.0f), Vector3f(0.0f, 0.0f, 1.0f), kQueryInf, -1).size());
    EXPECT_EQ(0u, PhysicsQuery2D::OverlapCircleAll_Binding(handle + 1, Vector2f(2.0f, 0.0f), 3.0f, ContactFilter()).size());
    // The counterpart in the filled scene: A, B and the chain, whose bottom edge lies exactly 2
    // below the centre. C starts at 5.5, 2.5 away, and is not reached.
    EXPECT_EQ(3u, PhysicsQuery2D::OverlapCircleAll_Binding(m_Scene->GetHandle(), Vector2f(3.0f, 0.0f), 2.0f, ContactFilter()).size());
    manager.DestroyPhysicsScene(handle);
}

TEST(ContactFilterTests, NormalisationTable)
{
    const float kMax = ContactFilter::kMaximumNormalAngle;
    const struct
    {
        // The four values given to the filter, then the four expected after Normalize. Reversed
        // pairs are swapped and finite angles are clamped. A depth or angle that is not finite
        // opens its own end of the range whatever its sign, so a minimum of +infinity becomes the
        // lowest float.
        float minDepth, maxDepth, minAngle, maxAngle;
        float expectedMinDepth, expectedMaxDepth, expectedMinAngle, expectedMaxAngle;
    } rows[] = {
        { 1.0f, 2.0f, 0.0f, 360.0f, 1.0f, 2.0f, 0.0f, kMax },
        { 2.0f, 1.0f, 100.0f, 80.0f, 1.0f, 2.0f, 80.0f, 100.0f },
        { kQueryInf, kQueryInf, 370.0f, 400.0f, -3.4028235e38f, 3.4028235e38f, kMax, kMax },
        { -kQueryInf, -kQueryInf, -5.0f, -5.0f, -3.4028235e38f, 3.4028235e38f, 0.0f, 0.0f },
        { kQueryNaN, kQueryNaN, kQueryNaN, kQueryNaN, -3.4028235e38f, 3.4028235e38f, 0.0f, kMax },
        { 0.0f, 0.0f, kQueryInf, -kQueryInf, 0.0f, 0.0f, 0.0f, kMax },
    };
    for (const auto& row : rows)
    {
        ContactFilter filter;
        filter.m_MinDepth = row.minDepth;
        filter.m_MaxDepth = row.maxDepth;
        filter.m_MinNormalAngle = row.minAngle;
        filter.m_MaxNormalAngle = row.maxAngle;
        // Rewrites the filter's own fields, which is why each row starts from a new filter.
        filter.Normalize();
        // Exact comparison suits this table: a result is either an input or a fixed bound. The
        // input value is printed to tell which row failed.
        EXPECT_EQ(row.expectedMinDepth, filter.m_MinDepth) << row.minDepth;
        EXPECT_EQ(row.expectedMaxDepth, filter.m_MaxDepth) << row.maxDepth;
        EXPECT_EQ(row.expectedMinAngle, filter.m_MinNormalAngle) << row.minAngle;
        EXPECT_EQ(row.expectedMaxAngle, filter.m_MaxNormalAngle) << row.maxAngle;
    }
}

// Mended: a NaN point was inside every collider the query box touched, and a ray from a NaN
// origin hit them at fraction 0 with NaN points.
TEST_F(PhysicsQuery2DTests, ArgumentsThatAreNotFiniteFindNothingWithOneWarning)
{
    const int32_t handle = m_Scene->GetHandle();
    // Each entry pairs the name expected in the warning with a query reduced to a count of
    // results. Names repeat where different arguments of one query are spoilt. The lambdas run
    // later, in the loop, so each one's log output can be captured separately.
    const std::vector<std::pair<const char*, std::function<size_t()>>> queries = {
        { "OverlapPoint", [&] { return PhysicsQuery2D::OverlapPoint_Binding(handle, Vector2f(kQueryNaN, 0.0f), Triggers()) != nullptr ? 1u : 0u; } },
        { "OverlapCircle", [&] { return PhysicsQuery2D::OverlapCircleAll_Binding(handle, Vector2f(3.0f, kQueryNaN), 2.0f, Triggers()).size(); } },
        { "OverlapCircle", [&] { return PhysicsQuery2D::OverlapCircleAll_Binding(handle, Vector2f(3.0f, 0.0f), kQueryNaN, Triggers()).size(); } },
        { "Raycast", [&] { return Ray(Vector2f(kQueryNaN, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, Triggers()).size(); } },
        { "Raycast", [&] { return Ray(Vector2f(-5.0f, 0.0f), Vector2f(kQueryInf, 0.0f), 20.0f, Triggers()).size(); } },
        { "Raycast", [&] { return Ray(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), kQueryNaN, Triggers()).size(); } },
        { "Linecast", [&] { return PhysicsQuery2D::Linecast_Binding(handle, Vector2f(2.0f, 0.0f), Vector2f(kQueryNaN, 0.0f), Triggers()).collider != 0 ? 1u : 0u; } },
        { "GetRayIntersection", [&] { return PhysicsQuery2D::GetRayIntersectionAll_Binding(handle, Vector3f(20.0f, kQueryNaN, -1.0f), Vector3f(0.0f, 0.0f, 1.0f), kQueryInf, -1).size(); } },
    };
    for (const auto& [name, query] : queries)
    {
        // A new capture for every query, so the count of 1 covers that query alone.
        TestLogCapture log;
        EXPECT_EQ(0u, query()) << name;
        // Has to hold before the first mode and message are indexed below.
        ASSERT_EQ(1u, log.Count()) << name;
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
        EXPECT_NE(std::string::npos, log.Messages()[0].find(std::string("Physics2D.") + name + ": an argument is not a finite number")) << log.Messages()[0];
    }
    // Every collider of the scene tests a NaN point outside.
    for (int32_t id : m_IDs)
        EXPECT_FALSE(static_cast<Collider2D*>(Object::IDToPointer(id))->OverlapPoint(Vector2f(kQueryNaN, kQueryNaN))) << NameOf(id);
}
