#pragma once
// The particle renderer's settings block: what it stores, the vertex layout it derives from
// them and its resolved meshes. A geometry job takes a plain copy of the whole block, so a
// change on the main thread never reaches a job already scheduled.

#include "Modules/ParticleSystem/System/ParticleSystemVertexStreams.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Mesh;
class MeshVertexFormat;

enum ParticleSystemRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretchedBillboard = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5
};

enum ParticleSystemSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    // By remaining lifetime: the oldest drawn last, or first.
    kParticleSortOldestInFront = 2,
    kParticleSortYoungestInFront = 3
};

enum ParticleRenderAlignment : int32_t
{
    kParticleAlignView = 0,
    kParticleAlignWorld = 1,
    kParticleAlignLocal = 2,
    kParticleAlignFacing = 3,
    kParticleAlignVelocity = 4
};

enum ParticleMaskInteraction : int32_t
{
    kParticleMaskNone = 0,
    kParticleMaskInside = 1,
    kParticleMaskOutside = 2
};

constexpr int kParticleRendererMeshCount = 4;

// The vertex layout a renderer's settings ask for. hash 0 means stale: the next geometry set-up
// rebuilds it.
struct ParticleRendererLayout
{
    // The ids the geometry writes, in vertex order, ended by the end marker, zero after it.
    uint8_t activeStreams[kParticleVertexStreamListSize] = {};
    uint16_t stride = 0;
    // Bytes of the streams kept in the per-particle record (every id but 0-3).
    uint16_t recordSize = 0;
    uint16_t uvStreamCount = 0;
    uint8_t usesNoiseTotal = 0;
    uint8_t usesNoiseImpulse = 0;
    uint32_t hash = 0;
    // -1 when the system's trails carry lighting data, else 0.
    int32_t trailLighting = 0;
    // Built for instanced meshes (the list is what each instance record adds).
    uint8_t meshInstanced = 0;
    // Position, normal, tangent, colour and the texture-coordinate slots in use.
    uint32_t channelMask = 0;
    ChannelInfo channels[kShaderChannelCount] = {};
    MeshVertexFormat* format = nullptr;
};

struct ParticleRendererSettings
{
    uint16_t renderMode = kParticleRenderBillboard;
    uint16_t sortMode = kParticleSortNone;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    float shadowBias = 0.0f;
    int32_t renderAlignment = kParticleAlignView;
    Vector3f pivot = Vector3f::zero;
    // Per axis, the chance that a particle is mirrored.
    Vector3f flip = Vector3f::zero;
    bool useCustomVertexStreams = false;
    bool enableGPUInstancing = true;
    bool applyActiveColorSpace = true;
    bool allowRoll = true;
    // Up to 46 ids, then the end marker.
    uint8_t vertexStreams[kParticleVertexStreamListSize] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                                            kParticleStreamTexCoord0, kParticleStreamEndOfStreams};
    ParticleRendererLayout layout;
    // The union of the resolved meshes' local boxes.
    MinMaxAABB meshBounds;
    // The usable meshes, compacted from slot 0; null after the last.
    Mesh* meshes[kParticleRendererMeshCount] = {};

    bool IsBillboardMode() const { return renderMode <= kParticleRenderVerticalBillboard; }
    // The job's copy: the whole block.
    static void Copy(ParticleRendererSettings& destination, const ParticleRendererSettings& source) { destination = source; }
};
