// The frame the particles live in, the emitter's velocity and the particles' bounds.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Builds the matrices that place a system's particles, measures how fast the emitter moves,
    // and works out the box around the particles. UpdateTransformFrame writes the state's frame,
    // and the velocity and bounds methods read it, so it has to run before them.
    // UpdateRigidbodyVelocity comes before UpdateEmitterVelocity, because its result selects the
    // formula used there. UpdateBounds leaves its box in simulation space, and the last two
    // methods turn that box into a world one unless the system already simulates in world space.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    Vector3f Min(const Vector3f& a, const Vector3f& b) { return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)); }
    Vector3f Max(const Vector3f& a, const Vector3f& b) { return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)); }
}

// Returns the lowest value in x and the highest in y. A single scalar is widened to include zero,
// so 3 gives (0, 3) and -2 gives (-2, 0), while two random scalars give exactly their own span,
// such as (0.5, 1).
Vector2f ParticleSystem::GetCurveRange(const MinMaxCurve& curve)
{
    switch (curve.minMaxState)
    {
        case kModeScalar:
            return Vector2f(std::min(0.0f, curve.scalar), std::max(0.0f, curve.scalar));
        case kModeRandomBetweenScalars:
            return Vector2f(std::min(curve.minScalar, curve.scalar), std::max(curve.minScalar, curve.scalar));
        default:
            break;
    }
    // Starts inverted, so the first curve value found replaces both ends.
    Vector2f range(kInfinity, -kInfinity);
    if (const MinMaxCurveRecord* max = curve.GetMaxRecord())
        range = FindCurveMinMax(range, max->curve);
    // A minimum record counts only when the mode picks between two curves; in other modes it must
    // not widen the range.
    if (const MinMaxCurveRecord* min = curve.GetMinRecord(); min != nullptr && curve.minMaxState == kModeRandomBetweenCurves)
        range = FindCurveMinMax(range, min->curve);
    // With no record the range is still inverted and becomes zero here, before infinity can reach
    // the multiplication. The negated test also catches NaN, which a plain x > y would let
    // through.
    if (!(range.x <= range.y))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(range.x * curve.scalar, range.y * curve.scalar);
}

// World and local space both count as the system's own transform, so in world space
// simulationToWorld still holds the emitter's matrix. Code that needs world space has to test
// moveWithTransform itself, as the bounds methods do.
int32_t ParticleSystem::GetSimulationTransformKind() const
{
    return m_ReadOnlyState->moveWithTransform == kSimulationSpaceCustom ? kSimulationTransformCustom : kSimulationTransformOwn;
}

// Without a game object or transform the frame keeps its previous contents.
void ParticleSystem::UpdateTransformFrame()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (own == nullptr)
        return;
    ParticleSystemTransformFrame& frame = m_State->frame;
    Vector3f position;
    Quaternionf rotation;
    own->GetPositionAndRotation(position, rotation);
    // Reset on each call, since only the shape mode sets it below and a value from an earlier mode
    // would otherwise linger.
    frame.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    // For a child scaled 1.5 under a parent scaled 2, the local mode gives the frame a scale of
    // 1.5, the shape mode gives 1 and hands 3 to the shape, and the default takes the full
    // hierarchy, 3.
    switch (m_ReadOnlyState->scalingMode)
    {
        case kScalingLocal:
            frame.emitterScale = own->GetLocalScale();
            frame.simulationToWorld.SetTRS(position, rotation, frame.emitterScale);
            break;
        case kScalingShape:
            frame.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
            frame.simulationToWorld.SetTR(position, rotation);
            frame.shapeScale = own->GetWorldScaleLossy();
            break;
        default:
            own->GetLocalToWorldMatrix(frame.simulationToWorld);
            frame.emitterScale = own->GetWorldScaleLossy();
            break;
    }
    const float length = Magnitude(rotation);
    // Scales the rotation to unit length; one of almost no length cannot be divided by it, so
    // identity stands in.
    frame.emitterRotation = length > 1e-30f ? rotation * (1.0f / length) : Quaternionf::identity;
    // Both copies are taken before a custom frame can replace simulationToWorld. emitterToWorld
    // stays the emitter's own placement, while emitterMatrix may be made relative to the custom
    // frame.
    frame.emitterMatrix = frame.simulationToWorld;
    frame.emitterToWorld = frame.simulationToWorld;
    // A custom frame that does not resolve leaves the system simulating locally.
    if (GetSimulationTransformKind() == kSimulationTransformCustom)
        if (Transform* custom = m_ReadOnlyState->moveWithCustomTransform; custom != nullptr)
        {
            Matrix4x4f customToWorld;
            custom->GetLocalToWorldMatrix(customToWorld);
            Matrix4x4f emitter;
            // Chains emitter to world to custom frame. With an unrotated, unscaled custom
            // transform at x = 10 and the emitter at x = 12, emitterMatrix ends up at x = 2.
            Matrix4x4f::Invert_Full(customToWorld, emitter);
            emitter *= frame.emitterMatrix;
            frame.emitterMatrix = emitter;
            frame.simulationToWorld = customToWorld;
        }
    QuaternionToMatrix(frame.emitterRotation, frame.emitterRotationMatrix);
    // Inverted last, so that it matches whichever matrix simulationToWorld ended up with.
    Matrix4x4f::Invert_Full(frame.simulationToWorld, frame.worldToSimulation);
}

// Each early return leaves used false, which sends UpdateEmitterVelocity back to the transform's
// movement.
void ParticleSystem::UpdateRigidbodyVelocity(ParticleSystemState& state)
{
    ParticleSystemRigidbodyVelocity& body = state.rigidbodyVelocity;
    // Read before the flag is cleared: it tells whether body.position really comes from the
    // preceding call.
    const bool wasUsed = body.used;
    body.used = false;
    GameObject* gameObject = GetGameObjectPtr();
    if (!IsWorldPlaying() || !m_ReadOnlyState->useRigidbodyForVelocity || gameObject == nullptr)
        return;
    // Looked up only for the systems that use it: this runs for every system every frame.
    IPhysics2D* physics = GetIPhysics2D();
    const TypeRecord* bodyType = physics != nullptr ? GetTypeManager().FindTypeByName("Rigidbody2D") : nullptr;
    if (bodyType == nullptr)
        return;
    // Searches from the system's own object up through its parents, and the nearest Rigidbody2D
    // decides. A kinematic one ends the search without a velocity, even if a parent higher up has
    // a dynamic body.
    for (Transform* transform = gameObject->GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        const GameObject* owner = transform->GetGameObjectPtr();
        const Component* component = owner != nullptr ? owner->FindComponentByTypeIndex(bodyType) : nullptr;
        if (component == nullptr)
            continue;
        // A Rigidbody2D derives from Component alone, so the two share an address.
        const Rigidbody2D& rigidbody = *reinterpret_cast<const Rigidbody2D*>(component);
        if (physics->IsRigidbodyKinematic(rigidbody))
            return;
        const Vector2f velocity = physics->GetRigidbodyVelocity(rigidbody);
        const Vector3f current = transform->GetPosition();
        body.velocity = Vector3f(velocity.x, velocity.y, 0.0f);
        // After a gap or on the first update the stored position is stale, so the body counts as
        // not having moved.
        body.previousPosition = wasUsed && !state.firstUpdate ? body.position : current;
        body.position = current;
        body.used = true;
        return;
    }
}

// dt is a divisor and must not be zero. previousEmitterPosition is only read here, so it must
// still hold the last update's position when this runs.
void ParticleSystem::UpdateEmitterVelocity(ParticleSystemState& state, float dt)
{
    const Vector3f emitter = state.frame.emitterMatrix.GetPosition();
    const Vector3f previous = state.frame.previousEmitterPosition;
    const ParticleSystemRigidbodyVelocity& body = state.rigidbodyVelocity;
    // With a body, only the emitter's movement relative to it is measured, and the physics
    // velocity is added. If the emitter's lead over the body grows from 1 to 1.5 in 0.5 s while
    // the body moves at 4, the result is 1 + 4 = 5.
    if (!body.used)
        state.emitterVelocity = (emitter - previous) / dt;
    else
        state.emitterVelocity = ((body.previousPosition - previous) - (body.position - emitter)) / dt + body.velocity;
}

namespace
{
    // A procedural system's box from its settings alone, in the simulation frame: the straight
    // flight of the fastest and slowest start speed over the longest lifetime (widened by the
    // emitter shape), then the fall under gravity and the velocity and force modules' reach.
    void ProceduralBounds(const ParticleSystemState& state, const ParticleSystemReadOnlyState& settings, const ParticleSystemModules& modules,
                          Vector3f& low, Vector3f& high)
    {
        const InitialModule& initial = modules.initial;
        const float lifetime = ParticleSystem::GetCurveRange(initial.startLifetime).y;
        const Vector2f speed = ParticleSystem::GetCurveRange(initial.startSpeed);
        // Speeds from -1 to 3 over a lifetime of 2 give -2 and 6. Zero joins the comparison below,
        // so the starting point stays inside even when both distances have the same sign.
        float shortest = lifetime * speed.x, longest = lifetime * speed.y;
        low = Vector3f(0.0f, 0.0f, std::min({0.0f, shortest, longest}));
        high = Vector3f(0.0f, 0.0f, std::max({0.0f, shortest, longest}));
        // The scale the shape places its particles with.
        if (modules.shape.enabled)
            modules.shape.GetShapeBounds(low, high, state.frame.shapeScale, shortest, longest);

        const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
        if (initial.gravityModifier.scalar != 0.0f)
        {
            // Distance fallen is half the acceleration times time squared: a gravity of 10 with
            // modifier 1 over 2 s gives 20.
            Vector3f fall = initial.GetGravity() * (0.5f * initial.gravityModifier.scalar * lifetime * lifetime);
            // Gravity is a world direction, so other spaces turn it into their frame, without
            // translation because it is an offset and not a point.
            if (!world)
                fall = state.frame.worldToSimulation.MultiplyVector3x3(fall);
            // Only the side the particles fall towards grows; the other keeps the place they
            // started from.
            low = low + Min(fall, Vector3f(0.0f, 0.0f, 0.0f));
            high = high + Max(fall, Vector3f(0.0f, 0.0f, 0.0f));
        }
        // The velocity and force boxes are where a particle ends up over its lifetime: it also
        // passes every point from where it started, so each box is widened to hold no move at all
        // (added as they stand, a constant velocity moved the whole box off the particles, which
        // were then culled).
        const Vector3f still(0.0f, 0.0f, 0.0f);
        Vector3f reachMin, reachMax;
        if (modules.velocity.enabled)
        {
            modules.velocity.GetBoundsOffset(reachMin, reachMax, state.frame.worldToSimulation, lifetime);
            low = low + Min(reachMin, still);
            high = high + Max(reachMax, still);
        }
        if (modules.force.enabled)
        {
            modules.force.GetBounds(reachMin, reachMax, state.frame.worldToSimulation, lifetime);
            low = low + Min(reachMin, still);
            high = high + Max(reachMax, still);
        }
    }
}

// Takes the box from the settings for an unblocked procedural system, and otherwise from the live
// particles and their trails. An empty buffer gets a tiny box and returns early, without the size
// margin.
void ParticleSystem::UpdateBounds(const ParticleBuffer& particles, ParticleSystemState& state, const ParticleSystemReadOnlyState& settings,
                                  const ParticleSystemModules& modules)
{
    const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
    const size_t count = particles.GetParticleCount();
    Vector3f low(kInfinity, kInfinity, kInfinity);
    Vector3f high(-kInfinity, -kInfinity, -kInfinity);
    if (state.isProcedural && !state.proceduralBlocked)
        ProceduralBounds(state, settings, modules, low, high);
    else if (count == 0)
    {
        // World-space positions are relative to the world origin, so the empty box has to be moved
        // to the emitter; in other spaces it sits at the frame's origin.
        const Vector3f center = world ? state.frame.emitterMatrix.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        state.boundsMin = center - Vector3f(0.00001f, 0.00001f, 0.00001f);
        state.boundsMax = center + Vector3f(0.00001f, 0.00001f, 0.00001f);
        return;
    }
    else
    {
        const ParticleStream3& position = particles.position;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f p(position.x[i], position.y[i], position.z[i]);
            // The running bound goes first on purpose: std::min and std::max return their first
            // argument when the comparison fails, so a NaN coordinate leaves the box unchanged.
            low = Min(low, p);
            high = Max(high, p);
        }
        // Each trail reaches back to its oldest point.
        const TrailModule& trail = modules.trail;
        const ParticleTrails& trails = particles.trails;
        if (trail.enabled && trail.mode == kTrailModePerParticle && particles.GetStreams().hasTrailRings)
        {
            const bool worldPoints = trail.StoresWorldPoints(settings);
            // Stops at the trail storage's capacity as well, which may be smaller than the
            // particle count.
            for (size_t i = 0; i < count && int64_t(i) < trails.GetParticleCapacity(); ++i)
            {
                if (trails.m_Count[i] == 0)
                    continue;
                // All rings share one array, one block per particle: with 10 points per trail,
                // particle 2 whose oldest slot is 3 reads index 23.
                const ParticleTrailPoint& oldest = trails.m_Points[size_t(int64_t(i) * trails.GetPointsPerTrail() + trails.m_Oldest[i])];
                Vector3f p(oldest.x, oldest.y, oldest.z);
                // The box is gathered in simulation space, so points stored in world space are
                // converted before they are merged.
                if (worldPoints)
                    p = state.frame.worldToSimulation.MultiplyPoint3x4(p);
                low = Min(low, p);
                high = Max(high, p);
            }
        }
    }
    // Half the largest particle's size, with room for its rotation.
    const InitialModule& initial = modules.initial;
    float size = GetCurveRange(initial.startSize).y;
    if (initial.size3D)
        size = std::max({size, GetCurveRange(initial.startSizeY).y, GetCurveRange(initial.startSizeZ).y});
    // The size modules scale every particle by at most their largest factor.
    float factor = 1.0f;
    if (modules.size.enabled)
        factor *= modules.size.GetLargestFactor();
    if (modules.sizeBySpeed.enabled)
        factor *= modules.sizeBySpeed.GetLargestFactor();
    // A unit square's corner lies about 0.707 from its centre, so 0.71 covers any turn in its
    // plane. A scripted size of 10 with factor 1 gives a margin of 7.1.
    float margin = std::max(size, state.maxScriptedSize) * factor * 0.71f;
    // In other spaces the matrix scales the margin later, together with the box; a world-space box
    // is never transformed, so the emitter's scale has to go in here.
    if (world)
        margin *= std::max({state.frame.emitterScale.x, state.frame.emitterScale.y, state.frame.emitterScale.z});
    const Vector3f grow(margin, margin, margin);
    state.boundsMin = low - grow;
    state.boundsMax = high + grow;
}

// Reads the stored bounds, so UpdateBounds must have run. In world space the box is used as it is,
// with identity matrices.
ExternalForceFrame ParticleSystem::GetExternalForceFrame(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state)
{
    ExternalForceFrame frame;
    const AABB box((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    if (settings.moveWithTransform == kSimulationSpaceWorld)
    {
        frame.worldBounds = box;
        frame.worldToSimulation = Matrix4x4f::identity;
        frame.simulationToWorld = Matrix4x4f::identity;
    }
    else
    {
        TransformBoxAbs(box, state.frame.simulationToWorld, frame.worldBounds);
        frame.worldToSimulation = state.frame.worldToSimulation;
        frame.simulationToWorld = state.frame.simulationToWorld;
    }
    return frame;
}

// Gives the world box as centre and half size. For an empty local system at x = 5 the stored box
// surrounds the origin and the returned centre is x = 5.
void ParticleSystem::GetBoundsCenterExtents(Vector3f& center, Vector3f& extents) const
{
    const ParticleSystemState& state = *m_State;
    center = (state.boundsMin + state.boundsMax) * 0.5f;
    extents = (state.boundsMax - state.boundsMin) * 0.5f;
    if (m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld)
        return;
    AABB world;
    TransformBoxAbs(AABB(center, extents), state.frame.simulationToWorld, world);
    center = world.m_Center;
    extents = world.m_Extent;
}
