#pragma once
// One light's shadow map of one camera and frame: PrepareShadowMap decides whether the light
// gets one, sizes it, picks its format and splits, gathers its casters into a render-node
// queue and starts the preparation job on a worker, which collects each caster's shadow-caster
// passes, fits the light-space views (cascades, cube faces or the spot view) and culls the
// casters per split. The render loop later waits for the job before it renders the map.
//
// Lifetime: counted (ShadowMapJob). The creator's reference goes to the render loop; the job
// holds one more, dropped as its last step, so once its fence completes only the creator's
// is left. The last release destroys the header,
// its lists and node queue, and drops its reference on the light's record. Headers live in
// the temporary job allocator and never outlive its four frames.
// Threads: PrepareShadowMap on the main thread; the job writes only its own header and reads
// its private copy of the camera's culling record.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapFitting.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class Material;
class Shader;
struct ActiveLight;
struct SharedLightData;

constexpr int kMaxShadowMapSplits = 6;

// One shadow-caster draw of a node: its sub-mesh with its shader's shadow-caster pass.
struct ShadowCasterEntry
{
    int32_t subMesh;
    int32_t passIndex;
    const Shader* shader;
    // The node's material slot the entry came from.
    int32_t materialSlot;
};

// A node that has caster entries: [firstEntry, endEntry) of the header's entries.
struct ShadowCasterRange
{
    int32_t nodeIndex;
    int32_t firstEntry;
    int32_t endEntry;
};

class ShadowMapJobHeader final : public ShadowMapJob
{
public:
    // A header of one reference in the temporary job allocator, holding a reference on light.
    static ShadowMapJobHeader* Create(const SharedLightData& light, const ShadowCullData& cameraData);

    const MemLabelId memLabel = kMemTempJobAlloc;
    const SharedLightData* light = nullptr;
    // The receivers' box the render loop passed in.
    MinMaxAABB shadowBounds;
    // Quality "shadowProjection": 0 close fit, 1 stable fit.
    int32_t projection = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool cube = false;
    // 3 minus the resolution level.
    int32_t resolutionShift = 0;
    // 0 or below: none.
    int32_t customResolution = -1;
    uint32_t colorFormat = 0;
    // 2 (24-bit) with the tier's prefer32BitShadowMaps, else 1 (16-bit).
    int32_t depthFormat = 1;
    float nearPlaneOffset = 0.0f;
    // The camera's culling record, copied whole: the job never reads the live camera. Its split
    // entries receive the per-split caster planes.
    ShadowCullData cameraData;
    const Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    // The light's LOD parameters and the camera's scene mask: each split culls the batch
    // renderer groups with them.
    LODParameters lodParameters;
    uint64_t sceneCullingMask = 0;
    // The light's casters as render nodes (caster ranges index them).
    RenderNodeQueue nodes { kMemTempJobAlloc };
    dynamic_array<ShadowCasterEntry> casterEntries { kMemTempJobAlloc };
    dynamic_array<ShadowCasterRange> casterRanges { kMemTempJobAlloc };
    // Per caster range: bit k when the caster reaches split k.
    dynamic_array<uint8_t> splitMasks { kMemTempJobAlloc };

    float splitDistances[5] = {};
    float splitFractions[5] = {};
    // 1, 2 or 4; 1 for lights other than directional.
    int32_t cascadeCount = 1;
    ShadowMapSplit splits[kMaxShadowMapSplits];
    int32_t gridColumns = 1;
    int32_t gridRows = 1;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    // Per cascade: centre and radius squared.
    Vector4f splitSpheres[kMaxShadowCascades];
    Matrix4x4f worldToShadow[kMaxShadowCascades];

    // Settings when the header was made.
    bool useCascadedShadowMaps = false;
    bool hasShadows = false;
    bool hasSoftShadows = false;
    bool reversedZ = false;
    // The device's depth conventions (reversed depth included), for the receivers' matrices.
    ShadowDepthConvention depthConvention;
    int32_t qualityShadows = 0;
    float shadowDistance = 0.0f;

    // The light when the job ran.
    int32_t lightType = 0;
    int32_t shadowType = 0;
    float strength = 1.0f;
    float bias = 0.0f;
    float normalBias = 0.0f;
    float nearPlane = 0.0f;
    // The area radius for the area kinds.
    float range = 0.0f;
    Vector3f position = Vector3f::zero;
    Vector3f forward = Vector3f(0, 0, 1);

    // The preparation job; readers of anything the job writes complete it first.
    JobFence fence;

    explicit ShadowMapJobHeader(const ShadowCullData& cameraData);
    ~ShadowMapJobHeader() override;

protected:
    void Destroy() const override;
};

// The light's header with its preparation job started, or null when the light gets no map
// this frame: empty receiver bounds, no casters, or no renderable point-light format. Main
// thread; completes the light's caster culling and runs the renderer-type callbacks first.
ShadowMapJobHeader* PrepareShadowMap(const ShadowCullData& cullData, const ActiveLight& light, const MinMaxAABB& shadowBounds, CullResults& results);
