#pragma once
// The deferred shading path (rendering path 3). RenderCameraLoop hands it the opaque list: the
// entries are sorted, split into those the G-buffer takes and those drawn forward (no deferred
// sub-shader, or lightmaps the G-buffer cannot carry), the G-buffer is drawn (targets 0-3, 4
// for the shadow mask), the lights add into the light buffer (DeferredLightPass) and, in LDR,
// the final pass copies it into the camera's target. The loop gives back the forward list and
// its depth textures. The deferred shading material is the graphics settings' built-in shader
// 0 (pass 0 a light, pass 1 the final copy). The sort and then the preparation run on job
// workers while the calling thread makes the G-buffer's targets; the G-buffer is one chunk: the
// devices record one job at a time. Main thread.

#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
struct RenderNode;
struct ActiveLights;
struct RectInt;
struct RenderSurfaceBase;
struct ShaderPassContext;

// Stencil bits of the deferred paths.
constexpr uint32_t kDeferredStencilCovered = 0x80;
constexpr uint32_t kDeferredStencilNotLightmapped = 0x40;
constexpr uint32_t kDeferredStencilVolume = 0x10;
constexpr uint32_t kDeferredStencilLayerBits = 0x0F;
constexpr uint32_t kDeferredGBufferStencilWriteMask = 0xCF;
// No lightmap index at or above; the first value without any lightmap.
constexpr uint16_t kDeferredNoStaticLightmap = 0xFFFE;
constexpr uint16_t kDeferredNoLightmap = 0xFFFF;

// The stencil bits of the layers some light leaves out: ascending layers take bits 3, 2, 1, 0;
// layers past the fourth get none (the count goes on).
struct LightLayerStencilMap
{
    uint32_t excludedMask = 0;
    int32_t bitOfLayer[32];
    int32_t count = 0;

    LightLayerStencilMap();
};
void BuildLightLayerStencilMap(LightLayerStencilMap& map, uint32_t mask);
// The complement of the AND of every non-zero light culling mask; 0 without lights.
uint32_t GetLayersExcludedByLights(const ActiveLights& lights);
// The stencil bits of the layers a light's culling mask leaves out.
uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilMap& map);

// The opaque order shared with the forward loop's: whether a comes before b.
bool CompareDeferredEntries(const RenderNodeQueue& queue, bool distanceSort, const RenderObjectEntry& a, const RenderObjectEntry& b);
// Distance sort: on for camera opaque sort mode 1, or mode 0 on a GPU without its own
// hidden-surface removal; off for mode 2.
bool DeferredDistanceSort(int opaqueSortMode);

// Shadow mask modes: none, in G-buffer target 4, wanted but fewer than 5 render targets.
enum DeferredShadowMaskMode : int32_t
{
    kDeferredShadowMaskNone = 0,
    kDeferredShadowMaskTarget4 = 1,
    kDeferredShadowMaskUnavailable = 2,
};

// What preparing the sorted entries decides.
struct DeferredPreparation
{
    // Per entry: bit 0 drawn forward, not into the G-buffer. Job-temporary: a worker sizes them.
    dynamic_array<uint8_t> forwardFlags { kMemTempJobAlloc };
    // Per entry: the sub-shader the G-buffer draws with (-1: none, forward).
    dynamic_array<int16_t> subShaders { kMemTempJobAlloc };
    // The receivers in shadow range (empty: min +inf, max -inf).
    MinMaxAABB receiverBounds;
    // Some forward entry in shadow range receives shadows.
    bool forwardReceivers = false;
    LightLayerStencilMap layers;

    DeferredPreparation();
};

struct DeferredPrepareSettings
{
    int32_t shadowMaskMode = kDeferredShadowMaskNone;
    // The main light is mixed in bake mode 1.
    bool mainLightBaked = false;
    uint32_t excludedLayers = 0;
    float shadowDistance = 0.0f;
    // The camera's view axis in world space (the world-to-camera matrix's third row).
    Vector3f viewAxis = Vector3f(0.0f, 0.0f, 1.0f);
};

// Splits the entries: without a deferred sub-shader, or lightmapped (or proxy-lit) under a baked
// main light, or lightmapped without a shadow-mask target, an entry goes to forward; the
// others' layers build the stencil map (with the excluded layers).
void PrepareDeferredObjects(const RenderNodeQueue& queue, const dynamic_array<RenderObjectEntry>& entries, const DeferredPrepareSettings& settings,
                            dynamic_array<RenderObjectEntry>& forward, DeferredPreparation& out);

// The sort and the preparation of one render's entries: the entries sorted in place in the
// opaque order (CompareDeferredEntries), then prepared into forward and out
// (PrepareDeferredObjects). Nothing else may touch those until the prepare fence is synced.
struct DeferredObjectsJobData
{
    const RenderNodeQueue* queue = nullptr;
    dynamic_array<RenderObjectEntry>* entries = nullptr;
    bool distanceSort = false;
    DeferredPrepareSettings settings;
    dynamic_array<RenderObjectEntry>* forward = nullptr;
    DeferredPreparation* out = nullptr;
};
void SortDeferredObjectsJob(DeferredObjectsJobData* data);
void PrepareDeferredObjectsJob(DeferredObjectsJobData* data);
// Both on job workers, the preparation after the sort; prepareFence completes with it.
void ScheduleDeferredObjectsJobs(DeferredObjectsJobData& data, JobFence& prepareFence);

// One draw's state: equal keys (and custom properties) join the batch. 0 when equal, else the
// reason: 3 material, 4 pass, 5 negative-scale bit, 6 bit 17, 1 other flag bits, 14 lightmaps,
// 8 stencil layer bits, 1 other stencil bits.
struct DeferredDrawStateKey
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const void* pass = nullptr;
    uint32_t flags = 0;
    uint32_t lightmaps = 0;
    uint32_t stencilRef = 0;
};
int CompareDrawStateKeys(const DeferredDrawStateKey& a, const DeferredDrawStateKey& b);
// The key of entry's pass of sub-shader subShader (its low 15 bits): bit 15 for a mirroring
// scale, bit 16 for a LOD fade, bit 18 for a procedural-instancing draw, the node's lightmaps and stencil reference.
DeferredDrawStateKey MakeDeferredDrawStateKey(const SharedMaterialData* material, const RenderObjectEntry& entry, const void* pass, int32_t subShader,
                                              const RenderNode& node, int lightProbeMode, const LightLayerStencilMap& layers);
// 128, plus 64 for an unlightmapped node sampling probes below mode 2, plus its layer's bit.
uint32_t DeferredStencilReference(const RenderNode& node, int lightProbeMode, const LightLayerStencilMap& layers);

// Shared with the light pre-pass: "trelm_ShadowFadeCenterAndType" and "trelm_Ambient" (linear in
// linear colour space) set; the render's shadow-fade vector (strength 1).
Vector4f SetDeferredLightingGlobals(const CullResults& results);
// A point-filtered built-in temporary of the current stack, created and named; null when refused.
RenderTexture* TakeDeferredTemporary(int kind, const RectInt& pixels, int depthFormat, uint32_t format, const char* name);
// Renderers 11 and 17 copy the depth into "Deferred Depth" (built-in 5); null elsewhere.
RenderTexture* CreateDeferredDepthTexture(Camera& camera, RenderSurfaceBase* depthSurface);
// The deferred paths make the camera's depth texture themselves (renderers 11 and 17 able to
// copy a depth buffer): the camera need not draw its own first.
bool DeferredCopiesDepth();
// The forward entries into the depth: all when the camera asks for a depth texture, else the
// shadow receivers with a shadow caster (none: nothing), into colorTarget with depthSurface.
void RenderForwardObjectsToDepthForDeferred(RenderLoopContext& context, CullResults& results, RenderTexture* colorTarget, RenderSurfaceBase* depthSurface,
                                            const dynamic_array<RenderObjectEntry>& forward, ShaderPassContext& passContext);

// What the loop leaves for the forward list after it.
struct DeferredShadingOutput
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool createdDepth = false;
};

// The loop; draws nothing (outputs empty) without the deferred shading material.
void RenderDeferredShading(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& forward,
                           CullResults& results, DeferredShadingOutput& out);
