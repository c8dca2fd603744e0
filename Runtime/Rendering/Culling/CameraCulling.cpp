// Camera culling entry: the three entries and the guard against culling a camera from inside
// its own cull, "OnPreCull", the culling parameters a camera derives from its matrices and
// fields (planes, masks, LOD values, per-layer distances), its rendering path and its renderer
// sources.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/Culling/CameraCullingJobs.h"
#include "Runtime/Rendering/Culling/CameraCullingProperties.h"
#include "Runtime/Rendering/Culling/CameraCullingRequest.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/DeferredShadingSupport.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Camera/Camera"

namespace CameraCullingDetail
{
    constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;
    // Cull and StandaloneCull both add these flags, so their culls take in lights and reflection
    // probes; CustomCull uses a request's flags as they come.
    constexpr uint32_t kCameraCullFlags = kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes;

    enum RenderingPath
    {
        kRenderingPathForward = 1,
        kRenderingPathPrePass = 2,
        kRenderingPathDeferred = 3,
    };

    // Expects only the pre-pass or deferred value: any other path would be answered with the
    // pre-pass support.
    bool DeviceSupportsRenderingPath(int path)
    {
        return path == kRenderingPathDeferred ? DeviceSupportsDeferredShading() : DeviceSupportsLightPrePass();
    }

    // The fixed sources and one per batch renderer group slot.
    int SourceCount()
    {
        return kRendererSourceCount + int(BatchRendererGroup::GetRegistry().size());
    }

    // TakeRendererSources stores this sum with the source pointers and RecullIfSourcesChanged
    // compares it, so a differing sum marks those pointers as out of date.
    uint64_t SourceChangeCount()
    {
        return GetRendererScene().GetSourceChangeCount() + BatchRendererGroup::GetChangeCount();
    }
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The array parameter is really a pointer, so the size has to come from the member; the caller
    // must supply all 32 values.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

// An override of 0 stands for none, so it cannot be used to give the camera an empty mask.
uint64_t Camera::GetSceneCullingMask() const
{
    // Scenes carry no culling mask of their own here: every scene is the default one.
    return m_SceneCullingMaskOverride != 0 ? m_SceneCullingMaskOverride : CameraCullingDetail::kDefaultSceneCullingMask;
}

// Lets the graphics settings resolve the camera's own path, then keeps pre-pass or deferred only
// for a perspective, non-oblique camera on a device that supports it. Those cases fall back to
// forward; any other resolved value is returned unchanged.
int Camera::CalculateRenderingPath()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const int path = settings != nullptr ? settings->ResolveRenderingPath(m_RenderingPath) : m_RenderingPath;
    if (path != CameraCullingDetail::kRenderingPathPrePass && path != CameraCullingDetail::kRenderingPathDeferred)
        return path;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // Elements 2 and 6 are the x and y terms of the depth row. If either is nonzero, clip depth
    // varies across the view, which means a tilted near plane.
    const bool oblique = projection.m_Data[2] != 0.0f || projection.m_Data[6] != 0.0f;
    if (CameraCullingDetail::DeviceSupportsRenderingPath(path) && !m_Orthographic && !oblique)
        return path;
    return CameraCullingDetail::kRenderingPathForward;
}

// Planes 0 to 3 come from the matrix; 4 (near) and 5 (far) are rebuilt from the camera's position
// and axis when the view matrix is implicit or force is set. In both cases farBase + d is the
// plane distance of a far plane d units from the camera, which CalculateCullingParameters uses for
// the per-layer distances.
void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& cullingMatrix, float& farBase, bool force, float farPlane)
{
    ExtractProjectionPlanes(cullingMatrix, planes);
    if (!m_ImplicitWorldToCameraMatrix && !force)
    {
        // An explicit view matrix keeps its extracted far plane; subtracting farPlane makes
        // farBase + farPlane give that plane's distance again.
        farBase = planes[5].distance - farPlane;
        return;
    }
    // Column 2 of camera-to-world points backwards: the near plane faces against it.
    Vector3f f = GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(f);
    // A degenerate axis becomes zero instead of being divided by a length near 0.
    f = length > 1e-5f ? f / length : Vector3f::zero;
    const Vector3f p = GetPosition();
    const float along = Dot(p, f);
    // Normals point into the frustum. For a camera at z = 10 looking along +z, f is (0, 0, -1) and
    // along is -10: near 0.3 gives distance -10.3 (z >= 10.3), far 1000 gives 1010 (z <= 1010),
    // and farBase is 10.
    planes[4] = Plane(-f, along - m_NearClip);
    planes[5] = Plane(f, -along + farPlane);
    farBase = -along;
}

// Called by ExtractCameraCullingProperties. The culling matrix is set first because the planes are
// extracted from it, and farBase from that step feeds the planar layer distances.
void Camera::CalculateCullingParameters(SceneCullingParameters& parameters)
{
    parameters.cullingMatrix = GetCullingMatrix();
    parameters.position = GetPosition();

    Plane planes[6];
    float farBase = 0.0f;
    CalculateFrustumPlanes(planes, parameters.cullingMatrix, farBase, false, m_FarClip);

    LODParameters lod;
    lod.isOrthographic = m_Orthographic ? 1 : 0;
    lod.cameraPosition = parameters.position;
    lod.fieldOfView = GetFieldOfView();
    lod.orthoSize = m_OrthographicSize;
    lod.cameraPixelHeight = int32_t(GetPixelRect(true).height);
    CullResults::SetCullingPlanes(parameters, lod, m_CullingMask, GetSceneCullingMask(), planes, 6);

    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied raw, so a 0 stays 0 here, unlike in the planar branch.
        std::memcpy(parameters.layerCullDistances, m_LayerCullDistances, sizeof(parameters.layerCullDistances));
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        // Planar entries are far-plane distances, not lengths from the camera, and 0 selects the
        // far clip. With farBase 10 and far clip 1000, a layer set to 50 gets 60 and a layer left
        // at 0 gets 1010, the same as the camera's own far plane.
        for (int layer = 0; layer < 32; ++layer)
            parameters.layerCullDistances[layer] = farBase + (m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip);
        parameters.layerCull = kLayerCullPlanar;
    }
}

void Camera::Cull(CullResults& results, uint32_t extraFlags)
{
    CameraCullingRequest request;
    request.camera = this;
    request.cullFlags = extraFlags | CameraCullingDetail::kCameraCullFlags | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    CustomCull(request, results, true);
}

// Culls even if the camera is inactive or disabled, through the force flag that FireOnPreCull
// checks. The tag is ignored without a replacement shader, and a shader without a tag gets tag ID
// 0.
void Camera::StandaloneCull(Shader* replacement, const char* replacementTag, CullResults& results)
{
    CameraCullingRequest request;
    request.camera = this;
    request.cullFlags = kCullFlagForceEvenIfCameraIsNotActive | CameraCullingDetail::kCameraCullFlags | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    if (replacement != nullptr)
    {
        request.replacementShader = replacement;
        request.replacementTagID = replacementTag != nullptr ? ShaderTags::FindTagID(replacementTag) : 0;
    }
    CustomCull(request, results, true);
}

// Runs the whole cull on the main thread's order: pre-cull scripts, parameters, batch groups,
// renderer updates, sources, then the jobs. Scripts run at several points and may destroy the
// camera, so its ID is kept and looked up again before members are touched. An early return never
// reaches the line that sets results.isValid.
void Camera::CustomCull(const CameraCullingRequest& request, CullResults& results, bool firePreCull)
{
    if (m_IsCulling)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Recursive culling with the same camera is not possible for camera with name '%s'.", GetName());
        return;
    }
    if (!IsValidToRender())
        return;
    const int32_t id = GetInstanceID();
    // Set before "OnPreCull", so that a cull from its handlers is refused rather than sending
    // "OnPreCull" again without end.
    m_IsCulling = true;
    if (firePreCull && !FireOnPreCull(request))
    {
        // The lookup compares pointers without reading this, which may already be deleted; a
        // camera that survives must be unlocked or its next cull would be refused.
        if (Object::IDToPointer(id) == this)
            m_IsCulling = false;
        return;
    }

    // Taken after "OnPreCull", so changes its handlers make to the camera count for this cull.
    PrepareCullingParameters(request, CalculateRenderingPath(), results);
    // The groups' callbacks first: scripts among them may destroy groups (and this camera)
    // before the sources are taken.
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    results.sceneCullingOutput.batchRendererGroupPass =
        BatchRendererGroup::CullAll(parameters.cullingPlaneCount, parameters.cullingPlanes, parameters.lodParameters, parameters.sceneCullingMask);
    if (Object::IDToPointer(id) != this)
        return;
    // Bounds fresh for culling.
    RendererUpdateManager& updates = RendererUpdateManager::Get();
    // Updates come before PrepareRendererSources, which takes pointers to the nodes and bounds and
    // computes the LOD masks.
    updates.IncrementUpdateCounter();
    updates.CallPreUpdateHooks(nullptr);
    updates.UpdateAll(nullptr);
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
        lods->UpdateTransforms();
    if (ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManagerPtr())
        anchors->Update();
    PrepareRendererSources(request, results);
    // Must be set before ScheduleCameraCulling, which hands the replacement shader to the shadow
    // culling setup.
    results.replacementShader = request.replacementShader;
    results.replacementTagID = request.replacementTagID;

    ScheduleCameraCulling(results);
    results.isValid = true;
    // Takes the saved ID because the camera may be gone by now. The empty fence is enough, as
    // ScheduleCameraCulling has already completed the scene culling.
    if (CullingGroupManager* groups = GetCullingGroupManagerPtr())
        groups->CullAndSendEvents(results.sceneCullingParameters, id, JobFence());
    // "OnBecameVisible" and "OnWillRenderObject" may have destroyed the camera.
    if (Object::IDToPointer(id) == this)
        m_IsCulling = false;
}

// Sends the message, then the script delegate, and returns whether the cull goes on: false if the
// camera was destroyed, or if it is now inactive or disabled and the request does not force it.
bool Camera::FireOnPreCull(const CameraCullingRequest& request)
{
    RenderManager* manager = GetRenderManagerPtr();
    // Remembered by ID, 0 for none, because handlers may change the current camera or destroy the
    // remembered one.
    const int32_t current = manager != nullptr && manager->GetCurrentCamera() != nullptr ? manager->GetCurrentCamera()->GetInstanceID() : 0;
    const int32_t id = GetInstanceID();
    SendMessageAny(EngineMessages::kOnPreCullMessage, nullptr);
    if (Object::IDToPointer(id) != this)
        return false;
    // The script pre-cull delegate, once the script runtime is up.
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kCamera_FireOnPreCull))
    {
        ScriptingInvocation invocation(method);
        invocation.AddObject(Scripting::ScriptingWrapperFor(this));
        invocation.Invoke();
        if (Object::IDToPointer(id) != this)
            return false;
    }
    // Read after the handlers, so a script that disables the camera in "OnPreCull" cancels an
    // ordinary cull.
    const bool proceed = (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled()) ||
                         (request.cullFlags & kCullFlagForceEvenIfCameraIsNotActive) != 0;
    manager = GetRenderManagerPtr();
    if (proceed && manager != nullptr)
    {
        Camera* now = manager->GetCurrentCamera();
        if ((now != nullptr ? now->GetInstanceID() : 0) != current)
            manager->SetCurrentCamera(PPtr<Camera>(current).Get());
    }
    return proceed;
}

// Extraction comes before the flags below, since cullShadowCasters depends on the shadow bit it
// sets in camera.flags.
void Camera::PrepareCullingParameters(const CameraCullingRequest& request, int renderingPath, CullResults& results)
{
    results.InitSources(CameraCullingDetail::SourceCount());
    ExtractCameraCullingProperties(*this, results.sceneCullingParameters);
    SceneCullingParameters& parameters = results.sceneCullingParameters;
    // Points into results itself, so results must stay at the same address while the parameters
    // are in use.
    parameters.output = &results.sceneCullingOutput;
    parameters.requestPointer = request.userPointer;
    parameters.requestValue = request.userValue;
    parameters.occlusionData = 0;
    parameters.cullLights = (request.cullFlags & kCullFlagNeedsLighting) != 0 ? 1 : 0;
    parameters.cullReflectionProbes = (request.cullFlags & kCullFlagNeedsReflectionProbes) != 0 ? 1 : 0;
    parameters.isStereo = (request.cullFlags & kCullFlagStereo) != 0 ? 1 : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    parameters.useShadowmask = lightmaps != nullptr && lightmaps->GetUseShadowmask() && quality != nullptr && quality->GetCurrent().shadowmaskMode == 0 ? 1 : 0;
    parameters.cullShadowCasters = (parameters.camera.flags & CameraCullingProperties::kShadowsWanted) != 0 ? 1 : 0;
    parameters.renderingPath = uint32_t(renderingPath);
    // The camera writes the two bytes as the 16-bit value 256.
    parameters.reservedFlag = 0;
    parameters.perObjectCulling = 1;
    results.sceneCullingOutput.useOcclusionCulling = 0;
}

namespace CameraCullingDetail
{
    // Only borrows the arrays: the list is good as long as their owner neither moves nor frees
    // them.
    void SetSource(RendererCullList& list, const SceneNode* nodes, const AABB* bounds, size_t count)
    {
        list.nodes = nodes;
        list.bounds = bounds;
        list.count = count;
    }

    void TakeRendererSources(int32_t cameraID, CullResults& results)
    {
        RendererScene& scene = GetRendererScene();
        RendererCullList* sources = results.rendererSources;
        // Static nodes lead the full node array, so the static count alone bounds this source.
        SetSource(sources[kStaticRenderers], scene.GetAllNodes(), scene.GetBoundingBoxes(), size_t(scene.GetStaticNodeCount()));
        SetSource(sources[kDynamicRenderers], scene.GetDynamicNodes(), scene.GetDynamicBoundingBoxes(), size_t(scene.GetDynamicNodeCount()));
        const IntermediateRenderers& intermediate = scene.GetIntermediateRenderers();
        SetSource(sources[kSceneIntermediateRenderers], intermediate.GetNodes(), intermediate.GetBounds(), intermediate.GetCount());
        const IntermediateRendererManager* cameras = IntermediateRendererManager::GetPtr();
        const IntermediateRenderers* own = cameras != nullptr ? cameras->FindCameraRenderers(cameraID) : nullptr;
        if (own != nullptr)
            SetSource(sources[kCameraIntermediateRenderers], own->GetNodes(), own->GetBounds(), own->GetCount());
        else
            SetSource(sources[kCameraIntermediateRenderers], nullptr, nullptr, 0);
        // Groups made after the sources were counted wait for the next cull.
        const dynamic_array<BatchRendererGroup*>& groups = BatchRendererGroup::GetRegistry();
        // The slot is the source index minus the fixed sources. A slot now past the registry's
        // end, or holding null, gets an empty list, so no pointer from an earlier take remains.
        for (int source = kRendererSourceCount; source < results.sceneCullingOutput.sourceCount; ++source)
        {
            const size_t slot = size_t(source - kRendererSourceCount);
            const BatchRendererGroup* group = slot < groups.size() ? groups[slot] : nullptr;
            if (group != nullptr)
                SetSource(sources[source], group->GetSceneNodes(), group->GetBounds(), group->GetBatchCount());
            else
                SetSource(sources[source], nullptr, nullptr, 0);
        }
        results.sourceChangeCount = SourceChangeCount();
    }
}

// Needs the LOD parameters that PrepareCullingParameters filled in.
void Camera::PrepareRendererSources(const CameraCullingRequest& /*request*/, CullResults& results)
{
    // Counted again because the groups' callbacks ran since the first count and may have made or
    // destroyed groups.
    results.InitSources(CameraCullingDetail::SourceCount());
    CameraCullingDetail::TakeRendererSources(GetInstanceID(), results);
    results.InitSourceLists();
    // The LOD group manager's one set, indexed by the nodes' LOD data index 0.
    results.lodData = CullingLODData();
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        const LODParameters& lod = results.sceneCullingParameters.lodParameters;
        LODCameraParameters camera;
        camera.orthographic = lod.isOrthographic != 0;
        camera.position = lod.cameraPosition;
        camera.fieldOfView = lod.fieldOfView;
        camera.orthographicSize = lod.orthoSize;
        const LODMasks masks = lods->CalculateLODMasks(GetInstanceID(), camera, GetTimeSource().GetDeltaTime());
        results.lodDataSet = LODDataSet{ masks.masks, masks.fades, masks.count };
        results.lodData.sets = &results.lodDataSet;
        results.lodData.setCount = 1;
    }
    // The parameters point to lodData, which points to lodDataSet, both inside results. Without a
    // manager lodData has just been reset, so sets from an earlier cull are not reused.
    results.sceneCullingParameters.lodData = &results.lodData;
}

// Repeats only the scene culling, with the planes and LOD masks of the earlier cull; no pre-cull
// scripts run and the number of sources stays the same.
void Camera::RecullIfSourcesChanged(CullResults& results)
{
    if (results.rendererSources == nullptr || results.sourceChangeCount == CameraCullingDetail::SourceChangeCount())
        return;
    // Jobs may still be reading the old lists, so they are completed before the pointers are
    // replaced.
    results.SyncJobs();
    CameraCullingDetail::TakeRendererSources(GetInstanceID(), results);
    results.ResetSourceLists();
    results.sceneCullingFence = CullScene(JobFence(), results.sceneCullingParameters, results.sceneCullingOutput);
    // Completed here, so the caller can read the new visible lists on return.
    SyncFence(results.sceneCullingFence);
}
