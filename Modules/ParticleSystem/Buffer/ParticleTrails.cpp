/*
 * Stores the trail points of all particle slots in one flat array, with each ring's newest, oldest
 * and count in arrays beside it. Resizing builds the new layout in a second array and swaps it in
 * when filled, while copying a slot works within the current layout. Both walk a ring from its
 * oldest point and wrap at the ring size.
 */
#include "Modules/ParticleSystem/Buffer/ParticleTrails.h"

#include <algorithm>

ParticleTrails::ParticleTrails(MemLabelId label)
    : m_Points(label), m_Newest(label), m_Oldest(label), m_Count(label)
{
}

void ParticleTrails::Resize(int64_t particleCapacity, int64_t pointsPerTrail)
{
    // Rings never sized before have 0 points, so -1 gives them 4; a size of 8 stays 8.
    if (pointsPerTrail < 0)
        pointsPerTrail = std::max<int64_t>(m_PointsPerTrail, 4);
    const bool grew = particleCapacity > m_ParticleCapacity;
    if (grew)
    {
        // New rings are empty: the first point goes to index 0.
        m_Newest.resize_initialized(size_t(particleCapacity), pointsPerTrail - 1, true);
        m_Oldest.resize_initialized(size_t(particleCapacity), 0, true);
        m_Count.resize_initialized(size_t(particleCapacity), 0, true);
    }
    if (!grew && pointsPerTrail == m_PointsPerTrail)
        return;
    const int64_t capacity = std::max(particleCapacity, m_ParticleCapacity);
    // A ring size whose points the memory manager refuses leaves the rings as they were.
    int64_t total;
    if (__builtin_mul_overflow(capacity, pointsPerTrail, &total))
        return;
    dynamic_array<ParticleTrailPoint> points(m_Points.get_memory_label());
    points.resize_zeroed(size_t(total), true);
    if (points.size() != size_t(total))
        return;
    for (int64_t i = 0; i < m_ParticleCapacity; ++i)
    {
        const int64_t count = std::min(m_Count[i], pointsPerTrail);
        const ParticleTrailPoint* ring = m_Points.data() + i * m_PointsPerTrail;
        // With ring size 4, oldest 2 and count 4, points 2, 3, 0, 1 land at 0 to 3.
        for (int64_t k = 0; k < count; ++k)
            points[size_t(i * pointsPerTrail + k)] = ring[(m_Oldest[i] + k) % m_PointsPerTrail];
        m_Count[i] = count;
        m_Oldest[i] = 0;
        m_Newest[i] = count - 1;
    }
    m_Points.swap(points);
    m_ParticleCapacity = capacity;
    m_PointsPerTrail = pointsPerTrail;
}

void ParticleTrails::CopyParticle(int64_t destination, int64_t source)
{
    m_Newest[destination] = m_Newest[source];
    m_Oldest[destination] = m_Oldest[source];
    m_Count[destination] = m_Count[source];
    const ParticleTrailPoint* from = GetPoints(source);
    ParticleTrailPoint* to = GetPoints(destination);
    // Points keep their index, because the copied oldest and newest refer to it; unused points
    // aren't copied.
    for (int64_t k = 0; k < m_Count[source]; ++k)
    {
        const int64_t at = (k + m_Oldest[source]) % m_PointsPerTrail;
        to[at] = from[at];
    }
}
