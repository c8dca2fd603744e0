// Ribbons: the live particles, oldest first, dealt round-robin into the trail module's tracks,
// each track cut where the parent changes (split ribbons) and ended at the simulation origin
// (attached ribbons), each ribbon a strip of the trail job.
#include "Modules/ParticleSystem/Geometry/ParticleTrailGeometryJob.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleTrailStrip.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RibbonGeometry
{
    // Group in the high word, the age key's bits in the low word: one unsigned comparison orders
    // by group, then age.
    struct RibbonEntry
    {
        uint64_t key;
        uint32_t particle;
        uint32_t group;
    };
    static_assert(sizeof(RibbonEntry) == 16, "ribbon entries are 16 bytes");

    uint64_t SortKey(uint32_t group, float ageKey)
    {
        // Ages are never negative; anything else (NaN) counts as new.
        if (!(ageKey >= 0.0f))
            ageKey = 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &ageKey, 4);
        return (uint64_t(group) << 32) | bits;
    }

    // The start-size measure every ribbon of the system shares.
    float StartSizeMeasure(const ParticleSystemModules& modules, const ParticleBuffer& particles, bool meshMode)
    {
        if (!modules.trail.sizeAffectsWidth)
            return 1.0f;
        const InitialModule& initial = modules.initial;
        const float x = initial.startSize.GetRange().y;
        if (!particles.GetStreams().hasSize3D)
            return x;
        const float y = initial.startSizeY.GetRange().y, z = initial.startSizeZ.GetRange().y;
        return meshMode ? std::cbrt(x * y * z) : std::sqrt(x * y);
    }
}

void ParticleTrailGeometryJob::GenerateRibbons(ParticleTrailGeometryJob& job, uint8_t* vertexOut, uint32_t reservedVertexCount)
{
    using namespace RibbonGeometry;
    const ParticleBuffer& particles = *job.buffer;
    const ParticleSystemModules& modules = *job.modules;
    const TrailModule& trail = modules.trail;
    const size_t n = particles.GetParticleCount();
    const size_t R = size_t(std::max(trail.ribbonCount, 1));
    const bool attach = trail.attachRibbonsToTransform;
    const bool split = trail.splitSubEmitterRibbons;
    ParticleTrailStrip strip(job, vertexOut, reservedVertexCount, int32_t(std::min<size_t>(n + (attach ? 1 : 0), INT32_MAX)));
    RibbonEntry* entries = n != 0 ? static_cast<RibbonEntry*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, n * sizeof(RibbonEntry), 16)) : nullptr;
    if (n == 0 || !strip.IsReady() || entries == nullptr)
    {
        if (entries != nullptr)
            TRELM_FREE(kMemTempJobAlloc, entries);
        strip.ZeroToEnd();
        return;
    }
    const bool grouped = split && particles.GetStreams().hasRibbonSplitKey;
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t group = grouped ? particles.ribbonSplitKey[i] : 0u;
        entries[i] = RibbonEntry{SortKey(group, particles.agePercent[i] / particles.invStartLifetime[i]), uint32_t(i), group};
    }
    // Higher groups first, and the oldest first within one.
    std::sort(entries, entries + n, [](const RibbonEntry& a, const RibbonEntry& b) { return a.key > b.key; });

    const float S = std::pow(std::fabs(job.emitterScale.x * job.emitterScale.y * job.emitterScale.z), 0.33333334f);
    const float builderWidth = StartSizeMeasure(modules, particles, job.meshMode) * S * trail.widthOverTrail.scalar;
    Vector3f* p = strip.GetPositions();
    TrailParticleValues* values = strip.GetValues();
    bool full = false;
    for (size_t r = 0; r < R && r < n && !full; ++r)
        for (size_t start = r; start < n;)
        {
            size_t k = 0;
            size_t e = start;
            for (; e < n; e += R)
            {
                if (split && k > 0 && entries[e].group != entries[e - R].group)
                    break;
                const uint32_t particle = entries[e].particle;
                p[k] = Vector3f(particles.position.x[particle], particles.position.y[particle], particles.position.z[particle]);
                ++k;
            }
            const size_t collected = k;
            if (attach)
                p[k++] = Vector3f(0.0f, 0.0f, 0.0f);
            // A ribbon past the reservation (cut and attached ribbons of many parents) ends the
            // strip here.
            if (!strip.Fits(2 * uint64_t(k) + 2))
            {
                full = true;
                break;
            }
            if (k <= 1)
                strip.WriteFiller(int32_t(k));
            else
            {
                for (size_t i = 0; i < collected; ++i)
                    ComputeTrailParticleValues(values[i], particles, entries[start + R * i].particle, job, S);
                if (attach)
                    values[k - 1] = values[k - 2];
                strip.Emit(int32_t(k), builderWidth, false);
            }
            start = e;
        }
    TRELM_FREE(kMemTempJobAlloc, entries);
    if (full)
        strip.RepeatLastToEnd();
    else if (split)
        strip.ZeroToEnd();
}
