/*
 * Writes billboard vertices, either in a fixed layout or with a custom list of per-particle
 * streams. For a custom list, WriteParticleStreamRecords must run first: it fills one record per
 * particle with the values shared by its corners and notes in the targets where each stream lies.
 * WriteQuadVertices then takes four quads at a time, patches the values that depend on the quad or
 * corner into the particle's record and copies the record behind each vertex's leading attributes.
 * The records are therefore scratch that changes while vertices are written, and both steps must
 * agree on record size and stream offsets.
 */
#include "Modules/ParticleSystem/Geometry/ParticleVertexStreamWriter.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr uint32_t kRandomVectorSalt = 0x3FB09A55;

    // Copies bytes instead of storing through a float pointer, because the target need not be
    // aligned. The cursor is a reference and moves on, so successive calls lay values out back to
    // back.
    void Put(uint8_t*& at, float value)
    {
        std::memcpy(at, &value, 4);
        at += 4;
    }

    void Put(uint8_t*& at, const Vector3f& v)
    {
        Put(at, v.x);
        Put(at, v.y);
        Put(at, v.z);
    }

    // The first count components of a stream of three arrays, zeros when it is not kept.
    void PutStream(uint8_t*& at, const ParticleStream3& stream, bool kept, size_t i, int count)
    {
        // The arrays are indexed only when the stream is kept, since they need not hold an element
        // i otherwise.
        const dynamic_array<float>* axes[3] = {&stream.x, &stream.y, &stream.z};
        for (int k = 0; k < count; ++k)
            Put(at, kept ? (*axes[k])[i] : 0.0f);
    }

    // The particle's velocity as id 19 carries it: with the modules' part and the speed
    // modifier, in world space.
    Vector3f WorldVelocity(const ParticleBuffer& buffer, size_t i, const Matrix4x4f& system)
    {
        // Velocity (1, 0, 0) with an animated part of (0, 2, 0) and a modifier of 0.5 gives (0.5,
        // 1, 0). Only the matrix's 3x3 part is applied, because a direction must not pick up the
        // system's position.
        Vector3f v(buffer.velocity.x[i] + buffer.animatedVelocity.x[i], buffer.velocity.y[i] + buffer.animatedVelocity.y[i],
                   buffer.velocity.z[i] + buffer.animatedVelocity.z[i]);
        if (buffer.GetStreams().hasSpeedModifier)
            v *= buffer.speedModifier[i];
        return system.MultiplyVector3x3(v);
    }
}

void WriteParticleStreamRecords(const uint8_t* list, uint8_t* records, uint32_t recordSize, bool rotation3D, const ParticleGeometryConstants& constants,
                                int32_t meshCount, const ParticleBuffer& buffer, const ParticleGeometryScratch& scratch, ParticleVertexStreamTargets& targets,
                                bool instanced)
{
    // An offset of -1 marks a stream without a place in the record; WriteQuadVertices tests for it
    // before it patches anything.
    std::fill(std::begin(targets.offset), std::end(targets.offset), int16_t(-1));
    std::fill(std::begin(targets.present), std::end(targets.present), false);
    const ParticleBufferStreams& streams = buffer.GetStreams();
    const size_t n = buffer.GetParticleCount();
    uint32_t offset = 0;
    ForEachParticleVertexStream(list, [&](ParticleSystemVertexStream id) {
        // Streams up to the colour are written straight into each vertex. They are only flagged
        // and return before the offset advances, so they take no room in the record.
        if (id <= kParticleStreamColor)
        {
            targets.present[id] = true;
            return;
        }
        // Instanced records carry no texture coordinates. Their offsets stay -1 and the streams
        // after them move up.
        if (instanced && id <= kParticleStreamTexCoord3)
            return;
        // A stream listed twice takes room twice, and the targets keep its first place.
        if (targets.offset[id] < 0)
            targets.offset[id] = int16_t(offset);
        // Fills one stream for all particles before the next. With records of 16 bytes, a stream
        // at offset 12 has particle 2's value at byte 2 * 16 + 12 = 44. The records must hold n *
        // recordSize bytes, and recordSize must cover all the streams placed.
        uint8_t* column = records + offset;
        for (size_t i = 0; i < n; ++i)
        {
            uint8_t* at = column + i * recordSize;
            // A stored frame of 0.40625 in a sheet of 16 gives 6.5: the frame number stream gets
            // 6.5 and the blend stream its fraction, 0.5.
            const float frame = scratch.frames != nullptr ? scratch.frames[i] * constants.totalFrames : 0.0f;
            const uint32_t seed = buffer.randomSeed[i];
            switch (id)
            {
                case kParticleStreamFrameBlend: Put(at, frame - std::floor(frame)); break;
                case kParticleStreamFrameNumber: Put(at, frame); break;
                case kParticleStreamSize1:
                case kParticleStreamSize2:
                case kParticleStreamSize3:
                {
                    const ParticleStream3& sizes = streams.hasSize ? buffer.size : buffer.startSize;
                    const float x = sizes.x[i];
                    Put(at, x);
                    // Relies on the three size ids being in ascending order: the second value is
                    // written for Size2 and Size3, the third for Size3 alone. Without 3D sizes the
                    // x value is repeated, so the shader sees a uniform size.
                    if (id >= kParticleStreamSize2)
                        Put(at, streams.hasSize3D ? sizes.y[i] : x);
                    if (id == kParticleStreamSize3)
                        Put(at, streams.hasSize3D ? sizes.z[i] : x);
                    break;
                }
                case kParticleStreamRotation1: Put(at, buffer.rotation.z[i]); break;
                case kParticleStreamRotation3:
                    Put(at, rotation3D ? buffer.rotation.x[i] : 0.0f);
                    Put(at, rotation3D ? buffer.rotation.y[i] : 0.0f);
                    Put(at, buffer.rotation.z[i]);
                    break;
                case kParticleStreamAngularVelocity1: Put(at, streams.hasAngularVelocity ? buffer.angularVelocity.z[i] : 0.0f); break;
                case kParticleStreamAngularVelocity3:
                    Put(at, rotation3D && streams.hasAngularVelocity ? buffer.angularVelocity.x[i] : 0.0f);
                    Put(at, rotation3D && streams.hasAngularVelocity ? buffer.angularVelocity.y[i] : 0.0f);
                    Put(at, streams.hasAngularVelocity ? buffer.angularVelocity.z[i] : 0.0f);
                    break;
                case kParticleStreamNormalizedAge: Put(at, buffer.agePercent[i] * 0.01f); break;
                case kParticleStreamInverseLifetime: Put(at, buffer.invStartLifetime[i]); break;
                case kParticleStreamMeshIndex: Put(at, meshCount > 0 && streams.hasMeshIndex ? float(buffer.meshIndex[i]) : 0.0f); break;
                default:
                {
                    const uint32_t bytes = ParticleVertexStreamRecordBytes(id);
                    const int count = int(bytes / 4);
                    if (id >= kParticleStreamFixedRandom1 && id <= kParticleStreamAgeRandom4)
                    {
                        // The age-varying vector draws from the seed moved on by the age.
                        const uint32_t s = id >= kParticleStreamAgeRandom1 ? seed + uint32_t(int64_t(buffer.agePercent[i] * 100000.0f)) : seed;
                        // Each component adds its index to the salt and so gets its own draw,
                        // while the same seed gives the same values on every call. For the
                        // age-varying ids, an age of 12.5 percent moves the seed on by 1250000.
                        for (int k = 0; k < count; ++k)
                            Put(at, ParticleRandom01(s, kRandomVectorSalt + uint32_t(k)).value);
                    }
                    else if (id >= kParticleStreamCustomDataA1 && id <= kParticleStreamCustomDataB4)
                    {
                        const int stream = id >= kParticleStreamCustomDataB1 ? 1 : 0;
                        const float* v = &buffer.customData[stream][i].x;
                        for (int k = 0; k < count; ++k)
                            Put(at, streams.hasCustomData[stream] ? v[k] : 0.0f);
                    }
                    else if (id >= kParticleStreamNoiseTotal1 && id <= kParticleStreamNoiseTotal3)
                        PutStream(at, buffer.noiseSum, streams.hasNoiseSum, i, count);
                    else if (id >= kParticleStreamNoiseImpulse1 && id <= kParticleStreamNoiseImpulse3)
                        PutStream(at, buffer.noiseImpulse, streams.hasNoiseImpulse, i, count);
                    else
                        std::memset(at, 0, bytes);  // kernel-written, or reserved (texture coordinates 2, 3)
                    break;
                }
            }
        }
        offset += ParticleVertexStreamRecordBytes(id);
    });
}

// Writes 16 vertices and returns the position after them. All four lanes are written without a
// test, so each particle entry must be a valid index and out must have room for 16 strides.
uint8_t* WriteQuadVertices(uint8_t* out, const ParticleQuads4& quads, const ParticleQuadWriter& writer, const ParticleBuffer& buffer,
                           const ParticleGeometryConstants& constants, const uint32_t* colors)
{
    using namespace billboardlanes;
    const ParticleVertexStreamTargets* targets = writer.targets;
    // The corners' normals bend along the unit offsets of corners 0 and 1; [corner][quad].
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    // Corners 2 and 3 lie opposite 0 and 1, so their directions are the same two negated. With
    // base normal (0, 0, 1), bend 0.5 and u0 = (1, 0, 0), corner 0 gets (0.5, 0, 1) and corner 2
    // gets (-0.5, 0, 1). A quad of no size falls back to the zero vector and keeps the base
    // normal.
    const Vector3x4 u0 = Normalized(quads.corner[0] - quads.center, zero), u1 = Normalized(quads.corner[1] - quads.center, zero);
    const Vector3x4 n = Splat3(constants.baseNormal);
    const float4 b = Splat(constants.normalBend);
    Vector3f normals[4][4], corners[4][4], centers[4], tangents[4];
    StoreLanes(n + u0 * b, normals[0]);
    StoreLanes(n + u1 * b, normals[1]);
    StoreLanes(n - u0 * b, normals[2]);
    StoreLanes(n - u1 * b, normals[3]);
    for (int k = 0; k < 4; ++k)
        StoreLanes(quads.corner[k], corners[k]);
    StoreLanes(quads.center, centers);
    StoreLanes(Normalized(quads.corner[1] - quads.corner[0], zero), tangents);
    for (int p = 0; p < 4; ++p)
    {
        const uint32_t i = quads.particle[p];
        const Vector3f& c = centers[p];
        uint8_t* record = writer.custom ? writer.records + size_t(i) * writer.recordSize : nullptr;
        if (record != nullptr)
        {
            uint8_t* at;
            if (targets->offset[kParticleStreamCenterPosition] >= 0)
                Put(at = record + targets->offset[kParticleStreamCenterPosition], c);
            // Velocity and speed share one computation, made only when the list has either. Like
            // the centre, they are the same for all corners and are patched once per quad.
            if (targets->offset[kParticleStreamVelocity3] >= 0 || targets->offset[kParticleStreamSpeed1] >= 0)
            {
                const Vector3f v = WorldVelocity(buffer, i, constants.systemMatrix);
                if (targets->offset[kParticleStreamVelocity3] >= 0)
                    Put(at = record + targets->offset[kParticleStreamVelocity3], v);
                if (targets->offset[kParticleStreamSpeed1] >= 0)
                    Put(at = record + targets->offset[kParticleStreamSpeed1], std::sqrt(Dot(v, v)));
            }
        }
        const uint32_t color = colors[i];
        for (int k = 0; k < 4; ++k)
        {
            uint8_t* at = out;
            Put(at, corners[k][p]);
            const Vector2f& uv = quads.uv[p][quads.permutation[p][k]];
            // The fixed layout is position, normal, colour and uv: 12 + 12 + 4 + 8 = 36 bytes.
            // This path reads neither targets nor record.
            if (!writer.custom)
            {
                Put(at, normals[k][p]);
                std::memcpy(at, &color, 4);
                at += 4;
                Put(at, uv.x);
                Put(at, uv.y);
                out += writer.stride;
                continue;
            }
            // The leading attributes follow this fixed order whatever the order of the list, since
            // the targets keep only whether each is present.
            if (targets->present[kParticleStreamNormal])
                Put(at, normals[k][p]);
            if (targets->present[kParticleStreamTangent])
            {
                Put(at, tangents[p]);
                Put(at, -1.0f);
            }
            if (targets->present[kParticleStreamColor])
            {
                std::memcpy(at, &color, 4);
                at += 4;
            }
            // From here the record is overwritten for each corner, which has to happen before the
            // copy below takes it into the vertex.
            uint8_t* patch;
            if (targets->offset[kParticleStreamTexCoord0] >= 0)
            {
                patch = record + targets->offset[kParticleStreamTexCoord0];
                Put(patch, uv.x);
                Put(patch, uv.y);
            }
            if (targets->offset[kParticleStreamTexCoord1] >= 0)
            {
                const Vector2f& next = quads.uvNext[p][quads.permutation[p][k]];
                patch = record + targets->offset[kParticleStreamTexCoord1];
                Put(patch, next.x);
                Put(patch, next.y);
            }
            if (targets->offset[kParticleStreamCornerIndex] >= 0)
                Put(patch = record + targets->offset[kParticleStreamCornerIndex], float(k));
            // A list of leading attributes alone has an empty record, and the copy is skipped
            // because its pointer may then be null.
            if (writer.recordSize != 0)
                std::memcpy(at, record, writer.recordSize);
            out += writer.stride;
        }
    }
    return out;
}
