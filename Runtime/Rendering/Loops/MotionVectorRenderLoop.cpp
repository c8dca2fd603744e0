/*
 * Fills a two-channel float texture with screen motion, first over the whole view for the camera's
 * own movement and then once per opaque entry that needs its own motion. RenderMotionVectors
 * drives it: it puts the frame's matrices into a template item, draws the camera quad, then
 * selects, sorts, splits and draws the items. Items refer to context.opaque by index, so that list
 * must stay unchanged from selection to the last draw. The camera's stored view-projection links
 * one frame to the next, so it is read at the start and overwritten at the very end.
 */
#include "Runtime/Rendering/Loops/MotionVectorRenderLoop.h"

#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MotionVectorDetail
{
    const ProfilerMarker s_RenderMarker(0, "MotionVector.Render");
    const ProfilerMarker s_JobMarker(0, "MotionVector.RenderJob");

    constexpr int kLightModeMotionVectors = 12;
    constexpr uint32_t kHasLastPositionBit = 1u << 9;
    // Two values of the two-bit mode in the renderer flags. A mode of 1 matches neither, so such
    // an object is drawn when it moved or when its shader has a motion pass of its own.
    constexpr uint32_t kMotionCameraOnly = 0, kMotionForceNone = 2;
    constexpr uint32_t kNegativeScaleBit = 1u << 2;
    constexpr size_t kMinItemsPerJob = 128;
    // Absolute tolerance per matrix element: a shift of 0.00002 counts as movement, one of
    // 0.000005 does not.
    constexpr float kMovedEpsilon = 1e-5f;
    // Not saved, not shown, kept through scene clean-up.
    constexpr uint32_t kClearColorAndDepth = 3;

    struct Properties
    {
        int32_t hasLastPosition = GetPropertyId("_HasLastPositionData");
        int32_t forceNoMotion = GetPropertyId("_ForceNoMotion");
        int32_t previousM = GetPropertyId("_PreviousM");
        int32_t previousVP = GetPropertyId("_PreviousVP");
        int32_t nonJitteredVP = GetPropertyId("_NonJitteredVP");
        int32_t stereoPreviousVP = GetPropertyId("_StereoPreviousVP");
        int32_t stereoNonJitteredVP = GetPropertyId("_StereoNonJitteredVP");
        int32_t depthBias = GetPropertyId("_MotionVectorDepthBias");
        int32_t texture = GetPropertyId("_CameraMotionVectorsTexture");
    };

    const Properties& GetProperties()
    {
        // A function-local static looks the ids up on the first call instead of during static
        // initialisation, and keeps them for later calls.
        static const Properties properties;
        return properties;
    }

    // The process-wide material of the built-in shader.
    KeptShaderMaterial s_Material;

    // Null when there is no settings object, when the mode is 0 or when the shader reference
    // resolves to nothing, so callers have to check.
    Shader* BuiltinShader()
    {
        GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors);
        return setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
    }

    const SubShader* ActiveSubShader(const Shader& shader)
    {
        const ShaderImpl* impl = shader.GetShaderImpl();
        const int32_t active = shader.GetActiveSubShaderIndex();
        // The sign is tested before the cast, since a negative index would turn into a huge
        // size_t.
        if (impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
            return nullptr;
        return impl->subShaders[size_t(active)];
    }

    // The active sub-shader's "MOTIONVECTORS" pass, or -1.
    int32_t FindMotionPass(const Shader& shader)
    {
        const SubShader* sub = ActiveSubShader(shader);
        if (sub == nullptr)
            return -1;
        // The first matching pass wins. The result indexes the active sub-shader's passes, so it
        // only holds while that sub-shader stays active.
        for (size_t i = 0; i < sub->passes.size(); ++i)
            if (sub->passes[i]->lightModeIndex == kLightModeMotionVectors)
                return int32_t(i);
        return -1;
    }

    bool Moved(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a.m_Data[i] - b.m_Data[i]) > kMovedEpsilon)
                return true;
        return false;
    }

    // Keeps the sign and the upper seven exponent bits, which makes coarse distance buckets a
    // factor of four wide. For example 1.0 gives 0x3F, while 2.0 and 4.0 both give 0x40 and 8.0
    // gives 0x41.
    uint32_t TopByte(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits >> 24;
    }

    // One job's range: each item's properties on the job's sheet, its pass drawn alone.
    void RenderJob(const RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& entries, const MotionVectorItem* items, size_t count,
                   float depthBias)
    {
        ProfilerMarkerScope marker(s_JobMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_JobMarker.name);
        ShaderPassContext passContext;
        // Works on a copy of the default context, so the per-item properties set below don't end
        // up in the shared one.
        passContext.CopyFrom(GetDefaultPassContext());
        const RenderNodeQueue& queue = *context.queue;
        RenderNodeBatcher batcher(device, queue, false, false, false);
        LODFadeState lodFade(batcher);
        for (size_t i = 0; i < count; ++i)
        {
            const MotionVectorItem& item = items[i];
            const RenderObjectEntry& entry = entries[size_t(item.entryIndex)];
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            lodFade.Set(node.lodFade);
            SetWorldTransformSign(device, (node.transformType & kNegativeScaleBit) != 0);
            // Writes the same six properties for each item, so nothing from the previous item
            // remains on the sheet.
            SetMotionVectorItemProperties(passContext.m_Properties, item, node, depthBias);
            // Drawn singly because the previous world matrix sits on the sheet and differs from
            // item to item.
            batcher.DrawSingle(passContext, *item.material, item.shader, *item.pass, RenderNodeBatcher::DrawEntry{ entry.nodeIndex, int32_t(entry.subMeshIndex) });
        }
        // Finished before the event is closed, so that work the batcher does here falls inside the
        // event.
        batcher.Finish();
        device.EndProfileEvent();
    }

    // The camera's motion over the whole view (pass 1, or 2 into a texture with its own depth).
    void DrawCameraMotion(Material& material, const MotionVectorItem& matrices, bool ownDepth, float nearPlane)
    {
        const Properties& ids = GetProperties();
        GfxDevice& device = GetGfxDevice();
        // Taken as copies, because the full-screen setup below replaces the device's matrices.
        // They are put back at the end even if the quad could not be drawn.
        const Matrix4x4f view = device.GetViewMatrix();
        const Matrix4x4f projection = device.GetProjectionMatrix();
        const Matrix4x4f world = device.GetWorldMatrix();
        ScopedStereoEyeMatrices eyes(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        material.SetMatrix(ids.previousVP, matrices.previousViewProjection);
        material.SetMatrix(ids.nonJitteredVP, matrices.nonJitteredViewProjection);
        const SharedMaterialData* data = material.GetSharedMaterialData();
        const SubShader* sub = ActiveSubShader(*material.GetShader());
        const int pass = ownDepth ? 2 : 1;
        if (data != nullptr && sub != nullptr && size_t(pass) < sub->passes.size())
        {
            const int32_t channels = ApplySharedMaterialPass(*data, GetDefaultPassContext(), material.GetShader(), *sub->passes[size_t(pass)], nullptr);
            // Corners run (0,0), (1,0), (1,1), (0,1). The same numbers serve as texture
            // coordinates and as positions in the orthographic view, so the quad covers all of it.
            const float u[4] = { 0.0f, 1.0f, 1.0f, 0.0f };
            const float v[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
            device.ImmediateBegin(kPrimitiveQuads, uint32_t(channels));
            for (int i = 0; i < 4; ++i)
            {
                device.ImmediateTexCoord(0, u[i], v[i], 0.0f);
                device.ImmediateVertex(u[i], v[i], nearPlane);
            }
            device.ImmediateEnd();
        }
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
}


void SetMotionVectorItemProperties(ShaderPropertySheet& sheet, const MotionVectorItem& item, const RenderNode& node, float depthBias)
{
    using namespace MotionVectorDetail;
    const Properties& ids = GetProperties();
    // Shifts the two-bit mode down and masks it. A mode of 2 makes the force-no-motion property 1,
    // and the other modes make it 0.
    const uint32_t mode = (node.rendererFlags >> BaseRenderer::kMotionVectorsShift) & 3u;
    sheet.SetFloat(ids.hasLastPosition, 0, (node.rendererFlags & kHasLastPositionBit) != 0 ? 1.0f : 0.0f);
    sheet.SetFloat(ids.forceNoMotion, 0, mode == kMotionForceNone ? 1.0f : 0.0f);
    sheet.SetFloat(ids.depthBias, 0, depthBias);
    sheet.SetMatrix(ids.nonJitteredVP, item.nonJitteredViewProjection, 0);
    sheet.SetMatrix(ids.previousVP, item.previousViewProjection, 0);
    sheet.SetMatrix(ids.previousM, item.previousWorld, 0);
}

bool MotionTextureHasOwnDepth(const RenderTexture* cameraTarget)
{
    // Without a target texture there is no depth surface to borrow, and a target with 2 or more
    // samples doesn't lend its own. A target with 1 sample does, and the motion texture then goes
    // without depth.
    return cameraTarget == nullptr || cameraTarget->GetAntiAliasing() >= 2;
}

bool MotionVectorsSupported()
{
    Shader* shader = MotionVectorDetail::BuiltinShader();
    // The null test must come first, since the shader is dereferenced right after it. The format
    // has to be renderable, not merely sampleable.
    return shader != nullptr && shader->IsSupported() && GetGraphicsCaps().IsFormatSupported(kFormatRG16_SFloat, kFormatUsageRender);
}

Matrix4x4f GetNonJitteredViewProjection(Camera& camera, int eye)
{
    // Any value other than the two eyes counts as mono.
    const bool mono = eye != Camera::kLeftEye && eye != Camera::kRightEye;
    // Held by value because the device conversion on the next line changes it in place, and the
    // camera's own matrix must stay as it is.
    Matrix4x4f projection = mono ? camera.GetProjectionMatrix() : camera.GetStereoProjectionMatrix(eye);
    GetGfxDevice().CalculateDeviceProjection(projection, GetGraphicsCaps().keepProjectionDepthRange, false);
    const Matrix4x4f& view = mono ? camera.GetWorldToCameraMatrix() : camera.GetStereoViewMatrix(eye);
    Matrix4x4f out;
    MultiplyMatrices4x4(projection, view, out);
    return out;
}

void SetupMotionVectorMatrices(Camera& camera, MotionVectorItem& item)
{
    // No VR device exists here: the mono matrices.
    item.previousViewProjection = camera.GetPreviousViewProjection();
    item.nonJitteredViewProjection = GetNonJitteredViewProjection(camera, Camera::kMono);
    for (int eye = 0; eye < 2; ++eye)
    {
        // Both eyes receive the mono matrices, so the stereo fields hold valid values too.
        item.stereoPreviousViewProjection[eye] = item.previousViewProjection;
        item.stereoNonJitteredViewProjection[eye] = item.nonJitteredViewProjection;
    }
}

void StorePreviousViewProjection(Camera& camera, const MotionVectorItem& item)
{
    // This frame's matrix becomes the next frame's previous one. Calling this before
    // SetupMotionVectorMatrices has read the old value would make the camera's motion vanish.
    camera.SetPreviousViewProjection(item.nonJitteredViewProjection);
}

bool CompareMotionVectorItems(const RenderObjectEntry* entries, const RenderNodeQueue& queue, const MotionVectorItem& a, const MotionVectorItem& b)
{
    using MotionVectorDetail::TopByte;
    const RenderObjectEntry& ea = entries[a.entryIndex];
    const RenderObjectEntry& eb = entries[b.entryIndex];
    // Sort key and queue decide first, both ascending, so distance only matters between entries
    // that agree on them.
    if (ea.sortKey != eb.sortKey)
        return ea.sortKey < eb.sortKey;
    if (ea.queue != eb.queue)
        return ea.queue < eb.queue;
    // Nearer buckets go first. With the earlier keys and the instancing key equal, distances 1, 3
    // and 6 come out as 1, 6, 3: 1 is in bucket 0x3F, while 3 and 6 share 0x40, where the larger
    // distance leads.
    if (TopByte(ea.sortDistance) != TopByte(eb.sortDistance))
        return TopByte(ea.sortDistance) < TopByte(eb.sortDistance);
    // Compared before the exact distance, so entries with equal instancing keys stay together
    // within a bucket.
    if (ea.instancingKey != eb.instancingKey)
        return ea.instancingKey > eb.instancingKey;
    if (ea.sortDistance != eb.sortDistance)
        return ea.sortDistance > eb.sortDistance;
    const uint16_t oa = queue.GetNode(ea.nodeIndex).canvasBatchOrder, ob = queue.GetNode(eb.nodeIndex).canvasBatchOrder;
    if (oa != ob)
        return oa > ob;
    // Each item has its own entry index, so no two items tie. That gives a repeatable order even
    // though std::sort is not stable.
    return a.entryIndex < b.entryIndex;
}

void SelectMotionVectorItems(const RenderLoopContext& context, const MotionVectorItem& matrices, const SharedMaterialData& builtinMaterial,
                             Shader& builtinShader, ShaderPass& builtinPass, int32_t builtinPassIndex, dynamic_array<MotionVectorItem>& items)
{
    using namespace MotionVectorDetail;
    const RenderNodeQueue& queue = *context.queue;
    for (size_t i = 0; i < context.opaque.size(); ++i)
    {
        const RenderObjectEntry& entry = context.opaque[i];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const uint32_t mode = (node.rendererFlags >> BaseRenderer::kMotionVectorsShift) & 3u;
        // The full-view camera pass has already written what these objects need.
        if (mode == kMotionCameraOnly)
            continue;
        // The cheap stamp test comes first, so matrices are compared only for nodes updated in the
        // current frame. A node with an older stamp counts as still, whatever its previous matrix
        // holds.
        const bool moving = (node.rendererFlags & kHasLastPositionBit) != 0 ||
            (uint32_t(node.transformUpdateFrame) == context.rendererUpdateStamp && Moved(node.worldMatrix, node.prevWorldMatrix));
        const int32_t ownPass = entry.shader != nullptr ? FindMotionPass(*entry.shader) : -1;
        // A force-none object is kept even at rest, because it has to be drawn over the camera's
        // motion with the no-motion property set. A still object in mode 1 is kept only if its
        // shader has its own motion pass.
        if (!moving && ownPass < 0 && mode != kMotionForceNone)
            continue;
        // Starts from the template, so each item carries the frame's view-projection matrices.
        MotionVectorItem item = matrices;
        // The slot sits above the lowest bit, so values 4 and 5 both lead to material 2.
        const SharedMaterialData* own = node.materials[entry.materialSlot2 >> 1].sharedData;
        // The shader's own pass also needs the material's shared data. If that is missing, the
        // built-in pass is used instead.
        if (ownPass >= 0 && own != nullptr)
        {
            item.material = own;
            item.shader = entry.shader;
            // The sub-shader can't be null here, since FindMotionPass has just found a pass in it.
            item.pass = ActiveSubShader(*entry.shader)->passes[size_t(ownPass)];
            item.passIndex = ownPass;
        }
        else
        {
            item.material = &builtinMaterial;
            item.shader = &builtinShader;
            item.pass = &builtinPass;
            item.passIndex = builtinPassIndex;
        }
        // Position in context.opaque rather than in items, so it stays right when the items are
        // sorted.
        item.entryIndex = int32_t(i);
        item.previousWorld = node.prevWorldMatrix;
        items.push_back(item);
    }
}

void SplitMotionVectorJobs(size_t n, int workers, dynamic_array<size_t>& sizes)
{
    sizes.clear();
    // Adding 1 keeps the number of ranges from exceeding the workers, and the inner max avoids a
    // division by zero. With 4 workers, 1000 items give 251, 251, 251 and 247. For 300 items the
    // minimum of 128 applies and gives 128, 128 and 44. No items give no ranges.
    const size_t each = std::max(n / size_t(std::max(workers, 1)) + 1, MotionVectorDetail::kMinItemsPerJob);
    for (size_t first = 0; first < n; first += each)
        sizes.push_back(std::min(each, n - first));
}

void RenderMotionVectors(RenderLoopContext& context)
{
    using namespace MotionVectorDetail;
    Camera& camera = *context.camera;
    const uint32_t wanted = kDepthTextureDepth | kDepthTextureMotionVectors;
    // Both the depth and the motion bit must be set; one of them alone is not enough.
    if ((camera.GetDepthTextureMode() & wanted) != wanted || !MotionVectorsSupported())
        return;
    Shader* shader = BuiltinShader();
    const SubShader* builtinSub = ActiveSubShader(*shader);
    // The camera quad uses pass 1 or 2, so at least three passes must exist.
    if (builtinSub == nullptr || builtinSub->passes.size() < 3)
        return;
    Material* material = s_Material.For(*shader);
    const SharedMaterialData* builtinData = material != nullptr ? material->GetSharedMaterialData() : nullptr;
    if (builtinData == nullptr)
        return;
    // Template for the items. It is filled before anything is drawn and handed back at the end to
    // store this frame's matrix.
    MotionVectorItem matrices{};
    SetupMotionVectorMatrices(camera, matrices);
    const int32_t builtinPass = FindMotionPass(*shader);
    CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
    if (builtinPass < 0 || stack == nullptr)
        return;

    // The camera's motion.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    const bool ownDepth = MotionTextureHasOwnDepth(target);
    const RectInt pixels = camera.GetPixelRectRounded(true);
    RenderTexture* motion = stack->GetOrCreateTemporaryBuiltin(kBuiltinTemporaryMotionVectors, pixels.width, pixels.height, ownDepth ? 2 : 0,
                                                               kFormatRG16_SFloat, 0, 0, 1);
    // Last early exit. Up to here neither the render target nor the stored view-projection has
    // changed, so returning needs no clean-up. Past this point the camera's target has to be
    // restored.
    if (motion == nullptr || (!motion->IsCreated() && !motion->Create()))
        return;
    RenderSurfaceBase* color = motion->GetColorSurface();
    // Without its own depth the target is non-null, as MotionTextureHasOwnDepth returns true for a
    // null one.
    RenderSurfaceBase* depth = ownDepth ? motion->GetDepthSurface() : (target != nullptr ? target->GetDepthSurface() : nullptr);
    SetActiveRenderTargets(1, &color, depth, motion, 0, -1, 0, 0);
    GfxDevice& device = GetGfxDevice();
    // A borrowed depth surface is left alone, since clearing it would wipe the depth of the
    // camera's target.
    if (ownDepth)
        device.Clear(kClearColorAndDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // Comes before the objects, so that their draws replace the camera's motion where they cover
    // it.
    DrawCameraMotion(*material, matrices, ownDepth, camera.GetNear());

    // The moving objects.
    dynamic_array<MotionVectorItem> items(kMemTempJobAlloc);
    SelectMotionVectorItems(context, matrices, *builtinData, *shader, *builtinSub->passes[size_t(builtinPass)], builtinPass, items);
    const RenderObjectEntry* entries = context.opaque.data();
    const RenderNodeQueue& queue = *context.queue;
    std::sort(items.begin(), items.end(),
              [entries, &queue](const MotionVectorItem& a, const MotionVectorItem& b) { return CompareMotionVectorItems(entries, queue, a, b); });
    if (!items.empty())
    {
        ProfilerMarkerScope marker(s_RenderMarker);
        SetCameraViewKeepingEyes(device, context.worldToCamera);
        const BuildSettings* build = GetBuildSettingsPtr();
        // Towards the camera, which is the larger depth where depth is reversed.
        const float towards = GetGraphicsCaps().usesReversedZ ? 0.001f : -0.001f;
        // Without build settings, or with dynamic batching off, the bias is 0 and the depth stays
        // unshifted.
        const float depthBias = build != nullptr && build->enableDynamicBatching ? towards : 0.0f;
        dynamic_array<size_t> sizes(kMemTempAlloc);
        SplitMotionVectorJobs(items.size(), GetJobQueueThreadCount(), sizes);
        size_t first = 0;
        for (size_t size : sizes)
        {
            // The ranges run one after another on this thread. Their sizes add up to the item
            // count, so together they cover each item once and in sorted order.
            RenderJob(context, context.opaque, items.data() + first, size, depthBias);
            first += size;
        }
    }

    // The camera's target again, and the texture for what follows.
    camera.SetActiveTargetBuffers();
    device.SetViewport(camera.GetPixelRectRounded(true));
    ShaderTexturePropertyName name;
    name.name = GetProperties().texture;
    // Goes into the default context, from which later passes can read the texture, also when only
    // the camera's motion was drawn.
    GetDefaultPassContext().m_Properties.SetTextureWithDimension(name, motion);
    StorePreviousViewProjection(camera, matrices);
}
