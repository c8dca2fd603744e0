#pragma once
// The trail jobs' writer of one strip (private to the trail geometry): the job's scratch of
// positions and line points, sized once per job for its longest trail, and the cursor in the
// job's reserved range, which no trail passes.

#include "Modules/ParticleSystem/Geometry/ParticleTrailGeometryJob.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"

#include <cstdint>

class TrailModule;

class ParticleTrailStrip
{
public:
    // Scratch for trails of up to capacity points; false when it cannot be had.
    ParticleTrailStrip(const ParticleTrailGeometryJob& job, uint8_t* out, uint32_t reservedVertexCount, int32_t capacity);
    ~ParticleTrailStrip();
    ParticleTrailStrip(const ParticleTrailStrip&) = delete;
    ParticleTrailStrip& operator=(const ParticleTrailStrip&) = delete;

    bool IsReady() const { return m_Positions != nullptr && m_Points.positions != nullptr; }
    Vector3f* GetPositions() { return m_Positions; }
    // Whether vertices more fit in the reserved range.
    bool Fits(uint64_t vertices) const { return vertices <= uint64_t(m_End - m_Cursor) / m_Stride; }

    // Point k's particle values, written by the caller before Emit.
    TrailParticleValues* GetValues() { return m_Values; }
    // The trail of the first n positions and values (n >= 2; 2n + 2 vertices); builderWidth is
    // the line builder's width multiplier. The shadow bias moves the points of per-particle
    // trails along the camera's z axis.
    void Emit(int32_t n, float builderWidth, bool applyShadowBias);
    // 2k + 2 zero-area vertices at the camera position, white, u = v = 0.
    void WriteFiller(int32_t k);
    // The rest of the range: copies of the last written vertex (all zero when none was written),
    // or all-zero vertices.
    void RepeatLastToEnd();
    void ZeroToEnd();

private:
    const ParticleTrailGeometryJob& m_Job;
    const TrailModule& m_Trail;
    uint8_t* m_Cursor;
    uint8_t* m_Start;
    uint8_t* m_End;
    uint32_t m_Stride;
    bool m_Lit;
    LineBuilderPoints m_Points;
    Vector3f* m_Positions = nullptr;
    TrailParticleValues* m_Values = nullptr;
};
