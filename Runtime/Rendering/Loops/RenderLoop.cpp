/*
 * Draws one camera's view from its cull results. PrepareRenderLoopContext has to run first: it
 * puts a reference-counted context, which also holds a scene snapshot, into the camera's holder.
 * RenderCameraLoop then turns the snapshot's nodes into an opaque and a transparent entry list and
 * draws opaque objects, skybox, motion vectors, opaque image effects and transparent objects in
 * that order, with the context carrying view, sort settings and lists between the steps. The
 * deferred paths hand back objects they cannot draw, which go through the forward loop. The
 * context lives in job-temporary memory, so it must be released within a few frames.
 */
#include "Runtime/Rendering/Loops/RenderLoop.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/Loops/LightPrePassRenderLoop.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Environment/HaloManager.h"
#include "Runtime/Rendering/Loops/MotionVectorRenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Loops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Threads/PrefetchForRead.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#define TRELM_LOG_SOURCE "./Runtime/Camera/RenderLoops/RenderLoopPrivate"

namespace RenderLoopDetail
{
    const ProfilerMarker s_OpaqueMarker(0, "Render.OpaqueGeometry");
    const ProfilerMarker s_TransparentMarker(0, "Render.TransparentGeometry");
    const ProfilerMarker s_MotionVectorsMarker(0, "Render.MotionVectors");
    const ProfilerMarker s_ForwardIntoDepthMarker(0, "RenderDeferred.ForwardObjectsIntoDepth");
    const ProfilerMarker s_ForwardIntoDepthNormalsMarker(0, "RenderDeferred.ForwardObjectsIntoDepthNormals");
    constexpr uint32_t kSetupFlagsInsideDeferred = 4, kSetupFlagsForward = 36;
    // The forward loop's set-up flags for the objects a deferred path hands it.
    constexpr uint32_t kSetupFlagsForwardInDeferred = 0x80;
    // RenderCameraLoop compares its path argument with these two; any other value takes the plain
    // forward branch.
    constexpr int kRenderingPathPrePass = 2, kRenderingPathDeferred = 3;

    // Job-temporary memory lives this many frames; work that holds a context longer reads
    // memory the allocator has handed out again.
    constexpr uint32_t kMaxContextFrames = 4;

    // Gives 0 when the job-temporary label is not served by the linear allocator. Both the stamp
    // and the later reading are then 0, so the age check in Release sees no age and stays quiet.
    uint32_t CurrentJobTempFrame()
    {
        BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemTempJobAlloc);
        ThreadsafeLinearAllocator* linear = dynamic_cast<ThreadsafeLinearAllocator*>(allocator);
        return linear != nullptr ? linear->GetFrameCounter() : 0;
    }

    // Marker and device event together.
    class MarkedScope
    {
    public:
        // The marker opens before the device event and closes after it, so the two nest. As the
        // closing is in the destructor, a return from the middle of a scope still ends both. A
        // null device leaves just the marker.
        MarkedScope(const ProfilerMarker& marker, GfxDevice* device) : m_Marker(marker), m_Device(device)
        {
            m_Marker.Begin();
            if (m_Device != nullptr)
                m_Device->BeginProfileEvent(m_Marker.name);
        }
        ~MarkedScope()
        {
            if (m_Device != nullptr)
                m_Device->EndProfileEvent();
            m_Marker.End();
        }

    private:
        // Held by reference, so the marker has to outlive the scope; the ones used here are
        // namespace-level constants.
        const ProfilerMarker& m_Marker;
        GfxDevice* m_Device;
    };

    int WorldTransformParamsIndex()
    {
        // The name is looked up once, on the first call, and the index kept for later ones,
        // because SetWorldTransformSign may run for every draw.
        static const int index = BuiltinVectorParamIndex("trelm_WorldTransformParams");
        return index;
    }
}

uint32_t RenderLoopContext::CurrentFrame()
{
    return RenderLoopDetail::CurrentJobTempFrame();
}

void RenderLoopContext::Release(RenderLoopContext* context)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes writes done by other holders before their release visible
    // here before the context is destroyed.
    if (context == nullptr || context->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
#if !defined(NDEBUG)
    // Unsigned subtraction stays right when the frame counter wraps: made at 0xFFFFFFFE and
    // released at 1 gives an age of 3. An age of exactly 4 still passes.
    const uint32_t age = RenderLoopDetail::CurrentJobTempFrame() - context->frame;
    if (age > RenderLoopDetail::kMaxContextFrames)
    {
        TRELM_FATAL(
            "A render loop context was released %u frames after it was made; job-temporary memory lives %u frames.", age,
            RenderLoopDetail::kMaxContextFrames);
    }
#endif
    // Gives back the reference that PrepareRenderLoopContext took; the context's queue pointer
    // leads into this snapshot and must not be used afterwards.
    RenderSceneSnapshot::Release(context->snapshot);
    // The label is stored inside the object being destroyed, so it is copied out before the
    // deletion needs it.
    const MemLabelId label = context->label;
    TRELM_DELETE(context, label);
}

CameraRenderLoop* CameraRenderLoop::Create()
{
    return TRELM_NEW(CameraRenderLoop, kMemRenderer)();
}

void CameraRenderLoop::Destroy(CameraRenderLoop* holder)
{
    if (holder == nullptr)
        return;
    // The holder's reference goes first; deleting the holder alone would leave its context and
    // snapshot without anyone to release them.
    ReleaseRenderLoopContext(*holder);
    TRELM_DELETE(holder, kMemRenderer);
}

// Replaces whatever context the holder had, so repeated calls do not pile up references. The
// camera and the cull results are kept as plain pointers and must outlive the use of the context,
// while the snapshot is kept alive by a reference of its own.
void PrepareRenderLoopContext(Camera& camera, CullResults& results, CameraRenderLoop& holder)
{
    ReleaseRenderLoopContext(holder);
    RenderLoopContext* context = TRELM_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    // Stamped at creation because Release measures the context's age from this frame.
    context->frame = RenderLoopDetail::CurrentJobTempFrame();
    context->camera = &camera;
    context->cullResults = &results;
    context->snapshot = results.GetOrCreateRenderSceneSnapshot();
    context->snapshot->AddRef();
    context->queue = &context->snapshot->queues[0];
    context->holder = &holder;
    holder.m_Context = context;
}

void ReleaseRenderLoopContext(CameraRenderLoop& holder)
{
    RenderLoopContext* context = holder.m_Context;
    // Cleared before the release, so the holder never points at a context that may already be
    // gone. A second call passes null, which Release accepts.
    holder.m_Context = nullptr;
    RenderLoopContext::Release(context);
}

// Fills in the view, position and sort mode that CalculateSortDistance reads, so it has to run
// before BuildRenderObjectEntries.
void SetupRenderLoopCameraParams(RenderLoopContext& context, bool hasReplacementShader)
{
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    context.targetRect = camera.GetPixelRect();
    context.cameraType = camera.GetCameraType();
    context.hasReplacementShader = hasReplacementShader;
    int mode = camera.GetTransparencySortMode();
    Vector3f axis = camera.GetTransparencySortAxis();
    // A camera without sort settings of its own follows the project's graphics settings; if those
    // do not exist either, the default mode and the z axis are used.
    if (camera.GetSortSettingsImplicit())
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        mode = settings != nullptr ? settings->GetTransparencySortMode() : kTransparencySortDefault;
        axis = settings != nullptr ? settings->GetTransparencySortAxis() : Vector3f(0.0f, 0.0f, 1.0f);
    }
    // The default is resolved here from the camera's projection, so the per-node code meets a
    // concrete mode and need not ask the camera again.
    if (mode == kTransparencySortDefault)
        mode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
    context.sortMode = mode;
    context.sortAxis = axis;
}

// Distances are negative in front of the camera and grow towards it, so a larger value means
// nearer. In each mode a positive fudge lowers the value and makes the object count as farther
// away. viewZ is the plain view-space z, untouched by the fudge.
void CalculateSortDistance(const RenderLoopContext& context, const Vector3f& position, float fudge, float& distance, float& viewZ)
{
    const Matrix4x4f& view = context.worldToCamera;
    viewZ = view.Get(2, 0) * position.x + view.Get(2, 1) * position.y + view.Get(2, 2) * position.z + view.Get(2, 3);
    switch (context.sortMode)
    {
        case kTransparencySortCustomAxis:
            distance = -(Dot(context.sortAxis, position) + fudge);
            break;
        case kTransparencySortOrthographic:
            distance = viewZ - fudge;
            break;
        default:
        {
            const float squared = SqrMagnitude(position - context.cameraPosition);
            // Without a fudge the square root would only be squared again, so it is skipped; the
            // order of objects is the same either way.
            if (fudge == 0.0f)
            {
                distance = -squared;
                break;
            }
            // The fudge is a length, so it is added to the true distance before squaring. At
            // distance 3, fudge 1 gives h = 4 and the result -16, against -9 without it. Fudge -5
            // gives h = -2 and the result 4: the kept sign ranks it nearer than everything with a
            // positive h, where a bare square would put it at -4.
            const float h = std::sqrt(squared) + fudge;
            distance = -(h * h * (h < 0.0f ? -1.0f : 1.0f));
            break;
        }
    }
}

// Makes one entry for each usable material slot of each node, in node order, and sorts nothing.
// Both lists are emptied first, so a second call on the same context starts afresh.
void BuildRenderObjectEntries(RenderLoopContext& context)
{
    constexpr uint32_t kNodeAhead = 32;
    constexpr uint32_t kMaterialsAhead = 16;
    // Covers the bytes from worldAABB to the end of customPropertiesInfo. It relies on that field
    // order in RenderNode: a member moved out of this range would still be read correctly, but
    // without the prefetch.
    constexpr size_t kReadSpan = offsetof(RenderNode, customPropertiesInfo) + sizeof(RenderNode::customPropertiesInfo) - offsetof(RenderNode, worldAABB);
    context.opaque.clear();
    context.transparent.clear();
    context.particleNodesListed = false;
    const RenderNodeQueue& queue = *context.queue;
    const uint32_t count = queue.GetNodeCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        // The nodes were written on the preparation jobs' cores: the words read here (the world
        // box to the sheet's hash) are asked for a few nodes ahead, the list a little later.
        if (index + kNodeAhead < count)
            PrefetchLines<kReadSpan>(&queue.GetNode(index + kNodeAhead).worldAABB);
        // Reading the materials pointer of a node 16 ahead is cheap because that node was itself
        // requested 16 iterations earlier, at distance 32.
        if (index + kMaterialsAhead < count && queue.GetNode(index + kMaterialsAhead).materials != nullptr)
            PrefetchLines<sizeof(RenderNodeMaterial)>(queue.GetNode(index + kMaterialsAhead).materials);
        const RenderNode& node = queue.GetNode(index);
        // A node whose two-bit shadow-casting field is 3 gets no entry in either list, whatever
        // its materials are.
        if (((node.rendererFlags >> BaseRenderer::kCastShadowsShift) & 3u) == 3u)
            continue;
        const Vector3f position = node.worldAABB.GetCenter();
        // No sorting group exists here: every node keeps its own position and key.
        float distance = 0.0f, viewZ = 0.0f;
        CalculateSortDistance(context, position, node.sortingFudge, distance, viewZ);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeMaterial& material = node.materials[slot];
            const SharedMaterialData* data = material.sharedData;
            // Slots without material data, without a shader or with a shader that has no
            // implementation are dropped here, so later loops can follow entry.shader without
            // testing it.
            Shader* shader = data != nullptr ? data->m_Shader : nullptr;
            if (shader == nullptr || shader->GetShaderImpl() == nullptr)
                continue;
            // Replacement shaders are not matched here: no replacement render exists yet.
            int32_t renderQueue = material.customRenderQueue;
            // A negative custom queue means the material sets none and the shader's own queue
            // applies.
            if (renderQueue < 0)
                renderQueue = shader->GetShaderImpl()->renderQueue;
            RenderObjectEntry entry;
            entry.shader = shader;
            // The property hash sits above the lowest bit, hence the shift. When the node holds an
            // array of properties, the hash of this slot replaces the node-wide one.
            uint32_t perSubMesh = node.customPropertiesInfo >> 1;
            if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) != 0)
                perSubMesh = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot].hash >> 1;
            // The upper 12 bits come from the material state and the lower 20 from the properties:
            // state hash 0x12345 and property hash 0xABCDE give 0x345ABCDE. An instanced material
            // leaves the lower part 0, so objects that differ only in their properties keep equal
            // keys.
            entry.batchKey = ((data->m_StateKeyHash & 0xFFFu) << 20) | (data->m_InstancingEnabled ? 0u : (perSubMesh & 0xFFFFFu));
            entry.nodeIndex = index;
            entry.queue = int16_t(renderQueue);
            // With more materials than sub-meshes, the extra slots repeat the last sub-mesh. First
            // 2, count 3 and five slots give 2, 3, 4, 4, 4.
            if (node.subMeshCount != 0)
                entry.subMeshIndex = uint16_t(node.firstSubMesh + std::min<int32_t>(slot, int32_t(node.subMeshCount) - 1));
            else
                entry.subMeshIndex = uint16_t(slot);
            entry.subShaderIndex = -1;
            entry.rendererPriority = node.rendererPriority;
            entry.materialSlot2 = uint32_t(slot) * 2u;
            entry.sortDistance = distance;
            // View space looks down negative z, so the sign is turned to make depth positive in
            // front of the camera.
            entry.viewDepth = -viewZ;
            entry.instancingKey = 0;
            entry.sortKey = node.sortKey;
            entry.sortingGroup = node.sortingGroupWord;
            // Mostly one entry a node, and the lists are new each frame: grown entry by entry,
            // thousands of nodes would move them a dozen times into fresh pages. Each is sized at
            // its first entry for the nodes left, so a list nothing goes to (a 2-D scene's
            // opaque one) takes no room.
            dynamic_array<RenderObjectEntry>& list = renderQueue <= kLastOpaqueRenderQueue ? context.opaque : context.transparent;
            if (list.empty())
                list.reserve(count - index);
            list.push_back(entry);
            // Once true it stays true for this build. It is set beside push_back, so a particle
            // node whose materials were all dropped does not count.
            context.particleNodesListed = context.particleNodesListed || node.particleValue != 0;
        }
    }
}

void SetupDeviceCameraMatrices(Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    // Comes after both setters because the combined matrix depends on the two of them.
    device.UpdateViewProjectionMatrix();
}

// Adds the entries to the depth texture and then to the depth-normals texture, each under its own
// conditions. A null depth texture or an empty list stops both halves, while skipDepth stops just
// the first.
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, RenderTexture* depth, RenderTexture* depthNormals,
                                           const dynamic_array<RenderObjectEntry>& entries, bool depthCreated, bool skipDepth, bool insideDeferred,
                                           ShaderPassContext& passContext)
{
    using namespace RenderLoopDetail;
    if (depth == nullptr || entries.empty())
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // Without a target texture the camera draws to the back buffer, whose depth surface is then
    // the one to share.
    RenderSurfaceBase* targetDepth = target != nullptr ? target->GetDepthSurface() : device.GetBackBufferDepthSurface();
    const uint32_t setupFlags = insideDeferred ? kSetupFlagsInsideDeferred : kSetupFlagsForward;
    if (!skipDepth && GetGraphicsCaps().hasRenderToDepthTexture && (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0)
    {
        MarkedScope marker(s_ForwardIntoDepthMarker, &device);
        // A depth texture created with its own depth buffer is activated whole. Otherwise its
        // colour surface is bound with the camera target's depth, so that the entries are tested
        // against what is already drawn there.
        if (depthCreated)
            RenderTexture::SetActive(depth, 0, -1);
        else
        {
            RenderSurfaceBase* color = depth->GetColorSurface();
            SetActiveRenderTargets(1, &color, targetDepth, depth, 0, -1, 0, 0);
        }
        RenderDepthPassForEntries(entries, *context.cullResults, ReplacementContext::Of(*context.cullResults), 0, passContext);
        // The pass changed the active targets, so the camera's set-up is applied again before
        // anything else draws; the second half ends the same way.
        camera.SetupRenderWithCurrentMatrices(passContext, setupFlags);
    }
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const BuiltinShaderSettings* setting = settings != nullptr ? &settings->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals) : nullptr;
    // Missing settings, mode 0 or an unresolved shader all end as null, and the depth-normals half
    // is then left out.
    Shader* shader = setting != nullptr && setting->m_Mode != 0 ? setting->m_Shader.Get() : nullptr;
    if (depthNormals != nullptr && (camera.GetDepthTextureMode() & kDepthTextureDepthNormals) != 0 && shader != nullptr)
    {
        MarkedScope marker(s_ForwardIntoDepthNormalsMarker, &device);
        RenderSurfaceBase* color = depthNormals->GetColorSurface();
        SetActiveRenderTargets(1, &color, targetDepth, depthNormals, 0, -1, 0, 0);
        RenderReplacementForEntries(entries, *context.cullResults, shader, "RenderType", passContext);
        camera.SetupRenderWithCurrentMatrices(passContext, setupFlags);
    }
}

// Packs both indices into one word so that a single comparison covers them: lightmap 3 with
// dynamic lightmap 5 gives 0x00050003.
uint32_t LightmapWord(const RenderNode& node) { return uint32_t(node.lightmapIndex) | (uint32_t(node.lightmapIndexDynamic) << 16); }

// Bit 16 carries the cross-fade and bit 15 the negative scale. The keyword is switched off
// explicitly as well as on, because it stays in the pass context and would leak from a fading
// object into the next draw.
void ApplyDrawFlags(GfxDevice& device, ShaderPassContext& passContext, uint32_t flags)
{
    if ((flags & (1u << 16)) != 0)
        passContext.m_Keywords.Enable(kKeywordLODFadeCrossfade);
    else
        passContext.m_Keywords.Disable(kKeywordLODFadeCrossfade);
    SetWorldTransformSign(device, (flags & (1u << 15)) != 0);
}

void SetWorldTransformSign(GfxDevice& device, bool negativeScale)
{
    const int index = RenderLoopDetail::WorldTransformParamsIndex();
    // The present vector is read first because only w changes here; x, y and z have to keep what
    // the device holds.
    Vector4f value = index >= 0 ? device.GetBuiltinState().vectors[index] : Vector4f(0, 0, 0, 1);
    value.w = negativeScale ? -1.0f : 1.0f;
    device.SetBuiltinVector(index, value);
}

void RenderForwardObjectsInDeferred(int renderingPath, RenderLoopContext& context, const DeferredShadingOutput& deferred,
                                    const dynamic_array<RenderObjectEntry>& forward)
{
    if (forward.empty())
        return;
    // Forward-only opaque objects draw without fog in deferred shading; it is back on after.
    RenderSettings* settings = renderingPath == RenderLoopDetail::kRenderingPathDeferred ? GetRenderSettings() : nullptr;
    // Stays false in the pre-pass path, where settings is null, so fog is touched in path 3 alone
    // and only if it was on.
    const bool fog = settings != nullptr && settings->GetUseFog();
    if (fog)
        settings->SetUseFog(false);
    DoForwardShaderRenderLoop(context, forward, true, true, false, RenderLoopDetail::kSetupFlagsForwardInDeferred);
    // The first true after the texture arguments is skipDepth, so only the depth-normals half can
    // draw here. It runs while fog is still off.
    RenderForwardObjectsIntoDepthTextures(context, deferred.depth, deferred.depthNormals, forward, deferred.createdDepth, true, true, GetDefaultPassContext());
    // The settings are fetched again and compared because the forward loop may have seen them
    // replaced; the old pointer is written through only if it is still the current one.
    if (fog && GetRenderSettings() == settings)
        settings->SetUseFog(true);
}

// Draws nothing without a halo manager or when the manager has nothing to render for these
// results.
void RenderHalosForCamera(const CullResults& results, Camera& camera, ShaderPassContext& passContext)
{
    HaloManager* halos = GetHaloManagerPtr();
    if (halos != nullptr && halos->ShouldRender(&results))
        halos->RenderHalos(&results, passContext, camera.GetWorldToCameraMatrix());
}

// The order of the steps matters: the lists are built once and shared by all later passes, and
// each pass draws over what the earlier ones left. It does nothing unless PrepareRenderLoopContext
// has filled the holder.
void RenderCameraLoop(CameraRenderLoop& holder, int renderingPath, CullResults& results)
{
    RenderLoopContext* context = holder.GetContext();
    if (context == nullptr)
        return;
    Camera& camera = *context->camera;
    GfxDevice& device = GetGfxDevice();
    const bool savedSRGB = device.GetSRGBWrite();
    // Has to be set before the motion-vector loop, which takes an object as moved only if its
    // transform was updated at this stamp.
    context->rendererUpdateStamp = uint32_t(RendererUpdateManager::Get().GetUpdateCounter());
    SetupRenderLoopCameraParams(*context, results.replacementShader != nullptr);
    BuildRenderObjectEntries(*context);
    // Taken while the camera is known to exist. Drawing can run code that destroys it, so later
    // steps look this ID up and compare the result; calling the camera to find out would already
    // touch freed memory.
    const int32_t cameraID = camera.GetInstanceID();
    // Placed after the list building, as it works from the same context and so finds the entries
    // complete.
    ScheduleParticleGeometry(*context);

    // What a deferred path leaves to the forward loop, and its depth textures.
    dynamic_array<RenderObjectEntry> forward(kMemTempJobAlloc);
    DeferredShadingOutput deferred;
    {
        RenderLoopDetail::MarkedScope marker(RenderLoopDetail::s_OpaqueMarker, &device);
        if (renderingPath == RenderLoopDetail::kRenderingPathDeferred || renderingPath == RenderLoopDetail::kRenderingPathPrePass)
        {
            if (renderingPath == RenderLoopDetail::kRenderingPathDeferred)
                RenderDeferredShading(*context, context->opaque, forward, results, deferred);
            else
                RenderLightPrePass(*context, context->opaque, forward, results, deferred);
            // Checked before the forward-only objects because their pass reads context->camera
            // again. The return still closes the opaque marker through its destructor.
            if (Object::IDToPointer(cameraID) != &camera)
                return;
            RenderForwardObjectsInDeferred(renderingPath, *context, deferred, forward);
        }
        else
        {
            DoForwardShaderRenderLoop(*context, context->opaque, true, false, true, 0);
        }
    }
    if (Object::IDToPointer(cameraID) != &camera)
        return;
    // Drawn after the opaque objects so that the depth they left can reject the covered pixels,
    // and before the transparent ones, which have to blend over it.
    camera.RenderSkybox();
    {
        RenderLoopDetail::MarkedScope marker(RenderLoopDetail::s_MotionVectorsMarker, &device);
        RenderMotionVectors(*context);
    }
    if (Object::IDToPointer(cameraID) != &camera)
        return;
    ShaderPassContext& passContext = GetDefaultPassContext();
    camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventBeforeImageEffectsOpaque, ~0u, passContext, nullptr);
    if (camera.HasImageFilters())
    {
        RenderTexture* target = ImageFilterFunctions::RenderOpaqueImageFilters(camera);
        if (Object::IDToPointer(cameraID) != &camera)
            return;
        // The filters return the texture that now holds the image. It becomes the camera's target,
        // and the buffers and viewport are set again so that the transparent objects land in it.
        camera.SetCurrentTargetTexture(target);
        camera.SetActiveTargetBuffers();
        device.SetViewport(camera.GetPixelRectRounded(true));
    }
    camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventAfterImageEffectsOpaque, ~0u, passContext, nullptr);
    // Motion vectors, command buffers and image filters may each have left other matrices on the
    // device, so the camera's are set again before the transparent objects.
    SetupDeviceCameraMatrices(camera);
    {
        RenderLoopDetail::MarkedScope marker(RenderLoopDetail::s_TransparentMarker, &device);
        DoForwardShaderRenderLoop(*context, context->transparent, false, false, false, 0);
        // Only a deferred loop makes depth textures of its own for the list to join.
        RenderForwardObjectsIntoDepthTextures(*context, deferred.depth, deferred.depthNormals, context->transparent, deferred.createdDepth, false, false,
                                              passContext);
    }
    if (Object::IDToPointer(cameraID) != &camera)
        return;
    // Leaves the device with the camera's own matrices for whatever draws next, followed by the
    // sRGB write state read at the start.
    SetupDeviceCameraMatrices(camera);
    device.SetSRGBWrite(savedSRGB);
}
