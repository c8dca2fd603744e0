/*
 * Finds where moved particles met a plane or a physics collider and answers each contact by
 * changing the particle's age, position and velocity. Update gathers a list of hits from one of
 * two finders, draws curve values for the whole list, then works through it; both finders deliver
 * contacts and normals in simulation space, so the response is shared. GatherPlanes and
 * PrepareCache have to run beforehand, as they supply the planes and the cache. Random lanes,
 * plane cache and query window carry over between calls, and Transfer forces loaded settings into
 * range.
 */
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/StoredCullingMask.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Math/ParticleCollisionCache.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

// Named: the area builds in batches, where file-local names of several files meet.
namespace Collisions
{
    // A life spent by a collision: just past 100 percent.
    constexpr float kKilledAge = 100.00001f;

    // The negated test also catches NaN, for which every comparison is false: a NaN setting
    // becomes low, where std::max could let it through.
    float AtLeast(float value, float low)
    {
        return !(value >= low) ? low : value;
    }

    // Components this small count as none.
    constexpr float kPlaneNormalThreshold = 0.00001f;

    // One contact to answer. Update reads the particle's position and velocity from the buffer
    // again for each hit, so the entry holds just the contact itself.
    struct Hit
    {
        size_t index;
        Vector3f normal;
        // For a plane hit this is the particle's centre at the moment its surface touches, not a
        // point on the plane.
        Vector3f contact;
        int32_t colliderID;
        // Plane hits carry the plane's transform ID in both ID fields; world hits carry the
        // collider's and the body's.
        int32_t receiverID;
    };

    Vector3f At(const ParticleStream3& s, size_t i)
    {
        return Vector3f(s.x[i], s.y[i], s.z[i]);
    }

    void Set(ParticleStream3& s, size_t i, const Vector3f& v)
    {
        s.x[i] = v.x;
        s.y[i] = v.y;
        s.z[i] = v.z;
    }

    // The particle's total velocity, times its speed modifier when it has one.
    Vector3f TotalVelocity(const ParticleBuffer& particles, size_t i)
    {
        const Vector3f v = At(particles.velocity, i) + At(particles.animatedVelocity, i);
        return particles.GetStreams().hasSpeedModifier ? v * particles.speedModifier[i] : v;
    }

    // The size as a diameter; callers multiply by half the radius scale to get a radius. With
    // three-axis sizes the largest axis counts, so sizes 1, 3 and 2 collide as a sphere of
    // diameter 3.
    float CurrentSize(const ParticleBuffer& particles, size_t i)
    {
        const ParticleBufferStreams& streams = particles.GetStreams();
        const ParticleStream3& sizes = streams.hasSize ? particles.size : particles.startSize;
        float size = sizes.x[i];
        if (streams.hasSize3D)
            size = std::max({size, sizes.y[i], sizes.z[i]});
        return size;
    }

    // The first plane each particle of [begin, end) lies within its radius of while it moves
    // across it, by the plane order; behind a plane and leaving it counts.
    void FindPlaneHits(const CollisionPlanes& planes, const ParticleBuffer& particles, size_t begin, size_t end, const float dtLanes[4], float radiusScale,
                       dynamic_array<Hit>& hits)
    {
        for (size_t i = begin; i < end; ++i)
        {
            // A lane whose step took practically no time has not moved, so nothing can have been
            // crossed.
            if (dtLanes[i % 4] < 0.000001f)
                continue;
            const Vector3f v = TotalVelocity(particles, i);
            const Vector3f p = At(particles.position, i);
            const float r = CurrentSize(particles, i) * radiusScale;
            for (const CollisionPlane& plane : planes.planes)
            {
                const float distance = Dot(plane.normal, p) + plane.distance;
                if (distance > r)
                    continue;
                const float s = Dot(v, plane.normal);
                // Motion parallel to the plane has no crossing time, and the division below would
                // be by zero.
                if (s == 0.0f)
                    continue;
                // The time, relative to the end of the step, at which the centre is exactly r from
                // the plane. With distance 0.1, r 0.5 and s -2, t is -(0.1 - 0.5) / -2 = -0.2: the
                // touch came 0.2 seconds ago, and p + v * t lies 0.5 from the plane.
                const float t = -(distance - r) / s;
                hits.push_back(Hit{i, plane.normal, p + v * t, plane.transformID, plane.transformID});
                // One hit a particle at most: the plane order decides, not which plane was reached
                // first.
                break;
            }
        }
    }
    // v / |v|, or fallback when |v|^2 is 1e-30 or less.
    Vector3f UnitOr(const Vector3f& v, const Vector3f& fallback)
    {
        const float q = SqrMagnitude(v);
        return q > 1e-30f ? v * (1.0f / std::sqrt(q)) : fallback;
    }

    // Positions have already been advanced when collisions run, so the start of the step is found
    // by walking back along the total velocity.
    Vector3f SegmentStart(const ParticleBuffer& particles, size_t i, const float dtLanes[4])
    {
        return At(particles.position, i) - TotalVelocity(particles, i) * dtLanes[i % 4];
    }

    // The particles of [from, to) the cache has a plane for, by their step's start and travel
    // in world space.
    void FindCachedHits(const ParticleCollisionCache& cache, const CollisionStep& step, const ParticleBuffer& particles, size_t from, size_t to,
                        const float dtLanes[4], float voxelSize, dynamic_array<Hit>& hits)
    {
        for (size_t i = from; i < to; ++i)
        {
            Vector3f start = SegmentStart(particles, i, dtLanes);
            Vector3f travel = At(particles.position, i) - start;
            if (step.simulationToWorld != nullptr)
            {
                start = step.simulationToWorld->MultiplyPoint3x4(start);
                travel = step.simulationToWorld->MultiplyVector3x3(travel);
            }
            // Lookup fills the normal, contact and IDs. It is asked with a world-space segment,
            // but the plane it returns was stored in simulation space, so the hit needs no
            // conversion here.
            Hit hit{i, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0, 0};
            if (cache.Lookup(start, travel, hit.normal, hit.contact, hit.colliderID, hit.receiverID, voxelSize))
                hits.push_back(hit);
        }
    }
} // namespace Collisions

CollisionModule::CollisionModule(MemLabelId label)
    : m_Dampen(MakeModuleCurve(label)), m_Bounce(MakeModuleCurve(label)), m_EnergyLossOnCollision(MakeModuleCurve(label))
{
    // All four lanes get the same state, so they draw equal numbers until SetRandomSeed sets them
    // apart.
    Random zero;
    zero.SetSeed(0);
    for (int k = 0; k < 4; ++k)
    {
        m_Random.x[k] = zero.x;
        m_Random.y[k] = zero.y;
        m_Random.z[k] = zero.z;
        m_Random.w[k] = zero.w;
    }
    // The curves must exist before this, since Reset writes into them. The virtual call resolves
    // to this class's own Reset while the constructor runs.
    Reset();
}

CollisionModule::~CollisionModule()
{
    // The module owns the cache and cannot be copied, so there is a single owner to free it, under
    // the label PrepareCache allocated it with.
    TRELM_DELETE(m_Cache, kMemParticles);
}

void CollisionModule::PrepareCache()
{
    // An existing cache is kept even when type or quality change later. FindWorldHits tests the
    // pointer and not the quality, so a module set back to quality 0 still takes the budgeted
    // path.
    if (m_Cache == nullptr && type == kCollisionWorld && quality >= 1)
        m_Cache = TRELM_NEW(ParticleCollisionCache, kMemParticles)(kMemParticles);
}

void CollisionModule::FindWorldHits(const CollisionStep& step, ParticleBuffer& particles, size_t begin, size_t end, const float dtLanes[4],
                                    dynamic_array<Collisions::Hit>& hits)
{
    using namespace Collisions;
    // Mode 1 collides with the 2-D world, any other with the 3-D one.
    const bool twoD = collisionMode == 1;
    // Leaves before the budget and window are touched, so a missing physics world uses up no
    // queries.
    if (twoD ? step.world.physics2D == nullptr : step.world.raycast == nullptr)
        return;
    // With a cache only a budgeted window is queried; the cache answers for the rest.
    size_t first = begin, last = end;
    if (m_Cache != nullptr)
    {
        // The window resumes where the last call stopped if that lies in this range, otherwise at
        // begin; this is also how it wraps around after passing the end.
        first = *step.nextQuery >= begin && *step.nextQuery < end ? *step.nextQuery : begin;
        // A negative budget counts as zero: the window is then empty, no query is made and the
        // cache answers for the whole range.
        const size_t budget = size_t(std::max(*step.budget, int32_t(0)));
        last = std::min(end, first + budget);
        // What the range could not use stays in the budget, rounded up to whole groups of four.
        // With range [0, 100), nextQuery 90 and budget 32, particles 90 to 99 are queried,
        // nextQuery becomes 122 and the budget (32 - 10 + 3) & ~3 = 24; the next call on this
        // range starts at 0 again.
        const size_t length = last - first;
        *step.nextQuery = first + budget;
        *step.budget = budget <= length ? 0 : int32_t((budget - length + 3) & ~size_t(3));
    }
    if (first < last)
    {
        dynamic_array<ParticleSweepGroup> groups(kMemTempAlloc);
        // Rounded up to whole groups: 10 particles take 3 groups, the last with two spare lanes.
        // Lane 0 of a group is therefore always a real particle, which the spare lanes rely on
        // when they copy it.
        groups.resize_uninitialized((last - first + 3) / 4, true);
        if (groups.size() != (last - first + 3) / 4)
            return;
        for (size_t g = 0; g < groups.size(); ++g)
        {
            ParticleSweepGroup& group = groups[g];
            for (size_t k = 0; k < 4; ++k)
            {
                const size_t i = first + 4 * g + k;
                if (i >= last)
                {
                    // A spare lane: lane 0's sweep, the window's end as its index.
                    group.index[k] = int32_t(last);
                    group.startX[k] = group.startX[0], group.startY[k] = group.startY[0], group.startZ[k] = group.startZ[0];
                    group.endX[k] = group.endX[0], group.endY[k] = group.endY[0], group.endZ[k] = group.endZ[0];
                    group.radius[k] = group.radius[0];
                    continue;
                }
                const Vector3f p = At(particles.position, i);
                Vector3f start = SegmentStart(particles, i, dtLanes);
                // With a cache the sweep reaches four voxels along the motion whatever the step's
                // length, 2 units at voxelSize 0.5, so that planes ahead are stored too. Such a
                // contact may lie beyond this step, which Update checks. A particle that did not
                // move gets a sweep of zero length.
                Vector3f stop = m_Cache != nullptr ? start + UnitOr(p - start, Vector3f(0.0f, 0.0f, 0.0f)) * (4.0f * voxelSize) : p;
                if (step.simulationToWorld != nullptr)
                {
                    start = step.simulationToWorld->MultiplyPoint3x4(start);
                    stop = step.simulationToWorld->MultiplyPoint3x4(stop);
                }
                group.index[k] = int32_t(i);
                group.startX[k] = start.x, group.startY[k] = start.y, group.startZ[k] = start.z;
                group.endX[k] = stop.x, group.endY[k] = stop.y, group.endZ[k] = stop.z;
                group.radius[k] = CurrentSize(particles, i) * radiusScale * 0.5f;
            }
        }
        ParticleCollisionParameters parameters;
        parameters.collidesWith = int32_t(collidesWith);
        parameters.maxCollisionShapes = maxCollisionShapes;
        parameters.colliderForce = colliderForce;
        // Dynamic colliders take part at quality 0 alone, whatever the setting says.
        parameters.collidesWithDynamic = quality == 0 && collidesWithDynamic;
        parameters.multiplyColliderForceByParticleSize = multiplyColliderForceByParticleSize;
        parameters.multiplyColliderForceByParticleSpeed = multiplyColliderForceByParticleSpeed;
        parameters.multiplyColliderForceByCollisionAngle = multiplyColliderForceByCollisionAngle;
        dynamic_array<ParticleCollisionRecord> records(kMemTempAlloc);
        if (twoD)
            step.world.physics2D->CollideParticles(step.world.handle, dtLanes, groups.data(), groups.size(), int32_t(last), parameters, records, *step.forces);
        else
            step.world.raycast->ParticleWorldCollision(step.world.handle, dtLanes, groups.data(), groups.size(), int32_t(last), parameters, records,
                                                       *step.forces);
        for (const ParticleCollisionRecord& record : records)
        {
            // Drops records of spare lanes, whose index is last, along with any other index
            // outside the window. Without this a copied sweep would count as a hit of a particle
            // not queried here.
            if (record.particleIndex < int32_t(first) || record.particleIndex >= int32_t(last))
                continue;
            Hit hit{size_t(record.particleIndex), record.normal, record.position, record.colliderInstanceID, record.bodyInstanceID};
            if (step.worldToSimulation != nullptr)
            {
                hit.contact = step.worldToSimulation->MultiplyPoint3x4(record.position);
                // The matrix may scale, so the normal is brought back to unit length; the
                // reflection in Update is correct for unit normals only. One that collapses to
                // nothing becomes the z axis.
                hit.normal = UnitOr(step.worldToSimulation->MultiplyVector3x3(record.normal), Vector3f(0.0f, 0.0f, 1.0f));
            }
            if (m_Cache != nullptr)
                m_Cache->Store(record.start, record.direction, hit.normal, hit.contact, hit.colliderID, hit.receiverID, voxelSize);
            hits.push_back(hit);
        }
    }
    // Runs after the new planes are stored, and covers the range on both sides of the window, so a
    // particle is either queried or looked up, not both.
    if (m_Cache != nullptr)
    {
        FindCachedHits(*m_Cache, step, particles, begin, first, dtLanes, voxelSize, hits);
        FindCachedHits(*m_Cache, step, particles, last, end, dtLanes, voxelSize, hits);
    }
}

// With these curve values a hit is a perfect mirror: bounce 1 keeps the whole normal motion,
// dampen 0 keeps the speed and energy loss 0 costs no life.
void CollisionModule::Reset()
{
    enabled = false;
    type = kCollisionPlanes;
    collisionMode = 0;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    m_Dampen.Reset(kModeScalar, 0.0f);
    m_Bounce.Reset(kModeScalar, 1.0f);
    m_EnergyLossOnCollision.Reset(kModeScalar, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    maxCollisionShapes = 256;
    interiorCollisions = false;
    collidesWith = 0xFFFFFFFFu;
    quality = 0;
    voxelSize = 0.5f;
    collisionMessages = false;
}

// Each field is corrected right after it is transferred, so later code can use the members without
// checks. The order of the calls is the stored layout: moving one changes what the plain binary
// streams read and write.
template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    using Collisions::AtLeast;
    // The type tree and the remap too: what a field holds never depends on how it arrived.
    transfer.SetVersion(3);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(type, "type");
    // Any positive number selects the world type and the rest the planes: 5 becomes 1, -2 becomes
    // 0.
    type = type > 0 ? kCollisionWorld : kCollisionPlanes;
    transfer.Transfer(collisionMode, "collisionMode");
    collisionMode = collisionMode > 0 ? 1 : 0;
    transfer.Transfer(colliderForce, "colliderForce");
    colliderForce = AtLeast(colliderForce, 0.0f);
    transfer.Transfer(multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    transfer.Transfer(multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    transfer.Transfer(multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    // Closes the run of three bools, so that the plane references after it start aligned.
    transfer.Align();
    static const char* const kPlaneNames[6] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    for (int i = 0; i < 6; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    TransferMinMaxCurveField(m_Dampen, "m_Dampen", transfer);
    ClampCurveConstants(m_Dampen, 0.0f, 1.0f);
    TransferMinMaxCurveField(m_Bounce, "m_Bounce", transfer);
    ClampCurveConstants(m_Bounce, 0.0f, 2.0f);
    TransferMinMaxCurveField(m_EnergyLossOnCollision, "m_EnergyLossOnCollision", transfer);
    ClampCurveConstants(m_EnergyLossOnCollision, 0.0f, 1.0f);
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    minKillSpeed = AtLeast(minKillSpeed, 0.0f);
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    maxKillSpeed = AtLeast(maxKillSpeed, 0.0f);
    transfer.Transfer(radiusScale, "radiusScale");
    radiusScale = AtLeast(radiusScale, 0.0001f);
    StoredCullingMask mask{collidesWith};
    transfer.Transfer(mask, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    maxCollisionShapes = std::max(maxCollisionShapes, int32_t(0));
    transfer.Transfer(quality, "quality");
    quality = std::clamp(quality, int32_t(0), int32_t(2));
    transfer.Transfer(voxelSize, "voxelSize");
    voxelSize = AtLeast(voxelSize, 0.0001f);
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    // Reading old versions is compiled for this reader alone, the one asked about the stored
    // version here.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            for (auto [curve, name] : {std::pair{&m_Dampen, "dampen"}, std::pair{&m_Bounce, "bounce"}, std::pair{&m_EnergyLossOnCollision, "energyLossOnCollision"}})
            {
                // Writes the old constant straight into the curve, after the clamps above have
                // run; BuildCurves then has to bring the rest of the curve in line with the new
                // scalar.
                transfer.Transfer(curve->scalar, name);
                curve->BuildCurves();
            }
        }
        // Replaces whatever radiusScale was just read, for version 1 data as well. It must follow
        // the fields above, since it depends on the loaded type and mode.
        if (transfer.IsVersionSmallerOrEqual(2) && type == kCollisionWorld && collisionMode == 0)
            radiusScale = 0.01f;
    }
}

// Transfer's body is in this source file, so each transfer kind needs an instantiation here and a
// matching extern declaration in the header; a kind without them fails to link.
template void CollisionModule::Transfer(SafeBinaryRead&);
template void CollisionModule::Transfer(BinaryStreamRead&);
template void CollisionModule::Transfer(BinaryStreamWrite&);
template void CollisionModule::Transfer(TypeTreeBuilder&);
template void CollisionModule::Transfer(PPtrRemapper&);

void CollisionModule::GatherPlanes(CollisionPlanes& out, bool worldSpace, const Matrix4x4f& worldToLocal) const
{
    using namespace Collisions;
    // Cleared before the type test, so a world-type module leaves an empty list and not the planes
    // of an earlier update.
    out.planes.clear();
    if (type != kCollisionPlanes)
        return;
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* transform = reference.Get();
        // Empty references are skipped without a gap, so a position in the output need not match
        // the slot in planes; transformID tells which transform it was.
        if (transform == nullptr)
            continue;
        CollisionPlane plane;
        plane.normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        // Set so that Dot(normal, p) + distance is the signed height above the plane. An unrotated
        // transform at y = 3 gives distance -3, and a particle at y = 5 is then 5 - 3 = 2 above
        // it.
        plane.distance = -Dot(plane.normal, transform->GetPosition());
        plane.transformID = transform->GetInstanceID();
        plane.Normalize(kPlaneNormalThreshold);
        if (!worldSpace)
        {
            Vector3f normal = worldToLocal.MultiplyVector3x3(plane.normal);
            const float length = Magnitude(normal);
            normal = length > 0.00001f ? normal * (1.0f / length) : Vector3f(0.0f, 0.0f, 1.0f);
            // The distance cannot be carried over by itself, so a point on the plane is moved and
            // the distance taken anew. For normal (0, 1, 0) and distance -3 the point is (0, 3,
            // 0); a matrix that shifts y by -1 makes it (0, 2, 0) and the distance -2.
            const Vector3f point = worldToLocal.MultiplyPoint3x4(plane.normal * -plane.distance);
            plane.normal = normal;
            plane.distance = -Dot(normal, point);
            plane.Normalize(kPlaneNormalThreshold);
        }
        out.planes.push_back(plane);
    }
}

void CollisionModule::Update(const CollisionStep& step, ParticleBuffer& particles, size_t begin, size_t end, const float dtLanes[4])
{
    using namespace Collisions;
    if (begin >= end)
        return;
    // Set before any hit is handled, because the event code below asks the buffer and not the
    // module.
    particles.SetCollisionEventsWanted(collisionMessages);
    dynamic_array<Hit> hits(kMemTempAlloc);
    hits.reserve(std::min<size_t>(end - begin, 32));
    if (type == kCollisionPlanes)
        FindPlaneHits(step.planes, particles, begin, end, dtLanes, radiusScale * 0.5f, hits);
    else
        FindWorldHits(step, particles, begin, end, dtLanes, hits);
    if (hits.empty())
        return;

    // Three values a hit at curve time 0, four hits a draw.
    dynamic_array<float> values(kMemTempAlloc);
    values.resize_uninitialized(hits.size() * 3, true);
    if (values.size() != hits.size() * 3)
        return;
    // Each batch advances all four lanes three times, even when it holds fewer than four hits: 5
    // hits make 2 batches and 6 draws. The draw order and the hit order both decide which number a
    // hit gets, so changing either changes the simulation.
    for (size_t g = 0; g < hits.size(); g += 4)
    {
        const MinMaxCurve* curves[3] = {&m_Bounce, &m_EnergyLossOnCollision, &m_Dampen};
        for (int c = 0; c < 3; ++c)
        {
            float r[4];
            m_Random.GetFloat(r);
            for (size_t k = 0; k < 4 && g + k < hits.size(); ++k)
                values[(g + k) * 3 + size_t(c)] = curves[c]->Evaluate(0.0f, r[k]);
        }
    }

    // Squared, to compare without a square root. The two limits are not ordered against each
    // other: with a minimum of 5 and a maximum of 3, every speed breaks one of them and each
    // answered hit kills.
    const float minSpeed2 = minKillSpeed * minKillSpeed, maxSpeed2 = maxKillSpeed * maxKillSpeed;
    const bool modifier = particles.GetStreams().hasSpeedModifier;
    for (size_t h = hits.size(); h-- > 0;)
    {
        const Hit& hit = hits[h];
        const size_t i = hit.index;
        // B is the share of normal motion removed, L the share of life lost and D the share of
        // speed kept. The offsets 0, 1 and 2 must match the order of the curves array above.
        const float B = 1.0f - values[h * 3 + 0];
        const float L = values[h * 3 + 1];
        const float D = 1.0f - values[h * 3 + 2];
        const Vector3f n = hit.normal;
        Vector3f q = hit.contact;
        const Vector3f P = At(particles.position, i);
        const Vector3f V = TotalVelocity(particles, i);
        if (m_Cache != nullptr && type == kCollisionWorld)
        {
            // A cached plane holds only where the particle's own motion meets it.
            const Vector3f d = V * dtLanes[i % 4];
            const float s = Dot(n, d);
            // Motion along or away from the plane is no collision. The small limit also keeps the
            // division below away from zero.
            if (s >= 0.0f || std::fabs(s) < 1.1920929e-7f)
                continue;
            const Vector3f A = P - d;
            // The fraction of this step at which the particle's path meets the plane. From height
            // 1 with a travel of -4 along the normal, t is -(1 - 0) / -4 = 0.25, and the contact
            // moves to a quarter of the path. Outside 0 to 1 the plane was not reached in this
            // step.
            const float t = -(Dot(n, A) - Dot(n, q)) / s;
            if (t < 0.0f || t > 1.0f)
                continue;
            q = A + d * t;
        }

        float& age = particles.agePercent[i];
        const float old = age;
        age = old + L * 100.0f;
        const float speed2 = SqrMagnitude(V);
        // Uses the speed before the bounce. A killed particle is not removed here: its age is
        // marked as past the end, and it is still reflected below.
        if (age > 100.0f || speed2 < minSpeed2 || speed2 > maxSpeed2)
            age = kKilledAge;

        // The part of the path beyond the contact is mirrored, dampened and then shortened along
        // the normal. One unit below the contact with bounce 0.5 and dampen 0.2 gives -1, then 1,
        // then 0.8, then 0.8 - 0.5 * 0.8 = 0.4 above it.
        Vector3f O = P - q;
        O = O - n * (2.0f * Dot(O, n));
        O = O * D;
        O = O - n * (B * Dot(n, O));
        Set(particles.position, i, q + O);

        Vector3f W = (V - n * (2.0f * Dot(V, n))) * D;
        W = W - n * (B * Dot(n, W));
        // V includes the speed modifier and the animated velocity, but the velocity stream holds
        // neither, so both are taken out again. With W 6, modifier 2 and animated 1, 6 / 2 - 1 = 2
        // is stored, and TotalVelocity returns (2 + 1) * 2 = 6.
        if (modifier)
            W = W * (1.0f / particles.speedModifier[i]);
        Set(particles.velocity, i, W - At(particles.animatedVelocity, i));

        // Tests the age before this hit: a particle that was already spent triggers nothing more,
        // while one killed by this very hit still fires its sub-emitters and event.
        if (old > 100.0f)
            continue;
        if (step.context != nullptr)
        {
            ParticleSystemUpdateContext& context = *step.context;
            const float a = std::clamp(age * 0.01f, 0.0f, 1.0f);
            // Dividing by the inverse lifetime gives the age in seconds: at 50 percent of a 4
            // second life, 0.5 / 0.25 = 2.
            const float seconds = a / particles.invStartLifetime[i];
            for (size_t j = 0; j < context.GetSubEmitterCount(kSubEmitterCollision); ++j)
            {
                SubEmitterEmitRecord record;
                // Seeded from the system and the particle alone, so the result does not depend on
                // the order of the hits, and every sub-emitter of this hit starts from the same
                // seed.
                record.random.SetSeed(context.subEmitterSeed + particles.randomSeed[i]);
                ParticleSystem::TriggerSubEmitter(record, context, particles, kSubEmitterCollision, j, i, 0.0f, seconds, a, a, 0.0f);
            }
        }
        if (particles.AreCollisionEventsWanted() && hit.colliderID != 0)
        {
            // Reports V, the velocity on arrival, and not the reflected one just stored.
            ParticleCollisionEvent event{q, n, V, hit.colliderID, hit.receiverID};
            if (step.simulationToWorld != nullptr)
            {
                event.intersection = step.simulationToWorld->MultiplyPoint3x4(q);
                event.normal = step.simulationToWorld->MultiplyVector3x3(n);
                event.velocity = step.simulationToWorld->MultiplyVector3x3(V);
            }
            particles.collisionEvents.push_back(event);
        }
    }
    // Sorted once, after the loop has added its last event.
    if (particles.AreCollisionEventsWanted())
        particles.SortCollisionEvents();
}
