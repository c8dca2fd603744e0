#pragma once
// Particle vertices from their streams: the per-particle records of a custom stream list, and
// the four corners of each quad in the built-in 36-byte layout (position, normal, RGBA8 colour,
// UV) or in a custom one (position, the listed normal, tangent and colour, then the particle's
// record with its per-corner parts patched in).

#include "Modules/ParticleSystem/Geometry/ParticleBillboardLanes.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

// Where the kernel-written ids (texture coordinates 0-3, centre, corner, velocity, speed) lie
// in the record, -1 when not listed; which of the per-vertex ids 0-3 are listed.
struct ParticleVertexStreamTargets
{
    int16_t offset[kParticleStreamEndOfStreams];
    bool present[4];
};

// Four quads as a billboard kernel built them, one a lane: their particles, centres and corners
// k = 0-3 (world space); for each quad the corner whose UV each corner takes, and the UVs of
// the frame and the next.
struct ParticleQuads4
{
    uint32_t particle[4];
    billboardlanes::Vector3x4 center;
    billboardlanes::Vector3x4 corner[4];
    uint8_t permutation[4][4];
    Vector2f uv[4][4];
    Vector2f uvNext[4][4];
};

// Every particle's record (records: the alive count rounded up to 4, recordSize apart) with the
// values of each record-written id at its running offset; fills targets. rotation3D picks the x,
// y, z sources of the 3-D rotation ids; instanced drops the texture coordinates' bytes.
void WriteParticleStreamRecords(const uint8_t* list, uint8_t* records, uint32_t recordSize, bool rotation3D, const ParticleGeometryConstants& constants,
                                int32_t meshCount, const ParticleBuffer& buffer, const ParticleGeometryScratch& scratch, ParticleVertexStreamTargets& targets,
                                bool instanced);

// What WriteQuadVertices writes with: the layout and, for custom lists, the records.
struct ParticleQuadWriter
{
    bool custom = false;
    uint32_t stride = 36;
    uint32_t recordSize = 0;
    uint8_t* records = nullptr;
    const ParticleVertexStreamTargets* targets = nullptr;
};

// The 16 vertices of four quads from out, their normals and tangents four at a time; answers
// the end.
uint8_t* WriteQuadVertices(uint8_t* out, const ParticleQuads4& quads, const ParticleQuadWriter& writer, const ParticleBuffer& buffer,
                           const ParticleGeometryConstants& constants, const uint32_t* colors);
