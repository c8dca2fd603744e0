// The particle system's queries of the 3-D world: particles in packets of four swept as spheres
// against the colliders one box overlap found, the forces their hits put on bodies, and the
// trigger test against given colliders.
#include "Modules/Physics/PhysicsQuery.h"

#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <mutex>
#include <cmath>
#include <limits>

namespace PhysicsParticleQueriesDetail
{
// The sphere swept is this much smaller than the particle, and starts this much further back.
constexpr float kSkin = 0.151f;
// Grows the bounds slightly so that flat or just touching boxes still meet despite rounding.
constexpr float kBoundsMargin = 1e-5f;
// Lower limit for lengths, time factors and the swept radius: below it a step counts as no
// movement, which avoids dividing by almost nothing.
constexpr float kShortest = 1e-6f;
// The MTD flag makes a sweep that starts inside a shape report a negative distance and the way
// out; SweepLane depends on that sign.
constexpr uint16_t kSweepFlags = PhysicsKit::kHitNormal | PhysicsKit::kHitDistance | PhysicsKit::kHitMTD;
// (4 / 3) pi: the particle's volume over r^3.
constexpr float kSphereVolume = 4.1887903f;

// Axis-aligned box with closed bounds, used to rule out pairs before any exact sweep.
struct Box
{
    Vector3f minimum, maximum;

    static Box Empty()
    {
        // Inverted infinities, so the first Add sets both corners without a special case and an
        // untouched box still reads as empty.
        const float inf = std::numeric_limits<float>::infinity();
        return {Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
    }
    void Add(const Vector3f& p, float grow)
    {
        minimum = Vector3f(std::min(minimum.x, p.x - grow), std::min(minimum.y, p.y - grow), std::min(minimum.z, p.z - grow));
        maximum = Vector3f(std::max(maximum.x, p.x + grow), std::max(maximum.y, p.y + grow), std::max(maximum.z, p.z + grow));
    }
    // Written as a negated "in order" test, so a box with a NaN in it counts as empty too.
    bool IsEmpty() const { return !(minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z); }
    bool Touches(const Box& other) const
    {
        // Boxes that share just a face count as touching. An empty box touches no finite one,
        // since infinity <= x fails.
        return minimum.x <= other.maximum.x && other.minimum.x <= maximum.x && minimum.y <= other.maximum.y && other.minimum.y <= maximum.y &&
               minimum.z <= other.maximum.z && other.minimum.z <= maximum.z;
    }
};

// A group stores each coordinate as an array of four, one entry per particle; k is the lane, 0 to
// 3.
Vector3f Start(const ParticleSweepGroup& g, int k)
{
    return Vector3f(g.startX[k], g.startY[k], g.startZ[k]);
}

Vector3f End(const ParticleSweepGroup& g, int k)
{
    return Vector3f(g.endX[k], g.endY[k], g.endZ[k]);
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A lane the query may use: a real particle with a finite step and radius.
bool Usable(const ParticleSweepGroup& g, int k, int32_t limit)
{
    // One infinite or NaN lane would spoil the box shared by all the particles, so such lanes are
    // left out everywhere. A radius of zero is allowed; a negative one is not.
    return g.index[k] < limit && Finite(Start(g, k)) && Finite(End(g, k)) && std::isfinite(g.radius[k]) && g.radius[k] >= 0.0f;
}

// Covers the whole step: from x = 0 to x = 2 with radius 0.5 the box runs from about -0.5 to 2.5.
Box LaneBox(const ParticleSweepGroup& g, int k)
{
    Box box = Box::Empty();
    box.Add(Start(g, k), g.radius[k] + kBoundsMargin);
    box.Add(End(g, k), g.radius[k] + kBoundsMargin);
    return box;
}

// Applies b first and then a, as for a shape's local pose inside its actor's pose: an unturned
// actor at (5, 0, 0) and a shape at (0, 1, 0) give (5, 1, 0). Swapping the arguments gives a
// different pose once rotations are involved.
PhysicsKit::Transform Compose(const PhysicsKit::Transform& a, const PhysicsKit::Transform& b)
{
    const Quaternionf qa(a.q.x, a.q.y, a.q.z, a.q.w), qb(b.q.x, b.q.y, b.q.z, b.q.w);
    const Vector3f p = FromKit(a.p) + RotateVectorByQuat(qa, FromKit(b.p));
    return {ToKit(qa * qb), ToKit(p)};
}

// A collider the box overlap found: its shape, world pose and grown bounds.
struct Candidate
{
    // Borrowed from the scene, not owned. Pose and bounds are copies taken at gathering time, so
    // the sweeps need not ask the actor again.
    PhysicsKit::Shape* shape;
    PhysicsKit::Transform pose;
    Box bounds;
};

// Collects the shapes that pass the cast filter (layers, triggers) and reports none to the kit,
// up to the caller's capacity.
class CollectBroadphase final : public CastFilter
{
public:
    // The capacity must not be negative, as the cast to size_t would turn it into a huge number;
    // ParticleWorldCollision returns early for zero and below.
    CollectBroadphase(int32_t layerMask, int32_t capacity, dynamic_array<Candidate>& candidates)
        : CastFilter(PhysicsKit::QueryHitType::kTouch, layerMask, 0), m_Capacity(size_t(capacity)), m_Candidates(candidates)
    {
    }
    PhysicsKit::QueryHitType PreFilter(const PhysicsKit::FilterData& data, const PhysicsKit::Shape* shape, const PhysicsKit::Actor* actor) override
    {
        // Once the list is full, further shapes are dropped in the order the kit offers them, with
        // no regard to distance.
        if (CastFilter::PreFilter(data, shape, actor) != PhysicsKit::QueryHitType::kNone && m_Candidates.size() < m_Capacity)
        {
            const PhysicsKit::Transform pose = Compose(actor->GetGlobalPose(), shape->GetLocalPose());
            const PhysicsKit::Bounds3 kit = PhysicsKit::GeometryWorldBounds(shape->GetGeometry(), pose, 1.0f);
            Box bounds = Box::Empty();
            bounds.Add(FromKit(kit.minimum), kBoundsMargin);
            bounds.Add(FromKit(kit.maximum), kBoundsMargin);
            m_Candidates.push_back(Candidate{const_cast<PhysicsKit::Shape*>(shape), pose, bounds});
        }
        // Answering "none" for each shape keeps the kit from recording a hit, so the query goes on
        // through the remaining shapes.
        return PhysicsKit::QueryHitType::kNone;
    }

private:
    size_t m_Capacity;
    dynamic_array<Candidate>& m_Candidates;
};

// The overlap call wants a callback with a buffer, although the work is done in PreFilter; this
// one has room for one hit and lets the query continue.
class NoHits final : public PhysicsKit::HitCallback<PhysicsKit::OverlapHit>
{
public:
    explicit NoHits(PhysicsKit::OverlapHit* one) : HitCallback(one, 1) {}
    bool ProcessTouches(const PhysicsKit::OverlapHit*, uint32_t) override { return true; }
};

// Particle systems query from their update jobs, several at once, while the main thread waits
// for them; a kit query keeps bookkeeping in the scene (its depth, its deferred removals), so the
// broad-phase gathering takes turns. The sweeps against the gathered shapes run side by side.
std::mutex s_SceneQueries;

void CollectCandidates(PhysicsKit::Scene& scene, const Box& box, const ParticleCollisionParameters& parameters, dynamic_array<Candidate>& candidates)
{
    std::lock_guard<std::mutex> lock(s_SceneQueries);
    CollectBroadphase filter(parameters.collidesWith, parameters.maxCollisionShapes, candidates);
    PhysicsKit::QueryFilterData data;
    // Static shapes are included in any case, dynamic ones on request. Without the prefilter flag
    // the kit would not call PreFilter, and the list would stay empty.
    data.flags = uint16_t(PhysicsKit::kQueryStatic | PhysicsKit::kQueryPrefilter | (parameters.collidesWithDynamic ? PhysicsKit::kQueryDynamic : 0));
    // Corners to centre and half size: from 2 to 6 gives centre 4 and extent 2. The box must not
    // be empty, because infinity minus infinity is NaN.
    const Vector3f centre = (box.minimum + box.maximum) * 0.5f, extents = (box.maximum - box.minimum) * 0.5f;
    PhysicsKit::OverlapHit one;
    NoHits hits(&one);
    scene.Overlap(PhysicsKit::Geometry::Box(ToKit(extents)), {ToKit(Quaternionf::identity), ToKit(centre)}, hits, data, &filter);
}

bool IsTrigger(const PhysicsKit::Shape& shape)
{
    return (shape.GetFlags() & PhysicsKit::kTriggerShape) != 0;
}

// The nearest hit of lane k among the candidates its bounds touch.
struct LaneHit
{
    const Candidate* candidate = nullptr;
    // Where the particle's centre ends up at the hit, not the spot on the surface.
    Vector3f point;
    Vector3f normal;
};

// Sweeps a slightly smaller sphere against each candidate in reach, keeps the smallest distance
// and then corrects it to the full radius. The result is filled in only when it returns true.
bool SweepLane(const ParticleSweepGroup& g, int k, const dynamic_array<Candidate>& candidates, LaneHit& result)
{
    const Vector3f start = Start(g, k), travel = End(g, k) - start;
    const float length = Magnitude(travel);
    const Vector3f direction = length > kShortest ? travel / length : Vector3f(0.0f, 0.0f, 0.0f);
    const float r = g.radius[k];
    // With r = 1 the swept sphere has radius 0.849. The lower limit keeps a particle of radius
    // zero sweepable.
    const float sphere = std::max(r - kSkin * r, kShortest);
    const Box lane = LaneBox(g, k);
    float nearest = std::numeric_limits<float>::infinity();
    PhysicsKit::SweepHit best;
    const Candidate* bestCandidate = nullptr;
    for (const Candidate& candidate : candidates)
    {
        if (!lane.Touches(candidate.bounds))
            continue;
        PhysicsKit::SweepHit hit;
        // The smaller sphere meets a surface later than the full one, so the path is lengthened by
        // the same amount. With r = 1, length 2 and a wall 3 ahead, the full sphere touches at 2
        // and the small one at 2.151, just within the lengthened path.
        if (PhysicsKit::GeometrySweepSphere(sphere, ToKit(start), ToKit(direction), length + kSkin * r, candidate.shape->GetGeometry(), candidate.pose,
                kSweepFlags, &hit) == 0)
            continue;
        // Triggers do not stop particles, so a hit on one is dropped before it can become the
        // nearest.
        if (IsTrigger(*candidate.shape))
            continue;
        Vector3f normal = FromKit(hit.normal);
        if (!Finite(normal))
        {
            const Vector3f away = FromKit(hit.position) - (candidate.bounds.minimum + candidate.bounds.maximum) * 0.5f;
            const float awayLength = Magnitude(away);
            normal = awayLength > kBoundsMargin ? away / awayLength : Vector3f(0.0f, 0.0f, 1.0f);
            hit.normal = ToKit(normal);
        }
        // Strictly less, so of two equal distances the earlier candidate wins. Overlaps have
        // negative distances and beat any hit further along.
        if (hit.distance < nearest)
        {
            nearest = hit.distance;
            best = hit;
            bestCandidate = &candidate;
        }
        // Touching or overlapping at the start: nothing nearer can come.
        if (hit.distance <= 0.0f)
            break;
    }
    // A distance of exactly zero counts as no hit, while a negative one goes on to be resolved
    // below.
    if (bestCandidate == nullptr || best.distance == 0.0f)
        return false;
    // Takes the extra skin off again: 2.151 becomes 2 for r = 1. In an overlap it adds to the
    // depth: -0.2 becomes -0.351, so the particle is moved out by 0.351 along the kit's normal.
    const float distance = best.distance - kSkin * r;
    result.candidate = bestCandidate;
    result.normal = FromKit(best.normal);
    if (best.distance < 0.0f)
    {
        // Out of the overlap by the minimum translation.
        result.point = start - result.normal * distance;
        result.normal = -result.normal;
    }
    else
        result.point = start + direction * distance;
    return true;
}

Rigidbody* BodyOf(const Collider& collider)
{
    return collider.GetRigidbody();
}
} // namespace PhysicsParticleQueriesDetail

using namespace PhysicsParticleQueriesDetail;

// Gathers colliders once for all the particles, then narrows down: one box per group of four, one
// per lane, and finally the exact sweep. Hits are appended to the caller's lists. Forces are just
// recorded here, because this may run on jobs; ApplyParticleForces carries them out later.
void PhysXRaycast::ParticleWorldCollision(int32_t handle, const float timeFactors[4], const ParticleSweepGroup* groups, size_t groupCount,
    int32_t particleCountLimit, const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
    dynamic_array<ParticleForceRecord>& forces)
{
    if (parameters.maxCollisionShapes <= 0 || groupCount == 0)
        return;
    const PhysicsScene* physicsScene = PhysicsManager::GetPhysicsScene(handle);
    PhysicsKit::Scene* scene = physicsScene != nullptr ? physicsScene->GetKitScene() : nullptr;
    if (scene == nullptr)
        return;
    Box all = Box::Empty();
    float largest = 0.0f;
    for (size_t i = 0; i < groupCount; ++i)
        for (int k = 0; k < 4; ++k)
            if (Usable(groups[i], k, particleCountLimit))
            {
                // Points go in without their radius; the box is grown once below by the largest
                // radius, which covers the smaller particles as well.
                all.Add(Start(groups[i], k), 0.0f);
                all.Add(End(groups[i], k), 0.0f);
                largest = std::max(largest, groups[i].radius[k]);
            }
    // No usable particle at all. This must come before the box is turned into a centre and
    // extents.
    if (all.IsEmpty())
        return;
    all.Add(all.minimum, largest + kBoundsMargin);
    all.Add(all.maximum, largest + kBoundsMargin);
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    CollectCandidates(*scene, all, parameters, candidates);
    if (candidates.empty())
        return;
    // Outside play the collisions are still recorded, but no forces.
    const bool playing = Object::IsWorldPlaying();
    for (size_t i = 0; i < groupCount; ++i)
    {
        const ParticleSweepGroup& g = groups[i];
        Box packet = Box::Empty();
        for (int k = 0; k < 4; ++k)
            if (Usable(g, k, particleCountLimit))
            {
                const Box lane = LaneBox(g, k);
                packet.Add(lane.minimum, 0.0f);
                packet.Add(lane.maximum, 0.0f);
            }
        // Spares all four lanes their sweeps when the group as a whole is out of reach.
        if (packet.IsEmpty() || std::none_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return packet.Touches(c.bounds); }))
            continue;
        for (int k = 0; k < 4; ++k)
        {
            // The time factors belong to the lanes and are the same for each group. The negated
            // comparison also rejects NaN, and it keeps the division for the velocity below
            // finite.
            if (!Usable(g, k, particleCountLimit) || !(timeFactors[k] >= kShortest))
                continue;
            LaneHit hit;
            if (!SweepLane(g, k, candidates, hit))
                continue;
            const Collider* collider = Collider::FromShape(hit.candidate->shape);
            // A shape that leads back to no collider leaves no record.
            if (collider == nullptr)
                continue;
            Rigidbody* body = BodyOf(*collider);
            const Vector3f start = Start(g, k), travel = End(g, k) - start;
            const float length = Magnitude(travel);
            ParticleCollisionRecord record;
            record.particleIndex = g.index[k];
            record.start = start;
            record.direction = length > kShortest ? travel / length : Vector3f(0.0f, 0.0f, 0.0f);
            record.normal = hit.normal;
            record.position = hit.point;
            record.colliderInstanceID = collider->GetInstanceID();
            // Without a body the collider's own ID takes its place.
            record.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
            collisions.push_back(record);
            // The collision is already recorded at this point; these conditions hold back the
            // force alone. The negated comparison treats a NaN force as none.
            if (!playing || body == nullptr || body->GetIsKinematic() || !(parameters.colliderForce > 0.0f))
                continue;
            // Displacement over time: 0.5 units in 0.1 gives a speed of 5.
            const Vector3f velocity = travel * (1.0f / timeFactors[k]);
            const float speed = Magnitude(velocity);
            const Vector3f along = speed > 0.0f ? velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
            // The three options are independent and multiply: a force of 2, an angle factor of 0.5
            // and a speed of 5 give 5.
            float magnitude = parameters.colliderForce;
            if (parameters.multiplyColliderForceByCollisionAngle)
                magnitude *= std::max(0.0f, -Dot(along, hit.normal));
            if (parameters.multiplyColliderForceByParticleSpeed)
                magnitude *= speed;
            // Scales with the volume, so half the radius gives an eighth of the force; r = 0.5
            // gives a factor of about 0.52.
            if (parameters.multiplyColliderForceByParticleSize)
                magnitude *= kSphereVolume * g.radius[k] * g.radius[k] * g.radius[k];
            forces.push_back(ParticleForceRecord{along * magnitude, hit.point, body->GetInstanceID()});
        }
    }
}

// Records are applied one by one, so several hits on one body add up. The cast also skips an ID
// that no longer leads to a rigidbody.
void PhysXRaycast::ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces)
{
    for (const ParticleForceRecord& record : forces)
        // A body destroyed since the query (or by an earlier push's callbacks) is skipped.
        if (Rigidbody* body = dynamic_cast<Rigidbody*>(Object::IDToPointer(record.bodyInstanceID)))
            body->AddForceAtPosition(record.force, record.point, 0);
}

// Works in the same stages as ParticleWorldCollision but on the colliders given, without a scene
// query and so without the lock. The inside flags are written only for groups whose box touches a
// kept collider; the others keep what the caller put there.
void PhysXRaycast::TestParticlesAgainstColliders(ParticleTriggerGroup* groups, size_t groupCount, Collider* const* colliders, int32_t colliderCount)
{
    if (groups == nullptr || groupCount == 0 || colliders == nullptr || colliderCount <= 0)
        return;
    Box all = Box::Empty();
    for (size_t i = 0; i < groupCount; ++i)
        for (int k = 0; k < 4; ++k)
            if (Usable(groups[i].sweep, k, std::numeric_limits<int32_t>::max()))
            {
                // No particle limit is passed in here, so the largest integer stands in for it in
                // Usable.
                const Box lane = LaneBox(groups[i].sweep, k);
                all.Add(lane.minimum, 0.0f);
                all.Add(lane.maximum, 0.0f);
            }
    if (all.IsEmpty())
        return;
    dynamic_array<Candidate> kept(kMemTempAlloc);
    for (int32_t c = 0; c < colliderCount; ++c)
    {
        Collider* collider = colliders[c];
        PhysicsKit::Shape* shape = collider != nullptr ? collider->GetShape() : nullptr;
        const GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        // A shape attached to no actor has no world pose, and the next line needs one. Colliders
        // on inactive objects are left out too.
        if (shape == nullptr || gameObject == nullptr || !gameObject->IsActive() || shape->GetActor() == nullptr)
            continue;
        const PhysicsKit::Transform pose = Compose(shape->GetActor()->GetGlobalPose(), shape->GetLocalPose());
        const PhysicsKit::Bounds3 kit = PhysicsKit::GeometryWorldBounds(shape->GetGeometry(), pose, 1.0f);
        Box bounds = Box::Empty();
        bounds.Add(FromKit(kit.minimum), kBoundsMargin);
        bounds.Add(FromKit(kit.maximum), kBoundsMargin);
        if (bounds.Touches(all))
            kept.push_back(Candidate{shape, pose, bounds});
    }
    for (size_t i = 0; i < groupCount; ++i)
    {
        ParticleTriggerGroup& group = groups[i];
        const ParticleSweepGroup& g = group.sweep;
        Box packet = Box::Empty();
        for (int k = 0; k < 4; ++k)
            if (Usable(g, k, std::numeric_limits<int32_t>::max()))
            {
                const Box lane = LaneBox(g, k);
                packet.Add(lane.minimum, 0.0f);
                packet.Add(lane.maximum, 0.0f);
            }
        if (packet.IsEmpty() || std::none_of(kept.begin(), kept.end(), [&](const Candidate& c) { return packet.Touches(c.bounds); }))
            continue;
        for (int k = 0; k < 4; ++k)
        {
            // Cleared before the lane is checked, so an unusable lane in this group reads as
            // outside.
            group.inside[k] = 0;
            if (!Usable(g, k, std::numeric_limits<int32_t>::max()))
                continue;
            const Vector3f start = Start(g, k), travel = End(g, k) - start;
            const float length = Magnitude(travel);
            // A particle at rest is tested where it is (along any direction, over no length).
            const Vector3f direction = length > kShortest ? travel / length : Vector3f(1.0f, 0.0f, 0.0f);
            for (const Candidate& candidate : kept)
            {
                PhysicsKit::SweepHit hit;
                // Swept at full radius with no skin and no hit flags, since the question is just
                // whether the path touches the collider. The first contact settles it.
                if (PhysicsKit::GeometrySweepSphere(g.radius[k], ToKit(start), ToKit(direction), length, candidate.shape->GetGeometry(), candidate.pose, 0, &hit) != 0)
                {
                    group.inside[k] = 1;
                    break;
                }
            }
        }
    }
}
