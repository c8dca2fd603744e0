#pragma once
// The trail points of per-particle trails: one ring of pointsPerTrail points per particle slot,
// particle i owning points [i * pointsPerTrail, (i + 1) * pointsPerTrail). The next point of a
// particle goes to (newest + 1) mod pointsPerTrail. Written by the owning system's update.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ParticleTrailPoint
{
    float x, y, z;
    float time;  // seconds on the trail clock
};

static_assert(sizeof(ParticleTrailPoint) == 16, "trail points are 16 bytes");

class ParticleTrails
{
public:
    explicit ParticleTrails(MemLabelId label);

    // Grows the rings to particleCapacity slots and, when the slots grew or pointsPerTrail
    // changed (-1: the current value, at least 4), repacks every ring oldest first at the start
    // of its new slice. A ring shrunk below its count keeps its oldest points.
    void Resize(int64_t particleCapacity, int64_t pointsPerTrail);
    // No points in the slot's ring: the next one goes to index 0.
    void Empty(int64_t particle)
    {
        m_Newest[particle] = m_PointsPerTrail - 1;
        m_Oldest[particle] = 0;
        m_Count[particle] = 0;
    }
    // Ring bookkeeping and points of slot source into slot destination.
    void CopyParticle(int64_t destination, int64_t source);

    int64_t GetParticleCapacity() const { return m_ParticleCapacity; }
    int64_t GetPointsPerTrail() const { return m_PointsPerTrail; }
    ParticleTrailPoint* GetPoints(int64_t particle) { return m_Points.data() + particle * m_PointsPerTrail; }

    dynamic_array<ParticleTrailPoint> m_Points;
    dynamic_array<int64_t> m_Newest;
    dynamic_array<int64_t> m_Oldest;
    dynamic_array<int64_t> m_Count;

private:
    int64_t m_ParticleCapacity = 0;
    int64_t m_PointsPerTrail = 0;
};
