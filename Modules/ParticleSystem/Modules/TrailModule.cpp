/*
 * Records past positions of the chosen particles, one ring of points per particle, and drops
 * points as they outlive the trail. Update does this on rings held by the particle buffer, while
 * the module holds the settings, a running clock and a pending reset. Points are stamped with that
 * clock, and GetLifetime says how far behind it they may fall. Transfer has no buffer at hand, so
 * a change of mode or space is left as a request that the next Update carries out first.
 * KeepsDeadParticle reads the same ring counts to tell whether a dead particle still has a trail
 * to run out.
 */
#include "Modules/ParticleSystem/Modules/TrailModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <limits>

// Named: the area builds in batches, where file-local names of several files meet.
namespace TrailModuleRules
{
    // NaN is inside no range: it takes the lower bound.
    float AtLeastZero(float value) { return value > 0.0f ? value : 0.0f; }

    void EmptyAllRings(ParticleTrails& trails)
    {
        // Runs over the full capacity and not just the living particles, so no slot keeps old
        // points for a particle that uses it later.
        for (int64_t i = 0; i < trails.GetParticleCapacity(); ++i)
            trails.Empty(i);
    }
}

TrailModule::TrailModule(MemLabelId label)
    : lifetime(MakeModuleCurve(label)), colorOverLifetime(MakeModuleGradient(label)), widthOverTrail(MakeModuleCurve(label)),
      colorOverTrail(MakeModuleGradient(label))
{
    Reset();
}

void TrailModule::Reset()
{
    enabled = false;
    mode = kTrailModePerParticle;
    ratio = 1.0f;
    lifetime.Reset(kModeScalar, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = kTrailTextureStretch;
    ribbonCount = 1;
    shadowBias = 0.5f;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    attachRibbonsToTransform = false;
    colorOverLifetime.Reset(kGradientModeColor);
    widthOverTrail.Reset(kModeScalar, 1.0f);
    colorOverTrail.Reset(kGradientModeColor);
    m_ResetRequested = false;
    m_Clock = 0.0f;
}

template<class TransferFunction>
void TrailModule::Transfer(TransferFunction& transfer)
{
    using namespace TrailModuleRules;
    // Remembered before the fields are overwritten, for the comparison at the end.
    const int32_t oldMode = mode;
    const bool oldWorldSpace = worldSpace;
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(mode, "mode");
    // Brought to one of the two modes before the comparison, so a stored 7 in a module already in
    // ribbon mode does not count as a change.
    mode = mode > 0 ? kTrailModeRibbon : kTrailModePerParticle;
    transfer.Transfer(ratio, "ratio");
    // NaN fails the first comparison and then takes 0 in AtLeastZero.
    ratio = ratio > 1.0f ? 1.0f : AtLeastZero(ratio);
    TransferMinMaxCurveField(lifetime, "lifetime", transfer);
    ClampCurveConstants(lifetime, 0.0f, 1.0f);
    transfer.Transfer(minVertexDistance, "minVertexDistance");
    minVertexDistance = AtLeastZero(minVertexDistance);
    transfer.Transfer(textureMode, "textureMode");
    textureMode = std::clamp(textureMode, int32_t(kTrailTextureStretch), int32_t(kTrailTextureTilePerSegment));
    transfer.Transfer(ribbonCount, "ribbonCount");
    ribbonCount = std::max(ribbonCount, 1);
    transfer.Transfer(shadowBias, "shadowBias");
    shadowBias = AtLeastZero(shadowBias);
    transfer.Transfer(worldSpace, "worldSpace");
    transfer.Transfer(dieWithParticles, "dieWithParticles");
    transfer.Transfer(sizeAffectsWidth, "sizeAffectsWidth");
    transfer.Transfer(sizeAffectsLifetime, "sizeAffectsLifetime");
    transfer.Transfer(inheritParticleColor, "inheritParticleColor");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Transfer(splitSubEmitterRibbons, "splitSubEmitterRibbons");
    transfer.Transfer(attachRibbonsToTransform, "attachRibbonsToTransform");
    // The eight bools before this take one byte each, and the gradient that follows starts
    // aligned; a bool added to the group belongs above this line.
    transfer.Align();
    transfer.Transfer(colorOverLifetime, "colorOverLifetime");
    TransferMinMaxCurveField(widthOverTrail, "widthOverTrail", transfer);
    ClampCurveConstants(widthOverTrail, 0.0f, std::numeric_limits<float>::infinity());
    transfer.Transfer(colorOverTrail, "colorOverTrail");
    // Points already in the rings were recorded for the old mode or in the old space and cannot be
    // mixed with new ones.
    if (mode != oldMode || worldSpace != oldWorldSpace)
        m_ResetRequested = true;
}

const ParticleStream3& TrailModule::GetSizes(const ParticleBuffer& particles)
{
    return particles.GetStreams().hasSize ? particles.size : particles.startSize;
}

bool TrailModule::StoresWorldPoints(const ParticleSystemReadOnlyState& settings) const
{
    // When the simulation space is already the world, positions need no conversion, so the answer
    // is false although the setting is on.
    return worldSpace && settings.moveWithTransform != kSimulationSpaceWorld;
}

bool TrailModule::KeepsDeadParticle(const ParticleBuffer& particles, size_t i) const
{
    // The order matters: the stream flag and the capacity are tested before the ring count is
    // indexed. Once Update has dropped the last point the count is 0 and the answer turns false.
    return enabled && mode == kTrailModePerParticle && !dieWithParticles && particles.GetStreams().hasTrailRings &&
           int64_t(i) < particles.trails.GetParticleCapacity() && particles.trails.m_Count[i] > 0;
}

// The curve gives a share of the particle's start lifetime, and dividing by the inverse lifetime
// turns it into seconds: 0.5 with an inverse of 0.25 (a 4 second life) gives 2 seconds. If size
// counts, a size of 3 makes that 6.
float TrailModule::GetLifetime(const ParticleBuffer& particles, size_t i) const
{
    const float t = particles.agePercent[i] * 0.01f;
    // Depends only on the particle's seed and a fixed salt, so a random lifetime stays the same
    // from one update to the next.
    const float r = ParticleRandom01(particles.randomSeed[i], kTrailLifetimeSalt).value;
    AnimationCurve::Cache maxCache, minCache;
    float v = lifetime.Evaluate(t, r, &maxCache, &minCache);
    if (sizeAffectsLifetime)
    {
        const ParticleStream3& sizes = GetSizes(particles);
        float size = sizes.x[i];
        if (particles.GetStreams().hasSize3D)
            size = std::max({size, sizes.y[i], sizes.z[i]});
        v *= size;
    }
    return v / particles.invStartLifetime[i];
}

void TrailModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t from,
                         size_t to, float dt)
{
    ParticleTrails& trails = particles.trails;
    if (m_ResetRequested)
    {
        TrailModuleRules::EmptyAllRings(trails);
        m_ResetRequested = false;
    }
    // Each call moves the clock on by dt, so splitting one step into several calls over parts of
    // the range would age the points more than once.
    m_Clock += dt;
    const float clock = m_Clock;
    const bool world = StoresWorldPoints(settings);
    const Matrix4x4f& toWorld = state.frame.simulationToWorld;
    const float minDistanceSquared = minVertexDistance * minVertexDistance;
    // Particles beyond the ring storage get no trail rather than an index past its end.
    to = std::min<size_t>(to, size_t(trails.GetParticleCapacity()));
    for (size_t i = from; i < to; ++i)
    {
        // Read anew for each particle, since growing the rings for an earlier one changes it for
        // all.
        int64_t P = trails.GetPointsPerTrail();
        if (trails.m_Count[i] > 0)
        {
            // A trail of two or more points keeps one older than its lifetime, which the
            // geometry shortens towards the next.
            const float life = GetLifetime(particles, i);
            const ParticleTrailPoint* ring = trails.GetPoints(int64_t(i));
            while (trails.m_Count[i] > 0)
            {
                const int64_t tail = trails.m_Oldest[i];
                // With two or more points the second oldest is judged. For a life of 1 and points
                // at times 0, 0.5 and 1.2, clock 1.4 keeps all three, as 1.4 is not above 1.5; at
                // 1.6 the first goes and the next to be judged is 1.2. A single point is judged by
                // itself, so a trail can run empty.
                const int64_t judged = trails.m_Count[i] >= 2 ? (tail + 1) % P : tail;
                if (!(clock > life + ring[judged].time))
                    break;
                trails.m_Oldest[i] = (tail + 1) % P;
                --trails.m_Count[i];
            }
        }
        // The zero test stands apart because a random value of exactly 0 is not greater than a
        // ratio of 0 and would still get a trail.
        if (ratio == 0.0f || ParticleRandom01(particles.randomSeed[i], kTrailChoiceSalt).value > ratio)
            continue;
        // Comes after the ageing loop, so a dead particle gains no points but its trail still
        // shrinks.
        if (particles.agePercent[i] >= 100.0f)
            continue;
        Vector3f p(particles.position.x[i], particles.position.y[i], particles.position.z[i]);
        if (world)
            p = toWorld.MultiplyPoint3x4(p);
        if (trails.m_Count[i] > 0)
        {
            const ParticleTrailPoint& newest = trails.GetPoints(int64_t(i))[trails.m_Newest[i]];
            const float dx = p.x - newest.x, dy = p.y - newest.y, dz = p.z - newest.z;
            // Compared as squares: with a distance of 0.2 the limit is 0.04, and a move of 0.15
            // gives 0.0225 and adds nothing. The comparison is strict, so a resting particle adds
            // no points even at distance 0.
            if (!(dx * dx + dy * dy + dz * dz > minDistanceSquared))
                continue;
        }
        if (trails.m_Count[i] == P)
        {
            trails.Resize(trails.GetParticleCapacity(), 2 * P);
            // A store the memory manager refused keeps its rings: the newest point waits.
            if (trails.GetPointsPerTrail() == P)
                continue;
            // The new ring length must be in P before the head is worked out, or the index would
            // wrap at the old length.
            P = trails.GetPointsPerTrail();
        }
        // Also right for a ring that ran empty by ageing: its oldest index already stands one past
        // the newest, exactly where this point goes.
        const int64_t head = (trails.m_Newest[i] + 1) % P;
        trails.m_Newest[i] = head;
        trails.GetPoints(int64_t(i))[head] = ParticleTrailPoint{p.x, p.y, p.z, clock};
        ++trails.m_Count[i];
    }
}

template void TrailModule::Transfer(SafeBinaryRead&);
template void TrailModule::Transfer(BinaryStreamRead&);
template void TrailModule::Transfer(BinaryStreamWrite&);
template void TrailModule::Transfer(TypeTreeBuilder&);
template void TrailModule::Transfer(PPtrRemapper&);
