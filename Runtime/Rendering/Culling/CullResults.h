#pragma once
// CullResults: what one culling pass produces and one render consumes. A camera's culling entry
// fills its scene-culling parameters and renderer sources and starts the culling jobs; the jobs
// write the visible-index lists and the per-renderer-type lists. Every array is temp-job memory
// owned by the record. Main thread; the jobs' fences must be completed (SyncJobs) before the
// lists are read and before destruction.
//
// The visible lights are light culling's (LightCulling.h), complete once the light-culling
// finish fence is; the reflection probes are probe culling's (ReflectionProbeCulling.h), complete
// once the probe finish fence is. No occlusion interface exists here.
// The six fixed sources are followed by one per batch renderer group slot.

#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class Camera;
class RenderNodeProvider;
class RenderNodeQueue;
class Shader;
struct RenderSceneSnapshot;

// The view a renderer-type callback list is told about.
struct CullingCameraInfo
{
    int32_t cameraType = 0;
    Matrix4x4f viewMatrix;
    Matrix4x4f worldToCamera;
    Matrix4x4f cullingMatrix;
    Quaternionf rotation;
    Vector3f velocity = Vector3f::zero;
    float farPlaneWidth = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    uint8_t orthographic = 0;
    uint8_t fromView = 0;

    static void FromCamera(CullingCameraInfo& info, Camera& camera, const Matrix4x4f& viewMatrix);
};

class CullResults
{
public:
    static constexpr int kRendererTypeCount = 16;

    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Completes every fence of the pass (the batch renderer groups' culling too).
    void SyncJobs();
    // The camera block light culling reads, made on first use (temp-job memory, owned).
    LightCullingCameraData& GetOrCreateLightCullingCamera();
    // The shadow-culling record, made on first use (temp-job memory, owned).
    ShadowCullData& GetOrCreateShadowCullData();
    // Completes every shadow light's caster culling, frees its lists and empties the array.
    void ReleaseShadowedLights();

    // capacity indices (label TempJob, 16-byte aligned); count 0.
    static int32_t* InitIndexList(VisibleIndexList& list, int32_t capacity);
    static void FreeIndexList(VisibleIndexList& list);
    // The source table and the zeroed visible lists of sourceCount sources (once per pass).
    void InitSources(int sourceCount);
    // Each source's index array at its node count (source 0 only without occlusion data).
    void InitSourceLists();
    // Frees the visible lists and makes them again at the sources' current counts.
    void ResetSourceLists();
    // Copies the LOD parameters, planes (at most SceneCullingParameters::kMaxCullingPlanes) and
    // masks; layer culling off.
    static void SetCullingPlanes(SceneCullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask, uint64_t sceneCullingMask,
                                 const Plane* planes, int planeCount);

    // Built once: the render nodes (projectors and light-probe sampling on) and the lighting
    // the render loops read. Valid while a reference is held.
    RenderSceneSnapshot* GetOrCreateRenderSceneSnapshot();
    void ReleaseRenderSceneSnapshot();
    // Each non-empty per-type list, in type order, to that type's callback list.
    void InvokeRendererTypeCallbacks(const CullingCameraInfo& info);
    // Drops from the per-type lists the renderers whose nodes were removed while the scene was
    // locked (scripts may have destroyed them). Before the scene is unlocked, while the nodes
    // still sit where culling found them.
    void DropRemovedRenderers();
    // After batch renderer group callbacks changed the groups (changes more additions and
    // destructions): a destroyed group's source and every list into it become empty, a group
    // whose arrays moved is followed there with this pass's batch count, and the pass's change
    // count takes the changes in. No job may be reading the sources.
    void KeepLiveBatchRendererGroupSources(uint64_t changes);
    bool PrepareRenderNodes(uint32_t flags, RenderNodeQueue& queue);

    JobFence occlusionCullingFence;
    JobFence sceneCullingFence;
    JobFence lightCullingFinishFence;
    JobFence lightCullingJobsFence;
    SceneCullingOutput sceneCullingOutput;
    JobFence rendererGroupingFence;
    // Visible renderers that asked for "OnWillRenderObject", in visible-list order.
    dynamic_array<BaseRenderer*> willRenderRenderers;
    // Visible renderers per type, filled only for types with callbacks; beside each list the
    // scene nodes the renderers came from.
    dynamic_array<BaseRenderer*> renderersByType[kRendererTypeCount];
    dynamic_array<const SceneNode*> rendererTypeNodes[kRendererTypeCount];
    ActiveLights activeLights;
    // Per gathered local light: it casts shadows of full strength.
    dynamic_array<uint8_t> lightShadowBytes;
    // One entry per shadow-casting light (its caster lists and done fence); the directional
    // lights first. Its capacity is made before any caster job starts and never grows after.
    dynamic_array<ShadowedLightCullData> shadowedLights;
    // The camera's shadow-culling record when the cull wants lights (owned).
    ShadowCullData* shadowCullData = nullptr;
    // Identity remap of the visible lights.
    dynamic_array<int32_t> visibleLightRemap;
    // What light culling reads of the camera (owned; null unless lights are culled).
    LightCullingCameraData* lightCullingCamera = nullptr;
    JobFence reflectionProbeFinishFence;
    JobFence reflectionProbeJobsFence;
    // The manager's data indices of the probes whose scene mask meets the camera's, the ones
    // among them the culling planes meet (and their count), and every candidate with its
    // visible byte; the remap is the identity over the candidates.
    dynamic_array<int32_t> reflectionProbeCandidates { kMemTempJobAlloc };
    dynamic_array<int32_t> reflectionProbeCulled { kMemTempJobAlloc };
    int32_t reflectionProbeCulledCount = 0;
    dynamic_array<VisibleReflectionProbe> visibleReflectionProbes { kMemTempJobAlloc };
    dynamic_array<int32_t> visibleReflectionProbeRemap { kMemTempJobAlloc };
    SceneCullingParameters sceneCullingParameters;
    dynamic_array<RenderNodeProvider*> renderNodeProviders;
    RendererCullList* rendererSources = nullptr;
    // The renderer scene's source change count when the sources were taken.
    uint64_t sourceChangeCount = 0;
    CullingLODData lodData;
    // The LOD group manager's masks and fades for this camera (lodData's one set).
    LODDataSet lodDataSet;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool isValid = false;

private:
    RenderSceneSnapshot* m_Snapshot = nullptr;
};
