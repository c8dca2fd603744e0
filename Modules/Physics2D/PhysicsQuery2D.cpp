/*
 * Answers line, ray, depth-ray, point and circle queries against a PhysicsScene2D. A public
 * function checks its arguments, lets the manager bring transform changes into the bodies, then
 * runs a query object that receives candidates from Box2D's broad phase, filters them with
 * TestCandidate and tests the exact shape. A collider is listed once however many fixtures it has;
 * casts are ordered by fraction, overlaps by depth, ray intersections along the ray. List
 * overloads append, except GetRayIntersection, which clears first. Buffer overloads run the list
 * version and copy the front of it, and the _Binding functions look the scene up by handle, where
 * an unknown handle finds nothing.
 */
#include "Modules/Physics2D/PhysicsQuery2D.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

#define TRELM_LOG_SOURCE "Modules/Physics2D/PhysicsQuery2D"

// --- ContactFilter -------------------------------------------------------------------------------

void ContactFilter::Normalize()
{
    // NaN or an infinity of either sign opens this end of the range, so comparisons in
    // TestCandidate work on finite numbers.
    if (!std::isfinite(m_MinDepth))
        m_MinDepth = -FLT_MAX;
    if (!std::isfinite(m_MaxDepth))
        m_MaxDepth = FLT_MAX;
    // GetRayIntersection relies on this swap: a ray from z = 5 down to z = -5 passes 5 as minimum
    // and -5 as maximum, and the range becomes -5 to 5.
    if (m_MinDepth > m_MaxDepth)
        std::swap(m_MinDepth, m_MaxDepth);

    // The negated comparison catches NaN as well as negative angles.
    if (!(m_MinNormalAngle >= 0.0f) || !std::isfinite(m_MinNormalAngle))
        m_MinNormalAngle = 0.0f;
    m_MinNormalAngle = std::min(m_MinNormalAngle, kMaximumNormalAngle);
    // An unusable upper angle opens the range to the full turn, while a negative one closes it at
    // 0.
    if (!std::isfinite(m_MaxNormalAngle))
        m_MaxNormalAngle = kMaximumNormalAngle;
    else if (m_MaxNormalAngle < 0.0f)
        m_MaxNormalAngle = 0.0f;
    m_MaxNormalAngle = std::min(m_MaxNormalAngle, kMaximumNormalAngle);
    // Swapped after both ends are limited, so 90 and 30 become the range 30 to 90.
    if (m_MinNormalAngle > m_MaxNormalAngle)
        std::swap(m_MinNormalAngle, m_MaxNormalAngle);
}

namespace
{
    // 2^-46: shorter casts are points.
    constexpr float kSmallestCastLengthSquared = 1.4210855e-14f;
    // Below this radius a circle query is answered as a point query at its centre.
    constexpr float kSmallestCircleRadius = 1e-5f;
    // Serves twice in GetRayIntersection: as the least depth a ray must span and as the least
    // slope towards a depth plane.
    constexpr float kDepthCrossingTolerance = 1e-6f;
    // A shape whose skin is thicker than the contact offset is rounded: the library's own ray
    // tests see only its core.
    constexpr float kRoundedSkinTolerance = 1e-6f;

    // The fixture's user data holds the collider pointer, null once the collider has gone. The
    // const_cast is there because GetUserData is not a const method.
    Collider2D* ColliderOf(const b2Fixture* fixture)
    {
        return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }

    // A collider without a game object or transform counts as lying at depth 0.
    float WorldDepthOf(const Collider2D& collider)
    {
        const GameObject* gameObject = collider.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        return transform != nullptr ? transform->GetPosition().z : 0.0f;
    }

    constexpr float kRadiansToDegrees = 57.29578f;

    Vector2f ToVector(const b2Vec2& v) { return Vector2f(v.x, v.y); }
    // The vector must not have zero length, as the division would give infinity or NaN; the
    // callers test the length first.
    Vector2f Normalized(const Vector2f& v) { return v * (1.0f / Magnitude(v)); }
    b2Vec2 ToB2(const Vector2f& v) { return b2Vec2(v.x, v.y); }

    bool HasNoWorld(const PhysicsScene2D* scene)
    {
        return scene == nullptr || scene->IsEmpty();
    }

    // NaN is inside nothing: a query with an argument that is not finite (a distance may be
    // infinite) finds nothing, with one warning.
    bool RefuseNotFinite(const char* query, std::initializer_list<float> values)
    {
        // Stops at the first bad value, so several bad arguments still give one warning.
        for (float value : values)
            if (!std::isfinite(value))
            {
                TRELM_WARNING("Physics2D.%s: an argument is not a finite number (%g); the query finds nothing.", query, value);
                return true;
            }
        return false;
    }

    // Positive infinity is a legal distance and is swapped for 0 to pass RefuseNotFinite. NaN and
    // negative infinity go through unchanged and are refused there.
    float FiniteUnlessInfinite(float distance)
    {
        return distance == INFINITY ? 0.0f : distance;
    }

    // Has to run before the broad phase is read, or the query could see bodies where they were
    // before their transforms moved.
    void AutoSync()
    {
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->AutoSyncTransforms();
    }

    // Being the ignored collider is kept apart from being filtered because the ray cast callback
    // returns a different value for each.
    enum FilterVerdict
    {
        kPasses,
        kIgnoredCollider,
        kFiltered
    };

    // Triggers, the ignored collider and body, layers and depth.
    FilterVerdict TestCandidate(const b2Fixture* fixture, const ContactFilter& filter, const Collider2D* ignored, const b2Body* ignoredBody)
    {
        const Collider2D* collider = ColliderOf(fixture);
        // A fixture whose collider has gone, waiting for the world to let it be destroyed.
        if (collider == nullptr)
            return kFiltered;
        // A trigger is found when both the filter and the settings allow it; with no settings
        // object, triggers are left out.
        if (fixture->IsSensor())
        {
            const Physics2DSettings* settings = GetPhysics2DSettings();
            if (!filter.m_UseTriggers || settings == nullptr || !settings->m_QueriesHitTriggers)
                return kFiltered;
        }
        if (collider == ignored)
            return kIgnoredCollider;
        // Leaves out all fixtures of that body, whichever collider they belong to.
        if (ignoredBody != nullptr && fixture->GetBody() == ignoredBody)
            return kFiltered;
        const GameObject* gameObject = collider->GetGameObjectPtr();
        if (filter.m_UseLayerMask)
        {
            // A collider without a game object counts as being on layer 0. Layer 8 tests bit 256
            // of the mask.
            const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
            if ((uint32_t(filter.m_LayerMask) & (1u << layer)) == 0)
                return kFiltered;
        }
        if (filter.m_UseDepth)
        {
            const float z = WorldDepthOf(*collider);
            // Both bounds belong to the range. With -1 to 1, a depth of 1 passes normally and
            // fails when m_UseOutsideDepth is set, while 2 does the opposite.
            const bool outside = z < filter.m_MinDepth || z > filter.m_MaxDepth;
            if (outside != filter.m_UseOutsideDepth)
                return kFiltered;
        }
        return kPasses;
    }

    // For polygons and edges m_radius is the skin around the core, for a circle it is the whole
    // radius. A circle larger than the contact offset therefore also takes the rounded path, as a
    // point core with a thick skin.
    bool IsRounded(const b2Shape& shape)
    {
        return shape.m_radius > GetPhysics2DTuning().contactOffset + kRoundedSkinTolerance;
    }

    // The rounded outline (core plus skin) met by the ray: a shape cast of the ray's start point
    // against the rounded proxy finds the fraction to within the library's tolerance; a few
    // Newton steps on the distance to the core put the point on the outline itself.
    bool CastRoundedChild(const b2Fixture& fixture, int32 child, const b2RayCastInput& input, b2RayCastOutput& output)
    {
        const b2Shape& shape = *fixture.GetShape();
        b2ShapeCastInput cast;
        cast.proxyA.Set(&shape, child);
        // The proxy keeps a pointer to the point rather than a copy, so input has to outlive the
        // cast. One point of radius 0 swept by the ray is the ray itself.
        cast.proxyB.Set(&input.p1, 1, 0.0f);
        cast.transformA = fixture.GetBody()->GetTransform();
        cast.transformB.SetIdentity();
        const b2Vec2 ray = input.p2 - input.p1;
        cast.translationB = ray;
        b2ShapeCastOutput hit;
        // The library reports no hit for a shape that already overlaps the start; such colliders
        // are left to AddStartInsideHits.
        if (!b2ShapeCast(&hit, &cast) || hit.lambda > input.maxFraction)
            return false;

        float lambda = hit.lambda;
        b2Vec2 normal(0.0f, 0.0f);
        // Each step solves distance to core = radius along the ray. With ray (10, 0), normal (-1,
        // 0), distance 0.6 and radius 0.5, approach is -10 and lambda grows by 0.01, which moves
        // the point the missing 0.1 forward.
        for (int step = 0; step < 4; ++step)
        {
            const b2Vec2 at = input.p1 + lambda * ray;
            b2DistanceInput distance;
            distance.proxyA = cast.proxyA;
            distance.proxyB.Set(&at, 1, 0.0f);
            distance.transformA = cast.transformA;
            distance.transformB.SetIdentity();
            // The distance has to be to the bare core, because the radius is subtracted by hand in
            // the Newton step.
            distance.useRadii = false;
            b2SimplexCache cache;
            // An empty cache makes b2Distance start from scratch; left unset, its count would be
            // read as garbage.
            cache.count = 0;
            b2DistanceOutput closest;
            b2Distance(&closest, &cache, &distance);
            // On or inside the core no direction can be formed, so the normal of the previous step
            // is kept.
            if (closest.distance <= 0.0f)
                break;
            normal = (at - closest.pointA);
            normal.Normalize();
            const float approach = b2Dot(normal, ray);
            // A ray running along or away from the surface would divide by zero or step the wrong
            // way.
            if (approach >= 0.0f)
                break;
            lambda -= (closest.distance - shape.m_radius) / approach;
        }
        // A zero normal means the first step already ended on the core. The negated comparison
        // also rejects a NaN fraction.
        if (normal.LengthSquared() == 0.0f || !(lambda >= 0.0f) || lambda > input.maxFraction)
            return false;
        output.fraction = lambda;
        output.normal = normal;
        return true;
    }

    bool CastChild(const b2Fixture& fixture, int32 child, const b2RayCastInput& input, b2RayCastOutput& output)
    {
        if (IsRounded(*fixture.GetShape()))
            return CastRoundedChild(fixture, child, input, output);
        return fixture.RayCast(&output, input, child);
    }

    // --- Overlap queries --------------------------------------------------------------------------

    class Overlap2DQueryBase : public b2QueryCallback
    {
    public:
        Overlap2DQueryBase(PhysicsScene2D* scene, const ContactFilter& filter, const Collider2D* ignored, const b2Body* ignoredBody,
                           dynamic_array<Collider2D*>& results)
            : m_Scene(scene), m_Filter(filter), m_IgnoredCollider(ignored), m_IgnoredBody(ignoredBody), m_Results(results)
        {
            // The filter is a copy, so the caller's own values are not altered.
            m_Filter.Normalize();
        }

        // Results are appended after what the list already holds; sorting and the returned count
        // cover just the new part. The sort is stable, so colliders at the same depth keep the
        // order in which the broad phase reported them.
        int Run()
        {
            if (HasNoWorld(m_Scene))
                return 0;
            const size_t start = m_Results.size();
            ComputeAABB(m_Box);
            m_Scene->GetWorld()->QueryAABB(this, m_Box);
            std::stable_sort(m_Results.begin() + start, m_Results.end(),
                             [](const Collider2D* a, const Collider2D* b) { return WorldDepthOf(*a) < WorldDepthOf(*b); });
            return int(m_Results.size() - start);
        }

        // Returning true asks Box2D for the next fixture; false would end the query. The duplicate
        // search covers the whole list, so a collider the caller had in it beforehand is neither
        // added nor counted again. The exact shape test comes last because it costs the most.
        bool ReportFixture(b2Fixture* fixture) override
        {
            if (TestCandidate(fixture, m_Filter, m_IgnoredCollider, m_IgnoredBody) != kPasses)
                return true;
            Collider2D* collider = ColliderOf(fixture);
            if (std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
                return true;
            if (TestFixture(*fixture))
                m_Results.push_back(collider);
            return true;
        }

    protected:
        // Run calls this before the first TestFixture, so a derived query may prepare its shape
        // here, as the circle query does.
        virtual void ComputeAABB(b2AABB& box) = 0;
        virtual bool TestFixture(const b2Fixture& fixture) = 0;

    private:
        PhysicsScene2D* m_Scene;
        ContactFilter m_Filter;
        const Collider2D* m_IgnoredCollider;
        const b2Body* m_IgnoredBody;
        dynamic_array<Collider2D*>& m_Results;
        b2AABB m_Box;
    };

    class OverlapPointQuery2D : public Overlap2DQueryBase
    {
    public:
        OverlapPointQuery2D(PhysicsScene2D* scene, const ContactFilter& filter, const Collider2D* ignored, const Vector2f& point,
                            dynamic_array<Collider2D*>& results)
            : Overlap2DQueryBase(scene, filter, ignored, nullptr, results), m_Point(ToB2(point))
        {
        }

    protected:
        void ComputeAABB(b2AABB& box) override { box.lowerBound = box.upperBound = m_Point; }
        // Box2D's edge and chain shapes have no interior and answer false to a point test, so a
        // point query does not find them.
        bool TestFixture(const b2Fixture& fixture) override { return fixture.TestPoint(m_Point); }

    private:
        b2Vec2 m_Point;
    };

    class OverlapCircleQuery2D : public Overlap2DQueryBase
    {
    public:
        OverlapCircleQuery2D(PhysicsScene2D* scene, const ContactFilter& filter, const Vector2f& centre, float radius,
                             dynamic_array<Collider2D*>& results)
            : Overlap2DQueryBase(scene, filter, nullptr, nullptr, results), m_Centre(ToB2(centre)), m_Radius(radius)
        {
            // The circle's centre is stored in world coordinates, so its transform has to be the
            // identity.
            m_Identity.SetIdentity();
        }

    protected:
        void ComputeAABB(b2AABB& box) override
        {
            // Sets the mode and the circle that TestFixture reads later. The negated comparison
            // sends zero and negative radii to the point test too.
            m_PointMode = !(m_Radius >= kSmallestCircleRadius);
            if (m_PointMode)
            {
                box.lowerBound = box.upperBound = m_Centre;
                return;
            }
            m_Circle.m_radius = m_Radius;
            m_Circle.m_p = m_Centre;
            m_Circle.ComputeAABB(&box, m_Identity, 0);
        }

        bool TestFixture(const b2Fixture& fixture) override
        {
            if (m_PointMode)
                return fixture.TestPoint(m_Centre);
            const b2Shape* shape = fixture.GetShape();
            // A chain is a row of edges, and b2TestOverlap looks at one child at a time, so the
            // children are tried until one touches. Other shape types have a single child.
            const int32 children = shape->GetType() == b2Shape::e_chain ? shape->GetChildCount() : 1;
            for (int32 child = 0; child < children; ++child)
                if (b2TestOverlap(&m_Circle, 0, shape, child, m_Identity, fixture.GetBody()->GetTransform()))
                    return true;
            return false;
        }

    private:
        b2Vec2 m_Centre;
        float m_Radius;
        b2CircleShape m_Circle;
        b2Transform m_Identity;
        bool m_PointMode = false;
    };

    // --- Line cast -------------------------------------------------------------------------------

    class Raycast2DQuery
    {
    public:
        Raycast2DQuery(PhysicsScene2D* scene, const ContactFilter& filter, const Collider2D* ignored, const Vector2f& start, const Vector2f& end,
                       dynamic_array<RaycastHit2D>& results)
            : m_Scene(scene), m_Filter(filter), m_IgnoredCollider(ignored), m_Start(start), m_End(end), m_Results(results)
        {
            m_Filter.Normalize();
        }

        // Hits on colliders around the start point come first, then those along the segment. A
        // segment of about 1.2e-7 or shorter has no usable direction, so the second part is
        // skipped and just the start hits can remain.
        int Run(bool forceStartCheck)
        {
            if (HasNoWorld(m_Scene))
                return 0;
            const size_t first = m_Results.size();
            const Vector2f delta = m_End - m_Start;
            const float lengthSq = delta.x * delta.x + delta.y * delta.y;
            const Physics2DSettings* settings = GetPhysics2DSettings();
            if (forceStartCheck || (settings != nullptr && settings->m_QueriesStartInColliders))
                AddStartInsideHits(lengthSq);
            if (lengthSq > kSmallestCastLengthSquared)
            {
                b2RayCastInput input;
                input.p1 = ToB2(m_Start);
                input.p2 = ToB2(m_End);
                input.maxFraction = 1.0f;
                // Kept because RayCastCallback receives a bare proxy ID and needs the broad phase
                // to look up the fixture. Casting here instead of through b2World::RayCast is what
                // lets CastChild pick the test for rounded shapes.
                m_BroadPhase = &m_Scene->GetWorld()->GetContactManager().m_broadPhase;
                m_BroadPhase->RayCast(this, input);
                // The broad phase reports in tree order, not by distance. Start hits have fraction
                // 0 and stay in front.
                std::stable_sort(m_Results.begin() + first, m_Results.end(),
                                 [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
            }
            return int(m_Results.size() - first);
        }

        // The broad phase's callback: every child proxy whose box the ray crosses.
        float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
        {
            const b2FixtureProxy& proxy = *static_cast<const b2FixtureProxy*>(m_BroadPhase->GetUserData(proxyId));
            b2RayCastOutput output;
            // Returning the current maxFraction leaves the ray as long as it was, so a missed
            // child does not hide others.
            if (!CastChild(*proxy.fixture, proxy.childIndex, input, output))
                return input.maxFraction;
            const float fraction = output.fraction;
            // With p1 = (0, 0), p2 = (10, 0) and fraction 0.25 the point is (2.5, 0).
            const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
            return ReportFixture(proxy.fixture, point, output.normal, fraction);
        }

    private:
        // These hits get fraction and distance 0 and a normal pointing back against the cast, or a
        // zero normal when the cast has no length. They skip the normal angle filter, since no
        // surface was crossed.
        void AddStartInsideHits(float lengthSq)
        {
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            OverlapPointQuery2D(m_Scene, m_Filter, m_IgnoredCollider, m_Start, inside).Run();
            Vector2f normal(0.0f, 0.0f);
            if (lengthSq > kSmallestCastLengthSquared)
                normal = Normalized(m_Start - m_End);
            for (Collider2D* collider : inside)
                m_Results.push_back(RaycastHit2D { m_Start, m_Start, normal, 0.0f, 0.0f, collider->GetInstanceID() });
        }

        // Both 1 and -1 let the broad phase go on over the full segment; 0 would end the cast.
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
        {
            const FilterVerdict verdict = TestCandidate(fixture, m_Filter, m_IgnoredCollider, nullptr);
            if (verdict == kIgnoredCollider)
                return 1.0f;
            if (verdict != kPasses)
                return -1.0f;
            if (m_Filter.m_UseNormalAngle)
            {
                const float limit = ContactFilter::kMaximumNormalAngle;
                // atan2 gives -180 to 180 degrees. The next line moves the angle into one positive
                // turn, so -90 becomes limit - 90 and can be compared with the filter's bounds.
                float angle = std::atan2(normal.y, normal.x) * kRadiansToDegrees;
                angle -= limit * std::floor(angle / limit);
                const float lo = std::clamp(m_Filter.m_MinNormalAngle, 0.0f, limit);
                const float hi = std::clamp(m_Filter.m_MaxNormalAngle, 0.0f, limit);
                const bool outside = angle < lo || angle > hi;
                if (outside != m_Filter.m_UseOutsideNormalAngle)
                    return -1.0f;
            }
            const Vector2f at = ToVector(point);
            const RaycastHit2D hit = { at, at, ToVector(normal), fraction > 0.0f ? Magnitude(at - m_Start) : 0.0f, fraction,
                                       ColliderOf(fixture)->GetInstanceID() };
            // Keeps the nearest hit per collider: a chain met at 0.6 and later at 0.3 ends up with
            // 0.3. A start hit at fraction 0 cannot be displaced, because the comparison is
            // strict.
            for (RaycastHit2D& held : m_Results)
                if (held.collider == hit.collider)
                {
                    if (hit.fraction < held.fraction)
                        held = hit;
                    return 1.0f;
                }
            m_Results.push_back(hit);
            // Never shortened: one pass finds every fixture along the whole segment.
            return 1.0f;
        }

        PhysicsScene2D* m_Scene;
        ContactFilter m_Filter;
        const Collider2D* m_IgnoredCollider;
        Vector2f m_Start;
        Vector2f m_End;
        dynamic_array<RaycastHit2D>& m_Results;
        const b2BroadPhase* m_BroadPhase = nullptr;
    };

    // The capacity must not be negative; the callers return early for zero or less. Five results
    // and a capacity of 3 give the first 3 in sorted order.
    template<class T>
    int CopyOut(const dynamic_array<T>& found, T* buffer, int capacity)
    {
        const int count = std::min(int(found.size()), capacity);
        std::copy(found.begin(), found.begin() + count, buffer);
        return count;
    }

    // The ray cast into the list; the scene known to hold a world.
    int RaycastInto(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter,
                    dynamic_array<RaycastHit2D>& results)
    {
        // A zero direction is left as it is, which puts the end on the origin and makes the cast a
        // point test.
        const Vector2f unit = Magnitude(direction) != 0.0f ? Normalized(direction) : direction;
        const bool infinite = distance == INFINITY;
        Vector2f end = origin + unit * (infinite ? PhysicsQuery2D::kInfiniteRayLength : distance);
        // A very large finite distance overflows when the length is squared; the ray is then cut
        // to the length used for infinite rays.
        if (!std::isfinite(Magnitude(end - origin)))
            end = origin + unit * PhysicsQuery2D::kInfiniteRayLength;
        const size_t first = results.size();
        const int count = Raycast2DQuery(scene, filter, nullptr, origin, end, results).Run(false);
        // For an infinite ray a fraction of the substitute length means little to the caller, so
        // it is turned into the distance along the ray. Starting at first leaves the caller's
        // earlier entries alone.
        if (infinite)
            for (size_t i = first; i < results.size(); ++i)
                results[i].fraction *= PhysicsQuery2D::kInfiniteRayLength;
        return count;
    }
}

namespace PhysicsQuery2D
{
    // Gives null before the module is set up and for an unknown handle; the queries treat both as
    // an empty scene.
    PhysicsScene2D* FindScene(int32_t handle)
    {
        PhysicsManager2D* manager = GetPhysicsManager2D();
        return manager != nullptr ? manager->GetPhysicsScene(handle) : nullptr;
    }

    int Linecast(PhysicsScene2D* scene, const Vector2f& start, const Vector2f& end, const ContactFilter& filter, const Collider2D* ignored,
                 bool forceStartCheck, dynamic_array<RaycastHit2D>& results)
    {
        // The scene is tested first, so bad arguments draw no warning when there is nothing to
        // hit.
        if (HasNoWorld(scene) || RefuseNotFinite("Linecast", { start.x, start.y, end.x, end.y }))
            return 0;
        AutoSync();
        return Raycast2DQuery(scene, filter, ignored, start, end, results).Run(forceStartCheck);
    }

    int Linecast(PhysicsScene2D* scene, const Vector2f& start, const Vector2f& end, const ContactFilter& filter, RaycastHit2D* buffer, int capacity)
    {
        // Returns before the buffer is touched, so it may be null when the capacity is 0.
        if (capacity <= 0)
            return 0;
        // All hits are collected before copying, because the nearest ones are known only after
        // sorting.
        dynamic_array<RaycastHit2D> found(kMemTempAlloc);
        Linecast(scene, start, end, filter, nullptr, false, found);
        return CopyOut(found, buffer, capacity);
    }

    int Raycast(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter,
                dynamic_array<RaycastHit2D>& results)
    {
        if (HasNoWorld(scene) || RefuseNotFinite("Raycast", { origin.x, origin.y, direction.x, direction.y, FiniteUnlessInfinite(distance) }))
            return 0;
        AutoSync();
        return RaycastInto(scene, origin, direction, distance, filter, results);
    }

    int Raycast(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter,
                RaycastHit2D* buffer, int capacity)
    {
        if (capacity <= 0)
            return 0;
        dynamic_array<RaycastHit2D> found(kMemTempAlloc);
        Raycast(scene, origin, direction, distance, filter, found);
        return CopyOut(found, buffer, capacity);
    }

    // Works in two passes. The ray is flattened onto the XY plane and cast to gather candidates
    // within its depth range; then each candidate is treated as lying on the plane z = its depth,
    // and the ray's crossing point with that plane must be inside the collider.
    int GetRayIntersection(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           const Collider2D* ignored, dynamic_array<RaycastHit2D>& results)
    {
        // Cleared before the checks, so a refused query leaves an empty list and not old hits.
        results.resize_uninitialized(0);
        if (HasNoWorld(scene) || RefuseNotFinite("GetRayIntersection", { origin.x, origin.y, origin.z, direction.x, direction.y, direction.z,
                                                                         FiniteUnlessInfinite(distance) }))
            return 0;
        const float length = Magnitude(direction);
        const Vector3f unit = length != 0.0f ? direction / length : direction;
        const bool infinite = distance == INFINITY;
        const float rayLength = infinite ? kInfiniteRayLength : distance;
        // With an infinite ray the fraction reported later equals the distance. A distance of 0
        // gives infinity here, but the depth test below returns before it is used.
        const float inverseDistance = infinite ? 1.0f : 1.0f / distance;
        const float endZ = origin.z + unit.z * rayLength;
        // A ray that stays at one depth crosses no collider plane.
        if (std::fabs(origin.z - endZ) <= kDepthCrossingTolerance)
            return 0;
        AutoSync();

        const Physics2DSettings* settings = GetPhysics2DSettings();
        ContactFilter filter;
        filter.m_UseTriggers = settings != nullptr && settings->m_QueriesHitTriggers;
        filter.m_UseLayerMask = true;
        filter.m_LayerMask = layerMask;
        filter.m_UseDepth = true;
        filter.m_MinDepth = origin.z;
        filter.m_MaxDepth = endZ;
        filter.m_MinNormalAngle = 0.0f;
        filter.m_MaxNormalAngle = 360.0f;
        const Vector2f start(origin.x, origin.y);
        const Vector2f end = start + Vector2f(unit.x, unit.y) * rayLength;
        dynamic_array<RaycastHit2D> cast(kMemTempAlloc);
        // The start check is forced regardless of the settings: a ray straight along z flattens to
        // a single point, and its colliders can be found in no other way.
        Raycast2DQuery(scene, filter, ignored, start, end, cast).Run(true);

        // Each hit at its collider's depth, from the ray's start side.
        struct AtDepth
        {
            RaycastHit2D hit;
            float z;
        };
        dynamic_array<AtDepth> sorted(kMemTempAlloc);
        sorted.reserve(cast.size());
        for (const RaycastHit2D& hit : cast)
        {
            const Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(hit.collider));
            sorted.push_back(AtDepth { hit, collider != nullptr ? WorldDepthOf(*collider) : 0.0f });
        }
        const bool towardsPositive = origin.z < endZ;
        // The first collider the ray reaches comes first: rising depth for a ray towards positive
        // z, falling depth otherwise.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [towardsPositive](const AtDepth& a, const AtDepth& b) { return towardsPositive ? a.z < b.z : a.z > b.z; });
        const float side = towardsPositive ? 1.0f : -1.0f;
        for (const AtDepth& entry : sorted)
        {
            // The ray against the level surface z = depth, whose normal faces the ray.
            const float approach = unit.z * side;
            if (std::fabs(approach) <= kDepthCrossingTolerance)
                continue;
            // From z = 10 with unit.z = -1 to depth 0: side is -1, approach is 1, and t = -10 * -1
            // / 1 = 10. The depth filter has already kept t within the ray's length.
            const float t = (entry.z - origin.z) * side / approach;
            // A collider exactly at the start depth gives t = 0 and is left out.
            if (!(t > 0.0f))
                continue;
            const Vector2f p(origin.x + unit.x * t, origin.y + unit.y * t);
            const Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(entry.hit.collider));
            // The flattened cast shows merely that the ray's shadow touches the collider
            // somewhere; the real crossing point can still lie beside it.
            if (collider == nullptr || !collider->OverlapPoint(p))
                continue;
            // The normal still comes from the flattened cast; point, distance and fraction are
            // replaced. With distance 20 and t = 10 the fraction is 0.5.
            RaycastHit2D hit = entry.hit;
            hit.point = p;
            hit.distance = t;
            hit.fraction = t * inverseDistance;
            results.push_back(hit);
        }
        return int(results.size());
    }

    int GetRayIntersection(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           RaycastHit2D* buffer, int capacity)
    {
        if (capacity <= 0)
            return 0;
        AutoSync();
        dynamic_array<RaycastHit2D> found(kMemTempAlloc);
        GetRayIntersection(scene, origin, direction, distance, layerMask, nullptr, found);
        return CopyOut(found, buffer, capacity);
    }

    int OverlapPoint(PhysicsScene2D* scene, const Vector2f& point, const ContactFilter& filter, const Collider2D* ignored,
                     dynamic_array<Collider2D*>& results)
    {
        // Unlike the casts, the arguments are checked before the scene, so a bad point warns even
        // without a scene. Run deals with a null or empty scene.
        if (RefuseNotFinite("OverlapPoint", { point.x, point.y }))
            return 0;
        AutoSync();
        return OverlapPointQuery2D(scene, filter, ignored, point, results).Run();
    }

    int OverlapPoint(PhysicsScene2D* scene, const Vector2f& point, const ContactFilter& filter, Collider2D** buffer, int capacity)
    {
        if (capacity <= 0)
            return 0;
        dynamic_array<Collider2D*> found(kMemTempAlloc);
        OverlapPoint(scene, point, filter, nullptr, found);
        // Overlaps are sorted by depth, so a short buffer receives the colliders with the lowest
        // z.
        return CopyOut(found, buffer, capacity);
    }

    int OverlapCircle(PhysicsScene2D* scene, const Vector2f& centre, float radius, const ContactFilter& filter, dynamic_array<Collider2D*>& results)
    {
        if (RefuseNotFinite("OverlapCircle", { centre.x, centre.y, radius }))
            return 0;
        // A negative radius is finite and passes the check above; the query then tests the centre
        // point.
        AutoSync();
        return OverlapCircleQuery2D(scene, filter, centre, radius, results).Run();
    }

    int OverlapCircle(PhysicsScene2D* scene, const Vector2f& centre, float radius, const ContactFilter& filter, Collider2D** buffer, int capacity)
    {
        if (capacity <= 0)
            return 0;
        dynamic_array<Collider2D*> found(kMemTempAlloc);
        OverlapCircle(scene, centre, radius, filter, found);
        return CopyOut(found, buffer, capacity);
    }

    RaycastHit2D Linecast_Binding(int32_t handle, const Vector2f& start, const Vector2f& end, const ContactFilter& filter)
    {
        // Zeroed beforehand, so a miss returns a hit whose collider ID is 0.
        RaycastHit2D hit = {};
        Linecast(FindScene(handle), start, end, filter, &hit, 1);
        return hit;
    }

    RaycastHit2D Raycast_Binding(int32_t handle, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter)
    {
        RaycastHit2D hit = {};
        // A capacity of 1 takes the front of the sorted list, which is the nearest hit.
        Raycast(FindScene(handle), origin, direction, distance, filter, &hit, 1);
        return hit;
    }

    dynamic_array<RaycastHit2D> GetRayIntersectionAll_Binding(int32_t handle, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask)
    {
        // The list comes from temporary memory and is meant to be consumed soon, not kept.
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        GetRayIntersection(FindScene(handle), origin, direction, distance, layerMask, nullptr, hits);
        return hits;
    }

    dynamic_array<Collider2D*> OverlapCircleAll_Binding(int32_t handle, const Vector2f& centre, float radius, const ContactFilter& filter)
    {
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        OverlapCircle(FindScene(handle), centre, radius, filter, colliders);
        return colliders;
    }

    Collider2D* OverlapPoint_Binding(int32_t handle, const Vector2f& point, const ContactFilter& filter)
    {
        // Stays null when nothing is found; otherwise it is the collider with the lowest z under
        // the point.
        Collider2D* first = nullptr;
        OverlapPoint(FindScene(handle), point, filter, &first, 1);
        return first;
    }
}
