#pragma once
// What the deferred shading and light pre-pass loops share: the depth-normals texture built from
// the G-buffer, the list of the render's lights with their shadow-map jobs, the per-draw light
// probes and probe occlusion of a node, and the proxy-volume record a node samples (the default
// record: no light-probe proxy volume exists here). Main thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Material;
class CullResults;
class RenderNodeBatcher;
class RenderTexture;
class SHProbeState;
class ShaderPropertySheet;
class ShadowMapJob;
struct ActiveLight;
struct ActiveLights;
struct CachedShadowMap;
struct PersistentShadowMaps;
struct ProbeSamplingContext;
struct RenderNode;
struct ShaderPassContext;

// Pass pass of the material's active sub-shader; its channel mask, or -1 when it did not apply.
int32_t ApplyMaterialPass(Material& material, ShaderPassContext& context, int pass);

// The depth-normals texture of a deferred camera: the combine shader's pass 0 over the
// G-buffer into the stack's built-in temporary 4 ("Camera DepthNormals", cleared to (0.5, 0.5,
// 1, 1)), published as "_CameraDepthNormalsTexture" and "_LastCameraDepthNormalsTexture". Null
// without "Hidden/Internal-CombineDepthNormals" or a camera stack.
RenderTexture* CombineDepthNormalsTexture(Camera& camera, ShaderPassContext& passContext);

// One light of a deferred render: the cull's entry, its shadow-map job (one reference, or
// null) and its map already in the camera's persistent table (or null).
struct DeferredActiveLight
{
    const ActiveLight* light = nullptr;
    ShadowMapJob* job = nullptr;
    const CachedShadowMap* cached = nullptr;
};

struct DeferredActiveLights
{
    // Every light that acts on the view but the main light, in the cull's order.
    dynamic_array<DeferredActiveLight> lights { kMemTempAlloc };
    // light null: no main light.
    DeferredActiveLight main;
    bool hasMain = false;
};

// The render's lights: each looks its map up in the persistent table (when one is given), else,
// when it casts shadows and the quality level has them, schedules its job over the receivers.
void BuildDeferredActiveLights(DeferredActiveLights& out, const ActiveLights& visible, CullResults& results, const PersistentShadowMaps* persistent,
                               const MinMaxAABB& receiverBounds);
// Drops every job's reference and empties the list.
void ReleaseDeferredActiveLights(DeferredActiveLights& list);

// A light-probe proxy volume as the draws read it.
struct ProxyVolumeRenderData
{
    int32_t shTexture = 0;
    int32_t realtimeSHTexture = 0;
    float texelSize = 1.0f;
    Vector3f gridCenter = Vector3f::zero;
    Vector3f gridExtents;
    Matrix4x4f worldToVolume;
    bool localSpace = true;
    bool qualityMode1 = true;
};

// The record of a volume without textures: the default 3-D texture twice, texel size 1, centre
// 0, infinite extents, identity matrix, both flags set.
void InitDefaultProxyVolumeRenderData(ProxyVolumeRenderData& out);
// Volume index's record, or the default one for -1 or an index outside the array.
void GetProxyVolumeRenderData(const dynamic_array<ProxyVolumeRenderData>& volumes, int32_t index, ProxyVolumeRenderData& out);

// The node's light probes through the cache: a proxy-volume node whose volume is not of quality
// mode 1 sends the zero block with "LIGHTPROBE_SH" on; otherwise mode 1 the ambient probe, 2-4
// the node's interpolated probes, 5 the seven
// vectors of its custom properties, all with the keyword on; any other mode the zero block
// with the keyword off. Nothing is sent when it equals the last block and keyword state.
void SetupPerDrawSH(SHProbeState& cache, const ProbeSamplingContext& probes, const ProxyVolumeRenderData& volume, int lightProbeMode,
                    const RenderNode& node, const ShaderPropertySheet* customProperties);

// "trelm_ProbesOcclusion": (1, 1, 1, 1) below mode 2 or when not enabled; in mode 5 the custom
// properties' own value when they have one; otherwise the node's probes' occlusion. Written
// only when it moves.
class ProbesOcclusionState
{
public:
    // Writes (0, 0, 0, 0).
    explicit ProbesOcclusionState(RenderNodeBatcher& batcher);
    void Set(const Vector4f& occlusion);

private:
    RenderNodeBatcher& m_Batcher;
    Vector4f m_Last;
};
void SetupPerDrawProbesOcclusion(ProbesOcclusionState& state, const ProbeSamplingContext& probes, bool enabled, int lightProbeMode, const RenderNode& node,
                                 const ShaderPropertySheet* customProperties);
