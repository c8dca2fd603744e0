#pragma once
// The emitter shape: where a new particle starts and which way it leaves. An analytic form
// (sphere, hemisphere, cone, cone volume, box and its shell and edges, circle, single-sided
// edge, donut, rectangle) or the geometry of a mesh, mesh renderer, skinned mesh renderer,
// sprite or sprite renderer, with an optional texture that tints or clips what it places.
//
// Every field is kept in its range by every transfer (a write stores the value first). The
// module places new particles four at a time from a four-lane generator of its own; the phases
// of the looping arc and radius modes advance once per update step. Main thread, or the owning
// system's update job while it runs.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/Modules/ShapeMeshSkin.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Simd/Float4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;
class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Sprite;
class SpriteRenderer;
class Texture2D;
class Object;
class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleSystemTransformFrame;
class Matrix3x3f;
class SharedMeshData;

enum ShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,  // legacy: a sphere of thickness 0
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,  // legacy
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,  // legacy
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,  // legacy
    kShapeCircle = 10,
    kShapeCircleEdge = 11,  // legacy
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxShell = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeRectangle = 18,
    kShapeSprite = 19,
    kShapeSpriteRenderer = 20,
    kShapeTypeCount = 21
};

enum MeshPlacementMode { kMeshPlacementVertex = 0, kMeshPlacementEdge = 1, kMeshPlacementTriangle = 2 };
enum MultiModeParameterMode { kMultiModeRandom = 0, kMultiModeLoop = 1, kMultiModePingPong = 2, kMultiModeBurstSpread = 3 };
enum TextureClipChannel { kTextureClipRed = 0, kTextureClipGreen = 1, kTextureClipBlue = 2, kTextureClipAlpha = 3 };

// Mesh, MeshRenderer, SkinnedMeshRenderer, Sprite, SpriteRenderer.
bool IsMeshLikeShape(int32_t type);
// The shape rotation of Euler degrees (about z first, then x, then y), normalised; the
// identity when it has no length.
Quaternionf ShapeRotation(const Vector3f& degrees);

// One primitive of a mesh-like source: its weight (area, or length for a segment, whose second
// vertex repeats), its vertices and the ordinal of its sub-mesh among the selected ones.
struct ShapePrimitive
{
    float weight;
    uint32_t i0, i1, i2;
    uint32_t ordinal;
};

// A bucket of the weighted pick: the weight before its first primitive.
struct ShapePrimitiveLookup
{
    float cumulative;
    uint32_t first;
};

constexpr size_t kShapeLookupBuckets = 50;

// One emission batch's timing: particle k of the batch was born the fraction
// clamp(fractionStep * (fractionOffset + k), 0, 1) of its step before the step's end.
struct ShapeEmissionBatch
{
    float fractionStep = 0.0f;
    float fractionOffset = 0.0f;
};

// Shape space to the emitter's: a point p goes to c0 p.x + c1 p.y + c2 p.z + t.
struct ShapeMatrix
{
    Vector3f c0, c1, c2, t;
};

// Four new particles in shape space, one per lane.
struct ShapeLanes
{
    math4::float4 px, py, pz;  // position
    math4::float4 dx, dy, dz;  // direction, of any length
    math4::float4 u, v;        // texture coordinate
};

// A radius, arc or mesh-spawn parameter: its value, how values are generated (mode), the
// quantisation step as a fraction of the range (spread) and the phase speed of the looping modes.
struct MultiModeParameter
{
    MultiModeParameter(MemLabelId label, bool hasValue);
    // value, Random, spread 0, speed constant 1.
    void Reset(float defaultValue);
    // mode into 0-3, spread into 0-1, value into [low, high] (NaN: low) when it has one; the
    // speed's fast form rebuilt.
    void Clamp(float low, float high);

    static const char* GetTypeString() { return "MultiModeParameter"; }
    // "value" (only with a value), "mode", "spread", "speed".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float value = 0.0f;
    int32_t mode = kMultiModeRandom;
    float spread = 0.0f;
    MinMaxCurve speed;
    const bool m_HasValue;
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label);
    ~ShapeModule() override { ReleaseMeshData(); }
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;
    static const char* GetTypeString() { return "ShapeModule"; }
    // Every setting but the six references to its default; the run-time state to its reset
    // values. The tables, the mesh user link and the generator stay.
    void Reset() override;

    // Version 6; the checked read converts versions 2 to 5.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The system woke after loading: unlink from a mesh's users, adopt the system, resolve the
    // source, seed the generator and zero the phases.
    void AwakeFromLoad(Object& system, const ParticleSystemReadOnlyState& settings);
    // The system restarts: the generator from its seed; current phases and the mesh counter 0.
    void ResetRandomAndPhases(const ParticleSystemReadOnlyState& settings);
    // Out of the source mesh's list of users.
    void UnlinkMeshUser();
    // One update step of dt: each phase's previous value takes its current one, which grows by
    // dt times the speed at the system's normalised time.
    void UpdatePhases(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float dt);
    // The box (min, max) replaced by the shape's, scaled by emitterScale and swept by the travel
    // distances (dMin, dMax) along every start direction; with a random direction the distances
    // become their absolute values, also in the caller's pair.
    void GetShapeBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale, float& dMin, float& dMax) const;
    // Main thread, before emission: "m_Texture" resolved, its texels read when it changed.
    void AcquireTextureData();

    // ---- mesh-like sources (ShapeModuleMeshSource.cpp) ----
    // Main thread, before emission: the source re-resolved when it or the sub-mesh settings
    // changed, a counted reference to its geometry taken (the job emits from it), the sub-mesh
    // colours read from the renderer's materials, a skinned renderer's pose taken into the
    // emitter's frame (frame.emitterToWorld); then the texture. systemID names the system in the
    // zero-area warning.
    void AcquireMeshData(int32_t systemID, const ParticleSystemTransformFrame& frame);
    // The geometry's reference and the skinned pose dropped.
    void ReleaseMeshData();
    // "m_SkinnedMeshRenderer" resolved; null when it names none.
    SkinnedMeshRenderer* GetSkinnedSource() const;
    // The source by type; a mesh that is neither readable nor kept on the CPU is warned about
    // and its reference cleared. The system listens to a readable mesh; the tables follow.
    void ResolveSource();
    // "m_MeshMaterialIndex" into the source mesh's sub-meshes.
    void ClampMeshMaterialIndex();
    // The primitives of the selected sub-meshes with their weights, the buckets (not in Vertex
    // placement) and white sub-mesh colours; all empty, and the sources dropped, when a
    // selected sub-mesh has a topology other than triangles, strips, lines or line strips.
    void BuildPrimitiveTables();
    // The source mesh is being destroyed.
    void OnMeshDeleted();
    // The primitive at t in [0, 1) along the weighted chain, and how far into it.
    void ChoosePrimitive(float t, uint32_t& primitive, float& fraction) const;

    // The batch's new particles, [first, particle count) in groups of four, get an offset on the
    // shape added to their positions and a direction written as their velocities (the emitter
    // matrix takes both from shape space to the simulation's); with axisRequest their axis of
    // rotation too. The mesh-like, legacy and unknown types leave the batch as it is.
    void Start(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles,
               const ShapeEmissionBatch& batch, const Matrix3x3f& emitterMatrix, size_t first, bool axisRequest, size_t count);
    // One draw per lane: range times it, or with a step the multiple of step it picks among the
    // ceil(range / step) below range.
    static math4::float4 RandomModeValue(Random4& random, float range, float step);
    // A group's end: the direction and position amounts (drawing from random), both through the
    // shape and emitter matrices, the position added to the particles' and the direction written
    // as their velocity; the alignment and the axis of rotation where the buffer keeps them.
    // lanes' position ends as the added offset.
    static void FinishPlacement(const Matrix3x3f& emitterMatrix, const ShapeMatrix& shapeMatrix, ParticleBuffer& particles, size_t first,
                                ShapeLanes& lanes, Random4& random, float randomDirection, float sphericalDirection, float randomPosition,
                                bool alignToDirection, bool axisRequest);

    // ---- stored settings, in declaration order ----
    int32_t type;
    MultiModeParameter radius;
    float angle;             // degrees, 0-90
    float length;            // cone-volume length, >= 0
    float radiusThickness;   // 0-1, inward from the surface
    float donutRadius;       // >= 0.0001
    Vector3f boxThickness;   // each 0-1
    MultiModeParameter arc;  // degrees, 0-360
    Vector3f m_Position;
    Vector3f m_Rotation;     // Euler degrees: z, then x, then y
    Vector3f m_Scale;
    int32_t placementMode;
    int32_t m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;
    MultiModeParameter m_MeshSpawn;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    int32_t m_SkinnedMeshRenderer;  // instance ID: the class has no stored form of its own
    PPtr<Sprite> m_Sprite;
    PPtr<SpriteRenderer> m_SpriteRenderer;
    PPtr<Texture2D> m_Texture;
    int32_t m_TextureClipChannel;
    float m_TextureClipThreshold;
    bool m_TextureColorAffectsParticles;
    bool m_TextureAlphaAffectsParticles;
    bool m_TextureBilinearFiltering;
    int32_t m_TextureUVChannel;
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    float randomPositionAmount;
    bool alignToDirection;

    // ---- run-time state ----
    Texture2D* m_CachedTexture = nullptr;
    int32_t m_TextureWidth = 0;  // of the texels as read
    int32_t m_TextureHeight = 0;
    AABB m_SourceBounds;
    dynamic_array<ColorRGBA32> m_TexturePixels;
    // Links the owning system into its source mesh's users; made when the system wakes.
    std::optional<DependentLink> m_MeshUserNode;
    Object* m_System = nullptr;
    Random4 m_Random;
    float m_RadiusPhase = 0.0f;
    float m_RadiusPhasePrev = 0.0f;
    float m_ArcPhase = 0.0f;
    float m_ArcPhasePrev = 0.0f;
    float m_MeshSpawnPhase = 0.0f;
    float m_MeshSpawnPhasePrev = 0.0f;
    uint32_t m_MeshEmitCounter = 0;
    Mesh* m_CachedMesh = nullptr;
    Sprite* m_CachedSprite = nullptr;
    bool m_CachedUseMeshMaterialIndex = false;
    int32_t m_CachedMeshMaterialIndex = 0;
    bool m_CachedUseMeshColors = true;
    float m_TotalWeight = 0.0f;
    int32_t m_CornersPerPrimitive = 3;
    // Held from AcquireMeshData to ReleaseMeshData.
    SharedMeshData* m_SourceData = nullptr;
    ShapeMeshSkin m_SkinningSnapshot;
    dynamic_array<ShapePrimitive> m_Primitives;
    dynamic_array<ShapePrimitiveLookup> m_PrimitiveLookup;
    dynamic_array<ColorRGBA32> m_SubMeshColors;

private:
    struct Placement
    {
        ParticleBuffer& particles;
        const ShapeEmissionBatch& batch;
        const Matrix3x3f& emitterMatrix;
        ShapeMatrix shapeMatrix;
        size_t first;
        bool axisRequest;
        size_t count;
    };

    // Every field into its range.
    void ClampFields();
    // place(lanes, k) fills each group's shape-space lanes (k the batch ordinal of its first),
    // then the group is finished and tinted.
    template<class Place>
    void EmitGroups(const Placement& at, float randomDirection, Place&& place);
    // The group's values of a parameter over [0, range) by its mode; phaseScale turns phases
    // into the range's unit. BurstSpread over a full 360-degree arc spreads over the whole
    // batch when fullTurnSpreads.
    math4::float4 ModeValue(const MultiModeParameter& parameter, float range, float phaseScale, float phase, float previous, bool fullTurnSpreads,
                            const Placement& at, size_t k0);
    math4::float4 ArcAngle(const Placement& at, size_t k0);
    void EmitSphere(const Placement& at, bool hemisphere);
    void EmitCone(const Placement& at);
    void EmitConeVolume(const Placement& at);
    void EmitCircle(const Placement& at);
    void EmitEdge(const Placement& at);
    void EmitDonut(const Placement& at);
    void EmitBox(const Placement& at);
    void EmitRectangle(const Placement& at);
    // The batch on the acquired geometry: vertices, edges or triangles by the placement mode.
    void EmitFromMesh(const Placement& at);
    static bool IsSourceMeshReadable(const Mesh& mesh);
    const SharedMeshData* GetSourceGeometry() const;
    bool IsCachedSourceCurrent();
    void ClearPrimitiveTables();
    void UpdateSubMeshColors();
    // The skinned source's pose into the emitter's frame, with one warning naming the mesh when
    // its skin records name bones the renderer lacks.
    void AcquireSkinningSnapshot(const ParticleSystemTransformFrame& frame);
};

extern template void ShapeModule::Transfer(SafeBinaryRead&);
extern template void ShapeModule::Transfer(BinaryStreamRead&);
extern template void ShapeModule::Transfer(BinaryStreamWrite&);
extern template void ShapeModule::Transfer(TypeTreeBuilder&);
extern template void ShapeModule::Transfer(PPtrRemapper&);
