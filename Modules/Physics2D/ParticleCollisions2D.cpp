/*
 * Sweeps particles, four lanes to a group, against Box2D fixtures and turns the hits into
 * collision and force records. CollideParticles makes one broad-phase query around all the steps,
 * narrows the candidates per group by box overlap, then lets FirstHit pick the earliest real
 * contact of a lane and Record write it out. Forces are only collected there; ApplyParticleForces
 * puts them on the bodies later, finding each body again by instance ID. TestParticleTriggers is a
 * separate path that takes its colliders from the caller and tests each step as a line segment.
 */
#include "Modules/Physics2D/ParticleCollisions2D.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics2D/ParticleCollisions2D"

// Named: the area builds in batches, where file-local names of several files meet.
namespace ParticleCollisions2DDetail
{
    // Beyond this Box2D's sums and squares leave the float range.
    constexpr float kLargest = 1e15f;

    // NaN fails as well, since comparing it gives false. A value at the limit squares to 1e30,
    // inside the float range of about 3.4e38, while 1e20 squared would overflow.
    bool InRange(float value) { return std::fabs(value) <= kLargest; }

    // Whether Box2D may be handed lane k's step and radius: all finite and within range.
    bool Testable(const ParticleSweepGroup& g, int k)
    {
        // The radius has two comparisons of its own so that negative values fail too. startZ never
        // enters a Box2D test but is copied into the collision record.
        return InRange(g.startX[k]) && InRange(g.startY[k]) && InRange(g.endX[k]) && InRange(g.endY[k]) && InRange(g.startZ[k]) && g.radius[k] >= 0.0f &&
               g.radius[k] <= kLargest;
    }

    // A candidate of the query: the proxy's fat box, its fixture and child, and which lanes of
    // the group being tested overlap it.
    struct alignas(16) CandidateShape
    {
        // The fat box is larger than the shape, so overlapping it only makes a hit possible;
        // FirstHit decides.
        float lowerX, lowerY, upperX, upperY;
        b2Fixture* fixture;
        int32_t childIndex;
        // One flag per lane, overwritten for every group, so it holds only until the next group's
        // overlap pass.
        int32_t hits[4];
    };

    // The broad-phase query's callback: the proxies of the fixtures particles may hit, up to
    // maxCollisionShapes of them.
    class FindParticleCollisions
    {
    public:
        FindParticleCollisions(const b2BroadPhase& broadPhase, const ParticleCollisionParameters& parameters, int32_t countLimit)
            : m_BroadPhase(broadPhase), m_Parameters(parameters), m_CountLimit(countLimit), m_Shapes(kMemTempAlloc)
        {
        }

        // Box2D's tree calls this for each proxy overlapping the box; false ends the query.
        bool QueryCallback(int32 proxyId) { return ReportProxy(proxyId); }

        bool ReportProxy(int32 proxyId)
        {
            const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(m_BroadPhase.GetUserData(proxyId));
            b2Fixture* fixture = proxy->fixture;
            // Returning true without a push skips the proxy and lets the query go on.
            if (!m_Parameters.collidesWithDynamic && fixture->GetBody()->GetType() == b2_dynamicBody)
                return true;
            if (fixture->IsSensor())
                return true;
            const Collider2D* collider = reinterpret_cast<const Collider2D*>(fixture->GetUserData().pointer);
            const GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
            // The mask has 32 bits, so a higher layer is refused before its mask is asked for.
            // Refusing fixtures without a collider here is what lets Record use the collider
            // without a null check.
            if (gameObject == nullptr || gameObject->GetLayer() >= 32 || (uint32_t(m_Parameters.collidesWith) & gameObject->GetLayerMask()) == 0)
                return true;
            const b2AABB& box = m_BroadPhase.GetFatAABB(proxyId);
            m_Shapes.push_back(CandidateShape{box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y, fixture, proxy->childIndex, {0, 0, 0, 0}});
            // The push comes before the count test: with a cap of 3, the third candidate is stored
            // and then ends the query. Proxies arrive in tree order, not by distance, so a cap
            // that is reached may leave out nearer shapes. Each child of a chain has its own proxy
            // and counts separately.
            return int64_t(m_Shapes.size()) < int64_t(m_Parameters.maxCollisionShapes);
        }

        const b2BroadPhase& m_BroadPhase;
        ParticleCollisionParameters m_Parameters;
        int32_t m_CountLimit;
        dynamic_array<CandidateShape> m_Shapes;
    };

    // The contact's manifold for the particle's circle at xfP against the fixture's child at
    // xfB, by Box2D's collide function for the pair; the normal points from the collider to the
    // particle. False when the pair makes no contact or touches at no point.
    bool ParticleManifold(const b2CircleShape& particle, const b2Transform& xfP, const b2Fixture& fixture, int32_t child, const b2Transform& xfB,
                          b2Vec2& normal, float& separation)
    {
        b2Manifold manifold;
        b2WorldManifold world;
        const b2Shape* shape = fixture.GetShape();
        switch (shape->GetType())
        {
            case b2Shape::e_circle:
            {
                // Circle pairs keep the fixtures' order: the particle is fixture A.
                const b2CircleShape& circle = *static_cast<const b2CircleShape*>(shape);
                b2CollideCircles(&manifold, &particle, xfP, &circle, xfB);
                if (manifold.pointCount == 0)
                    return false;
                world.Initialize(&manifold, xfP, particle.m_radius, xfB, circle.m_radius);
                // Box2D's world normal points from A to B, here from particle to collider, so it
                // is turned round to match the other cases.
                normal = -world.normal;
                separation = world.separations[0];
                return true;
            }
            case b2Shape::e_polygon:
            {
                const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(shape);
                b2CollidePolygonAndCircle(&manifold, &polygon, xfB, &particle, xfP);
                if (manifold.pointCount == 0)
                    return false;
                // The fixture is A and the particle B, so the normal already points at the
                // particle. The transforms and radii must be passed in the same order as in the
                // collide call.
                world.Initialize(&manifold, xfB, polygon.m_radius, xfP, particle.m_radius);
                break;
            }
            case b2Shape::e_edge:
            case b2Shape::e_chain:
            {
                // Box2D collides a chain one segment at a time. Filling a local edge from the
                // child lets chains and plain edges share the code below.
                b2EdgeShape edge;
                if (shape->GetType() == b2Shape::e_chain)
                    static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
                else
                    edge = *static_cast<const b2EdgeShape*>(shape);
                b2CollideEdgeAndCircle(&manifold, &edge, xfB, &particle, xfP);
                if (manifold.pointCount == 0)
                    return false;
                world.Initialize(&manifold, xfB, edge.m_radius, xfP, particle.m_radius);
                break;
            }
            default:
                return false;
        }
        normal = world.normal;
        separation = world.separations[0];
        return true;
    }

    bool Overlaps(const CandidateShape& shape, float lowerX, float lowerY, float upperX, float upperY)
    {
        // Boxes that merely touch count as overlapping.
        return !(upperX < shape.lowerX || upperY < shape.lowerY || shape.upperX < lowerX || shape.upperY < lowerY);
    }

    struct Hit
    {
        // Null means no hit. Otherwise it points into the candidate array, which must not grow or
        // be freed while the hit is in use.
        const CandidateShape* shape = nullptr;
        float t = 1.0f;
        b2Vec2 normal;
        float separation = 0.0f;
    };

    // The candidate lane k of the group meets first in its step, by time of impact; an equal
    // time replaces the earlier. A candidate counts only when its contact at that time has a
    // point: an edge collider's chain is made once each way, each one-sided, and the chain
    // facing away from the particle touches it at the same time without a contact.
    Hit FirstHit(const ParticleSweepGroup& g, int k, const dynamic_array<CandidateShape>& shapes)
    {
        b2CircleShape circle;
        circle.m_radius = g.radius[k];
        b2TOIInput input;
        // The distance proxy refers to the circle's centre instead of copying it, so the circle
        // has to outlive the loop.
        input.proxyA.Set(&circle, 0);
        input.sweepA.localCenter.SetZero();
        input.sweepA.c0.Set(g.startX[k], g.startY[k]);
        input.sweepA.c.Set(g.endX[k], g.endY[k]);
        // The angle stays 0 throughout: turning a circle changes nothing.
        input.sweepA.a0 = input.sweepA.a = 0.0f;
        input.sweepA.alpha0 = 0.0f;
        input.tMax = 1.0f;
        Hit best;
        for (const CandidateShape& shape : shapes)
        {
            if (shape.hits[k] == 0)
                continue;
            const b2Body& body = *shape.fixture->GetBody();
            input.proxyB.Set(shape.fixture->GetShape(), shape.childIndex);
            input.sweepB.localCenter = body.GetLocalCenter();
            // Start and end are the same, so the collider stands still at its current pose and
            // only the particle moves.
            input.sweepB.c0 = input.sweepB.c = body.GetWorldCenter();
            input.sweepB.a0 = input.sweepB.a = body.GetAngle();
            input.sweepB.alpha0 = 0.0f;
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            // Separated and failed results are dropped. The negated comparison also drops a NaN
            // time, which a plain greater-than test would let through.
            if ((output.state != b2TOIOutput::e_overlapped && output.state != b2TOIOutput::e_touching) || !(output.t <= best.t))
                continue;
            // The particle's centre at the time of impact: a step from x = 0 to x = 4 with t =
            // 0.25 gives x = 1.
            const b2Vec2 at = (1.0f - output.t) * input.sweepA.c0 + output.t * input.sweepA.c;
            Hit hit;
            hit.shape = &shape;
            hit.t = output.t;
            if (!ParticleManifold(circle, b2Transform(at, b2Rot(0.0f)), *shape.fixture, shape.childIndex, body.GetTransform(), hit.normal, hit.separation))
                continue;
            // Reached only once the contact is confirmed. Taking the time of a candidate without a
            // contact would shorten the search and could hide a real hit behind it.
            best = hit;
            // Later candidates need no search beyond the best time so far.
            input.tMax = output.t;
        }
        return best;
    }

    // Particle k's collision record and, in play mode, the force on the dynamic body it hit.
    void Record(const ParticleSweepGroup& g, int k, float stepTime, const Hit& hit, const ParticleCollisionParameters& parameters,
                dynamic_array<ParticleCollisionRecord>& collisions, dynamic_array<ParticleForceRecord>& forces)
    {
        const float t = hit.t;
        const b2Vec2 before(g.startX[k], g.startY[k]), after(g.endX[k], g.endY[k]);
        const b2Vec2 at = (1.0f - t) * before + t * after;
        const b2Vec2 normal = hit.normal;
        b2Vec2 position = at;
        if (hit.separation < 1.1920929e-6f)
        {
            const Physics2DTuning& tuning = GetPhysics2DTuning();
            // The push is zero or negative, so subtracting it moves the position out along the
            // normal. With a separation of -0.025 and a scale of 0.2 it is (-0.025 + 0.005) x 0.2
            // = -0.004, which moves the particle 0.004 outwards if the maximum correction allows
            // that much. Overlaps of up to 0.005 are left as they are.
            const float push = std::max(std::min((hit.separation + 0.005f) * tuning.baumgarteScale, 0.0f), -tuning.maxLinearCorrection);
            position -= push * normal;
        }
        const b2Vec2 travel = after - before;
        const float length = travel.Length();
        const Collider2D* collider = reinterpret_cast<const Collider2D*>(hit.shape->fixture->GetUserData().pointer);
        Rigidbody2D* body = collider->GetAttachedRigidbody(false);
        ParticleCollisionRecord& record = collisions.emplace_back();
        record.particleIndex = g.index[k];
        record.start = Vector3f(before.x, before.y, g.startZ[k]);
        // A particle that hardly moved gets a zero direction, which avoids dividing by a length
        // near 0.
        record.direction = length > 1e-5f ? Vector3f(travel.x / length, travel.y / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
        record.normal = Vector3f(normal.x, normal.y, 0.0f);
        record.position = Vector3f(position.x, position.y, g.startZ[k]);
        record.colliderInstanceID = collider->GetInstanceID();
        // Without a rigidbody the collider's own ID stands in, so readers can't assume that this
        // ID names a body.
        record.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();

        // The collision record is already appended, so leaving here drops only the force. The
        // negated test also turns away a NaN force.
        if (body == nullptr || !Object::IsWorldPlaying() || body->GetBodyType() != Rigidbody2D::kDynamic || !(parameters.colliderForce > 0.0f))
            return;
        // Dividing is possible because CollideParticles passes over lanes whose step time is below
        // 1e-6.
        const b2Vec2 velocity = (1.0f / stepTime) * travel;
        const float speed = velocity.Length();
        const b2Vec2 unit = speed > 0.0f ? (1.0f / speed) * velocity : b2Vec2(0.0f, 0.0f);
        float force = parameters.colliderForce;
        // The factor is the cosine of the angle between the travel and the inward normal: 1
        // head-on, about 0.71 at 45 degrees, 0 when grazing or moving away.
        if (parameters.multiplyColliderForceByCollisionAngle)
            force *= std::max(0.0f, -b2Dot(unit, normal));
        if (parameters.multiplyColliderForceByParticleSpeed)
            force *= speed;
        // Size means the area of the particle's disc. With all three factors on, a force of 3, a
        // head-on hit, speed 2 and radius 0.5 give 3 x 1 x 2 x 0.785, about 4.71.
        if (parameters.multiplyColliderForceByParticleSize)
            force *= 3.14159265f * g.radius[k] * g.radius[k];
        // The spot on the particle's rim that faces the collider, taken from the impact position
        // without the push-out. The force acts along the travel, not the normal, so an off-centre
        // hit can also turn the body.
        const b2Vec2 point = at - g.radius[k] * normal;
        forces.push_back(ParticleForceRecord{Vector3f(unit.x * force, unit.y * force, 0.0f), Vector3f(point.x, point.y, 0.0f), body->GetInstanceID()});
    }

    void WarnLeftOut(int count)
    {
        if (count > 0)
            TRELM_WARNING("%d particles with positions or radii that are not finite or beyond 1e15 are left out of the 2-D collision tests", count);
    }
}

void ParticleCollisions2D::CollideParticles(PhysicsScene2D* scene, const float stepTimes[4], const ParticleSweepGroup* groups, size_t groupCount,
                                            int32_t particleCountLimit, const ParticleCollisionParameters& parameters,
                                            dynamic_array<ParticleCollisionRecord>& collisions, dynamic_array<ParticleForceRecord>& forces)
{
    using namespace ParticleCollisions2DDetail;
    // A cap of 0 has to stop here, because the query callback stores a candidate before it looks
    // at the cap.
    if (scene == nullptr || scene->IsEmpty() || scene->GetWorld() == nullptr || parameters.maxCollisionShapes <= 0)
        return;

    // The query box over every particle's step, widened by the largest radius.
    b2AABB box;
    // The box starts inside out, so the first particle sets both corners. If no lane qualifies it
    // stays that way, which the comparison after the loop detects.
    box.lowerBound.Set(kLargest, kLargest);
    box.upperBound.Set(-kLargest, -kLargest);
    float largestRadius = 0.0f;
    int leftOut = 0;
    for (size_t i = 0; i < groupCount; ++i)
        for (int k = 0; k < 4; ++k)
        {
            const ParticleSweepGroup& g = groups[i];
            // Lanes at or past the limit are skipped before the range check, so their contents
            // don't add to the warning's count.
            if (g.index[k] >= particleCountLimit)
                continue;
            if (!Testable(g, k))
            {
                ++leftOut;
                continue;
            }
            box.lowerBound = b2Min(box.lowerBound, b2Vec2(std::min(g.startX[k], g.endX[k]), std::min(g.startY[k], g.endY[k])));
            box.upperBound = b2Max(box.upperBound, b2Vec2(std::max(g.startX[k], g.endX[k]), std::max(g.startY[k], g.endY[k])));
            largestRadius = std::max(largestRadius, g.radius[k]);
        }
    WarnLeftOut(leftOut);
    if (box.lowerBound.x > box.upperBound.x)
        return;
    // The box so far covers only the paths of the centres. The small extra keeps it from being
    // flat when the particles are still and have no radius.
    const b2Vec2 margin(largestRadius + 1e-5f, largestRadius + 1e-5f);
    box.lowerBound -= margin;
    box.upperBound += margin;

    const b2BroadPhase& broadPhase = scene->GetWorld()->GetContactManager().m_broadPhase;
    FindParticleCollisions query(broadPhase, parameters, particleCountLimit);
    // The cap comes from stored settings: no more room than the world has proxies.
    query.m_Shapes.reserve(size_t(std::min<int64_t>(parameters.maxCollisionShapes, std::max(broadPhase.GetProxyCount(), 0))));
    // One query serves all groups, so the cap on candidates is shared by the whole call and not
    // granted per group.
    broadPhase.Query(&query, box);
    dynamic_array<CandidateShape>& shapes = query.m_Shapes;
    if (shapes.empty())
        return;

    for (size_t i = 0; i < groupCount; ++i)
    {
        const ParticleSweepGroup& g = groups[i];
        bool testable[4];
        // The largest radius among the group's usable lanes widens all four boxes. For smaller
        // particles this is generous, which costs extra tests but loses no hit.
        float m = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            testable[k] = g.index[k] < particleCountLimit && Testable(g, k);
            if (testable[k])
                m = std::max(m, g.radius[k]);
        }
        int any = 0;
        for (CandidateShape& shape : shapes)
            for (int k = 0; k < 4; ++k)
            {
                shape.hits[k] = testable[k] && Overlaps(shape, std::min(g.startX[k], g.endX[k]) - m, std::min(g.startY[k], g.endY[k]) - m,
                                                        std::max(g.startX[k], g.endX[k]) + m, std::max(g.startY[k], g.endY[k]) + m);
                // Bit k stands for lane k: overlaps in lanes 0 and 2 give 1 + 4 = 5. A group left
                // at 0 skips the time-of-impact work.
                any |= shape.hits[k] << k;
            }
        if (any == 0)
            continue;
        for (int k = 0; k < 4; ++k)
        {
            // Very short or NaN step times and radii up to 1e-4 give no collision, even though
            // such particles took part in the query box.
            if (!(stepTimes[k] >= 1e-6f) || (any & (1 << k)) == 0 || !(g.radius[k] > 1e-4f))
                continue;
            const Hit hit = FirstHit(g, k, shapes);
            if (hit.shape != nullptr)
                Record(g, k, stepTimes[k], hit, parameters, collisions, forces);
        }
    }
}

void ParticleCollisions2D::ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces)
{
    for (const ParticleForceRecord& record : forces)
    {
        // The particle pass ran scripts since the hits: the body may be gone.
        Object* object = Object::IDToPointer(record.bodyInstanceID);
        // The type check has to come before the static_cast, since the ID gives only a plain
        // Object.
        if (object == nullptr || !object->IsDerivedFrom(Rigidbody2D::GetTypeStatic()))
            continue;
        b2Body* body = static_cast<Rigidbody2D*>(object)->GetBody();
        // The body may have changed type since the hit, so this is asked again.
        if (body == nullptr || body->GetType() != b2_dynamicBody)
            continue;
        // A single sum tests all four numbers: an infinity or NaN in any of them makes the sum
        // non-finite. The force can overflow in Record, where radius squared and speed are
        // multiplied together.
        if (!std::isfinite(record.force.x + record.force.y + record.point.x + record.point.y))
            continue;
        body->SetAwake(true);
        body->ApplyForce(b2Vec2(record.force.x, record.force.y), b2Vec2(record.point.x, record.point.y), true);
    }
}

void ParticleCollisions2D::TestParticleTriggers(ParticleTriggerGroup* groups, size_t groupCount, Collider2D* const* colliders, int32_t colliderCount)
{
    using namespace ParticleCollisions2DDetail;
    int leftOut = 0;
    for (size_t i = 0; i < groupCount; ++i)
    {
        ParticleTriggerGroup& group = groups[i];
        const ParticleSweepGroup& g = group.sweep;
        for (int k = 0; k < 4; ++k)
        {
            // The radius has to be in range here too, although the tests below use only the path
            // of the centre.
            if (!Testable(g, k))
            {
                ++leftOut;
                continue;
            }
            b2RayCastInput segment;
            segment.p1.Set(g.startX[k], g.startY[k]);
            segment.p2.Set(g.endX[k], g.endY[k]);
            segment.maxFraction = 1.0f;
            // The flag is only raised here, never cleared: a lane that comes in nonzero is not
            // tested, and the first collider met ends the lane's search.
            for (int32_t c = 0; c < colliderCount && group.inside[k] == 0; ++c)
            {
                const Collider2D* collider = colliders[c];
                if (collider == nullptr || collider->GetIsTrigger())
                    continue;
                for (const b2Fixture* fixture : collider->GetFixtures())
                {
                    const b2Shape& shape = *fixture->GetShape();
                    const b2Transform& xf = fixture->GetBody()->GetTransform();
                    // The start point is tested separately because a Box2D ray that begins inside
                    // a solid shape reports no hit. Without this, a particle moving wholly within
                    // a collider would be missed.
                    bool met = shape.TestPoint(xf, segment.p1);
                    // Every child: a chain's segments are its children (and it contains no point).
                    for (int32 child = 0; !met && child < shape.GetChildCount(); ++child)
                    {
                        b2RayCastOutput output;
                        met = shape.RayCast(&output, segment, xf, child);
                    }
                    if (met)
                    {
                        group.inside[k] = 1;
                        break;
                    }
                }
            }
        }
    }
    // Called once after all groups, so many bad particles still give a single warning.
    WarnLeftOut(leftOut);
}
