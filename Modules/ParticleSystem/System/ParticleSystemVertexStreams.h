#pragma once
// The vertex streams a particle vertex is built from, by the small ids the renderer stores in
// its stream list (one byte each, the list ended by kParticleStreamEndOfStreams): what each
// carries and the bytes it takes in the per-particle record. The per-vertex ids 0-3 take none;
// the geometry job writes them per corner.

#include <cstdint>

enum ParticleSystemVertexStream : uint8_t
{
    kParticleStreamPosition = 0,      // corner, world space, 3 floats
    kParticleStreamNormal = 1,        // bent corner normal, 3 floats
    kParticleStreamTangent = 2,       // corner 0 to corner 1, w = -1, 4 floats
    kParticleStreamColor = 3,         // RGBA8
    kParticleStreamTexCoord0 = 4,     // the sheet frame's corner UV
    kParticleStreamTexCoord1 = 5,     // the next frame's, for blending
    kParticleStreamTexCoord2 = 6,     // reserved
    kParticleStreamTexCoord3 = 7,     // reserved
    kParticleStreamFrameBlend = 8,
    kParticleStreamFrameNumber = 9,
    kParticleStreamCenterPosition = 10,
    kParticleStreamCornerIndex = 11,
    kParticleStreamSize1 = 12,
    kParticleStreamSize2 = 13,
    kParticleStreamSize3 = 14,
    kParticleStreamRotation1 = 15,
    kParticleStreamRotation3 = 16,
    kParticleStreamAngularVelocity1 = 17,
    kParticleStreamAngularVelocity3 = 18,
    kParticleStreamVelocity3 = 19,
    kParticleStreamSpeed1 = 20,
    kParticleStreamNormalizedAge = 21,
    kParticleStreamInverseLifetime = 22,
    // The first 1 to 4 components of a per-particle vector each.
    kParticleStreamFixedRandom1 = 23,
    kParticleStreamFixedRandom2 = 24,
    kParticleStreamFixedRandom3 = 25,
    kParticleStreamFixedRandom4 = 26,
    kParticleStreamAgeRandom1 = 27,
    kParticleStreamAgeRandom2 = 28,
    kParticleStreamAgeRandom3 = 29,
    kParticleStreamAgeRandom4 = 30,
    kParticleStreamCustomDataA1 = 31,
    kParticleStreamCustomDataA2 = 32,
    kParticleStreamCustomDataA3 = 33,
    kParticleStreamCustomDataA4 = 34,
    kParticleStreamCustomDataB1 = 35,
    kParticleStreamCustomDataB2 = 36,
    kParticleStreamCustomDataB3 = 37,
    kParticleStreamCustomDataB4 = 38,
    kParticleStreamNoiseTotal1 = 39,
    kParticleStreamNoiseTotal2 = 40,
    kParticleStreamNoiseTotal3 = 41,
    kParticleStreamNoiseImpulse1 = 42,
    kParticleStreamNoiseImpulse2 = 43,
    kParticleStreamNoiseImpulse3 = 44,
    kParticleStreamMeshIndex = 45,
    kParticleStreamEndOfStreams = 46
};

// A stream list in memory: up to 46 ids, then the end marker.
constexpr int kMaxParticleVertexStreams = 46;
constexpr int kParticleVertexStreamListSize = kMaxParticleVertexStreams + 1;

// The bytes id takes in the per-particle record; 0 for the per-vertex ids and for any id past
// the end marker.
uint32_t ParticleVertexStreamRecordBytes(uint32_t id);

// Logs "Unexpected Particle System vertex stream (%d)".
void ReportUnexpectedParticleVertexStream(uint32_t id);

// f(id) for each id of list before its end marker, at most 46 of them; an id past the end
// marker is reported and skipped, and the walk goes on.
template<class F>
void ForEachParticleVertexStream(const uint8_t* list, F&& f)
{
    for (int i = 0; i < kMaxParticleVertexStreams && list[i] != kParticleStreamEndOfStreams; ++i)
    {
        if (list[i] > kParticleStreamEndOfStreams)
            ReportUnexpectedParticleVertexStream(list[i]);
        else
            f(ParticleSystemVertexStream(list[i]));
    }
}

// The per-particle record size of a list: the sum of its streams' bytes.
uint32_t ParticleVertexStreamRecordSize(const uint8_t* list);
