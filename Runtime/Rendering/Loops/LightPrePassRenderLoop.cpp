/*
 * Renders a camera's opaque objects in three stages: a geometry pass that writes normals, depth
 * and stencil, a lighting step that gathers the lights into a light buffer, and a final pass that
 * draws the objects again while sampling that buffer. RenderLightPrePass sorts the entries and
 * runs the stages in that order, with shadow and depth texture work between the first two. Entries
 * without a usable pre-pass sub-shader are moved to the caller's forward list. One PrePass struct
 * carries the per-render state between the stages, while the device and the default pass context
 * are shared with the rest of the renderer, so changes to them have to be undone. Work that can
 * run scripts is followed by a check that the camera still exists.
 */
#include "Runtime/Rendering/Loops/LightPrePassRenderLoop.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/DeferredLightPass.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Loops/DeferredUtils.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"
#include "Runtime/Rendering/Probes/LightProbeProxyVolumeManager.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Lights/LightmapBinding.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Probes/ReflectionProbeDrawState.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PrePassDetail
{
    const ProfilerMarker s_GeometryMarker(0, "RenderPrePass.GeometryPass");
    const ProfilerMarker s_FinalMarker(0, "RenderPrePass.FinalPass");
    const ProfilerMarker s_CombineMarker(0, "RenderPrePass.CombineDepthNormals");

    // Index into ShaderImpl::pathSubShader, which names the sub-shader a shader offers for this
    // path.
    constexpr int kPathPrePass = 3;
    // Compared with ShaderPass::lightModeIndex: 6 is drawn by the geometry and base depth passes,
    // 7 by the final pass.
    constexpr int32_t kLightModePrePassBase = 6;
    constexpr int32_t kLightModePrePassFinal = 7;
    // Tested in a node's transformType; mirrored nodes need the opposite winding, so the bit also
    // splits batches.
    constexpr uint32_t kNegativeScaleBit = 1u << 2;
    constexpr uint32_t kClearColor = 1, kClearStencil = 4, kClearAll = 7;
    // A value of the camera's clear flags, not a mask for device.Clear, although it equals
    // kClearStencil.
    constexpr uint32_t kClearFlagsNothing = 4;
    // Activation flags of bindings that clear: the colour (4), or colour and depth (12), not loaded.
    constexpr uint32_t kBindColorCleared = 4, kBindAllCleared = 12;
    // Starts the receiver box inside out and later tells whether anything was added to it.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    KeptShaderMaterial s_Material;

    // The first three are property ids for a property sheet, while lightmapFade is an index for
    // SetBuiltinVector; the two kinds cannot be exchanged.
    struct Properties
    {
        int32_t lightBuffer = GetPropertyId("_LightBuffer");
        int32_t depth = GetPropertyId("_CameraDepthTexture");
        int32_t lastDepth = GetPropertyId("_LastCameraDepthTexture");
        int lightmapFade = BuiltinVectorParamIndex("trelm_LightmapFade");
    };

    const Properties& GetProperties()
    {
        // Built at the first call instead of at static initialisation, so the name lookups do not
        // depend on the order in which other files' globals are constructed.
        static const Properties properties;
        return properties;
    }

    // The LOD fade of a draw without a batcher: the device's value and the cross-fade keyword.
    void SetLODFadeDirect(GfxDevice& device, ShaderKeywordSet& keywords, float fade)
    {
        // Looked up once, at the first call, and kept for later draws.
        static const int index = BuiltinVectorParamIndex("trelm_LODFade");
        device.SetBuiltinVector(index, LODFadeState::Encode(fade));
        // Zero and negative fades both turn the keyword off, so a draw does not inherit it from
        // the one before.
        if (fade > 0.0f)
            keywords.Enable(kKeywordLODFadeCrossfade);
        else
            keywords.Disable(kKeywordLODFadeCrossfade);
    }

    // The texture is stored in the context's sheet, so it reaches passes applied with that context
    // afterwards, not the one already applied.
    void SetGlobalTexture(ShaderPassContext& context, int32_t property, Texture* texture)
    {
        ShaderTexturePropertyName name;
        name.name = property;
        context.m_Properties.SetTextureWithDimension(name, texture);
    }

    // The light pre-pass material (two passes), or null.
    Material* PrePassMaterial()
    {
        // Null comes back without settings, with the shader's mode at 0, or with no shader
        // assigned. The caller then skips the lighting and the final pass falls back to a plain
        // texture.
        GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting);
        Shader* shader = setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
        return shader != nullptr ? s_Material.For(*shader) : nullptr;
    }

    // The one test for whether an entry belongs to this path. The geometry pass forwards entries
    // that get -1 and the base depth and final passes skip them, so the stages agree on what they
    // draw.
    int32_t PrePassSubShader(const RenderObjectEntry& entry)
    {
        const ShaderImpl* impl = entry.shader != nullptr ? entry.shader->GetShaderImpl() : nullptr;
        if (impl == nullptr)
            return -1;
        // An index chosen for the entry wins over the shader's own for the path. Either is checked
        // against the list: index 2 in a shader with two sub-shaders gives -1.
        const int32_t sub = entry.subShaderIndex != -1 ? entry.subShaderIndex : impl->pathSubShader[kPathPrePass];
        return sub >= 0 && size_t(sub) < impl->subShaders.size() ? sub : -1;
    }

    // Materials list disabled passes by tag id, so the pass's light mode index is translated
    // first; an index outside the table is looked up as tag 0.
    bool PassDisabled(const ShaderPass& pass, const SharedMaterialData& material)
    {
        const int32_t tag = pass.lightModeIndex >= 0 && pass.lightModeIndex < kLightModeCount ? kLightModeValueIDs[pass.lightModeIndex] : 0;
        return std::find(material.m_DisabledPasses.begin(), material.m_DisabledPasses.end(), tag) != material.m_DisabledPasses.end();
    }

    // customProperties points either to one sheet for the whole node or to an array with one
    // element per material slot, and a bit in customPropertiesInfo says which. The slot is not
    // range-checked here.
    const ShaderPropertySheet* CustomPropertiesOf(const RenderNode& node, uint32_t slot, uint32_t& hash)
    {
        if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) != 0)
        {
            const RenderNodeCustomProperties& entry = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot];
            hash = entry.hash;
            return entry.sheet;
        }
        // With a single sheet the info word itself serves as the hash.
        hash = node.customPropertiesInfo;
        return static_cast<const ShaderPropertySheet*>(node.customProperties);
    }

    // Decides whether two draws may share a batch. The same pointer, or two nulls, match at once;
    // differing hashes reject cheaply; equal hashes still need the contents compared because
    // hashes can collide. A sheet never equals a missing one.
    bool SameCustomProperties(const ShaderPropertySheet* a, uint32_t hashA, const ShaderPropertySheet* b, uint32_t hashB)
    {
        if (a == b)
            return true;
        return hashA == hashB && a != nullptr && b != nullptr && a->HasSameContent(*b);
    }

    // State of one render, filled by RenderLightPrePass and read by the stages. It holds
    // references to the context, camera and cull results, so it must not outlive the call.
    struct PrePass
    {
        RenderLoopContext& context;
        Camera& camera;
        CullResults& results;
        ProbeSamplingContext probes;
        // Built from the layers that lights exclude; it must be filled before the geometry pass,
        // whose draw keys take it and supply the stencil reference.
        LightLayerStencilMap layers;
        // Null when the camera draws to the back buffer.
        RenderTexture* cameraTarget = nullptr;
        RenderSurfaceBase* depthSurface = nullptr;
        float shadowDistance = 0.0f;
        // World-space direction the camera looks in, used to project box extents onto depth.
        Vector3f viewAxis;
        // Selects the light buffer's format, the colour that stands for no light, and the lighting
        // material's pass.
        bool hdr = false;
        // The winding mode the render draws in (a cube capture's on some devices).
        bool userBackface = GetGfxDevice().GetBuiltinState().userBackface;

        PrePass(RenderLoopContext& loopContext, Camera& loopCamera, CullResults& cull) : context(loopContext), camera(loopCamera), results(cull) {}
    };

    // Tells whether a shadow-receiving node reaches into the shadow distance. An object whose
    // depth lies beyond it still counts when its bounding box extends back far enough.
    bool InShadowRange(const PrePass& pass, const RenderObjectEntry& entry, const RenderNode& node)
    {
        if ((node.rendererFlags & BaseRenderer::kReceiveShadowsBit) == 0)
            return false;
        float depth = entry.viewDepth;
        if (depth > pass.shadowDistance)
        {
            const Vector3f extent = node.worldAABB.GetExtent();
            // The box's half size along the view axis. With depth 55, distance 50, extent (2, 3,
            // 8) and axis (0, 0, 1), the depth becomes 55 - 8 = 47 and the node is in range.
            depth -= extent.x * std::fabs(pass.viewAxis.x) + extent.y * std::fabs(pass.viewAxis.y) + extent.z * std::fabs(pass.viewAxis.z);
        }
        return depth <= pass.shadowDistance;
    }

    // Widens the box to include another. From the inside-out infinite box the first call yields
    // exactly the added bounds, so no special first case is needed.
    void Grow(MinMaxAABB& box, const AABB& add)
    {
        const Vector3f min = add.GetMin(), max = add.GetMax();
        box.m_Min = Vector3f(std::min(box.m_Min.x, min.x), std::min(box.m_Min.y, min.y), std::min(box.m_Min.z, min.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, max.x), std::max(box.m_Max.y, max.y), std::max(box.m_Max.z, max.z));
    }

    // Draws the pre-pass base passes into a normals texture over the camera's depth surface and
    // marks the stencil. Along the way it appends entries this path cannot draw to forward and
    // grows receivers by the nodes in shadow range. The returned texture may be null.
    RenderTexture* RenderPrePassGeometry(PrePass& pass, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<RenderObjectEntry>& forward,
                                         MinMaxAABB& receivers, ShaderPassContext& passContext)
    {
        ProfilerMarkerScope marker(s_GeometryMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_GeometryMarker.name);
        device.SetUserBackfaceMode(pass.userBackface);
        GfxStencilState stencilDesc;
        stencilDesc.enabled = true;
        // Restricts stencil writes to the deferred bits, so the remaining bits keep their values.
        stencilDesc.writeMask = uint8_t(kDeferredGBufferStencilWriteMask);
        stencilDesc.frontPass = stencilDesc.backPass = 2;
        const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
        RenderTexture* normals =
            TakeDeferredTemporary(kBuiltinTemporaryNormalsSpecular, pass.camera.GetPixelRectRounded(true), 0, kFormatRGBA8_UNorm, "Deferred NormalsSpec");
        if (normals != nullptr)
        {
            RenderSurfaceBase* color = normals->GetColorSurface();
            // A camera that clears nothing builds on existing depth, so only the colour is cleared
            // and the depth is loaded. Otherwise colour, depth and stencil are cleared together.
            // The binding flags and the clear mask have to tell the same story.
            const bool nothing = pass.camera.GetClearFlags() == kClearFlagsNothing;
            SetActiveRenderTargets(1, &color, pass.depthSurface, normals, 0, -1, 0, nothing ? kBindColorCleared : kBindAllCleared);
            device.Clear(nothing ? kClearColor : kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        }
        SetCameraViewKeepingEyes(device, pass.context.worldToCamera);
        RenderingEvents& events = pass.camera.GetRenderingEvents();
        events.ExecuteCommandBuffers(kCameraEventBeforeGBuffer, ~0u, passContext, pass.context.queue);
        // A guess that one entry in sixteen goes forward, 10 of 160; the array still grows if more
        // do.
        forward.reserve(forward.size() + entries.size() / 16);

        const RenderNodeQueue& queue = *pass.context.queue;
        RenderNodeBatcher batcher(device, queue, false, true, false);
        LODFadeState lodFade(batcher);
        const RenderSceneSnapshot* snapshot = pass.context.snapshot;
        ReflectionProbeDrawState reflections(batcher, snapshot != nullptr ? &snapshot->defaultReflectionProbes : nullptr);
        ReflectionProbeSample reflection;
        // The stencil state of this pass is set by hand after each applied pass. The old value is
        // kept because the context is shared and has to be handed back as it was.
        const bool applyStencil = passContext.m_ApplyStencilState;
        passContext.m_ApplyStencilState = false;
        DeferredDrawStateKey previous;
        const ShaderPropertySheet* previousSheet = nullptr;
        uint32_t previousHash = 0;
        // False means the device's state matches no stored key, so the next draw must apply its
        // pass.
        bool hasPrevious = false;
        for (const RenderObjectEntry& entry : entries)
        {
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            // Measured before the sub-shader test, so entries passed on to the forward list count
            // as shadow receivers too.
            const bool inRange = InShadowRange(pass, entry, node);
            if (inRange)
                Grow(receivers, node.worldAABB);
            const int32_t sub = PrePassSubShader(entry);
            // The slot sits above the lowest bit of materialSlot2: a value of 5 means slot 2.
            const SharedMaterialData* material = node.materials[entry.materialSlot2 >> 1].sharedData;
            if (sub < 0 || material == nullptr)
            {
                forward.push_back(entry);
                continue;
            }
            lodFade.Set(node.lodFade);
            bool newProbes = false;
            if (snapshot != nullptr)
            {
                const ReflectionProbeSample& sample = GetNodeReflectionProbeData(*snapshot, node, entry.nodeIndex, reflection);
                if (reflections.Differs(sample))
                {
                    // Queued draws belong to the old probes, so they go out before the new ones
                    // are set.
                    batcher.Flush();
                    reflections.Set(sample);
                    // Probes are not part of the draw key, so this forces the pass to be applied
                    // again even when the key is unchanged.
                    newProbes = true;
                }
            }
            // The sheet and hash are chosen per material slot and compared next to the key, which
            // is built without them.
            uint32_t hash = 0;
            const ShaderPropertySheet* sheet = CustomPropertiesOf(node, entry.materialSlot2 >> 1, hash);
            const int mode = GetLightProbeMode(pass.probes, node, false);
            const SubShader& subShader = *entry.shader->GetShaderImpl()->subShaders[size_t(sub)];
            for (ShaderPass* shaderPass : subShader.passes)
            {
                if (shaderPass->lightModeIndex != kLightModePrePassBase || PassDisabled(*shaderPass, *material))
                    continue;
                const DeferredDrawStateKey key = MakeDeferredDrawStateKey(material, entry, shaderPass, sub, node, mode, pass.layers);
                // While key, sheet and probes stay the same, draws only join the batch. The sort
                // in RenderLightPrePass puts like entries together to make such runs long.
                if (!hasPrevious || newProbes || CompareDrawStateKeys(previous, key) != 0 || !SameCustomProperties(previousSheet, previousHash, sheet, hash))
                {
                    // Sends the queued draws while their state is still set.
                    batcher.Flush();
                    ApplyDrawFlags(device, passContext, key.flags);
                    // Cleared before applying: if the pass fails, a later entry with the old key
                    // must not match, as the flags have already changed.
                    hasPrevious = false;
                    if (!batcher.ApplyPass(passContext, *material, entry.shader, *shaderPass, false, node.drawFlags))
                        continue;
                    // Comes after ApplyPass, with the reference from the key, so each batch
                    // carries its own stencil value.
                    device.SetStencilState(stencil, int(key.stencilRef));
                    previous = key;
                    previousSheet = sheet;
                    previousHash = hash;
                    hasPrevious = true;
                    newProbes = false;
                }
                batcher.Add(RenderNodeBatcher::DrawEntry{ entry.nodeIndex, int32_t(entry.subMeshIndex) });
            }
        }
        // Sends the last batch; the keywords and stencil switch must stay as they are until then.
        batcher.Finish();
        // The batcher may leave these on, and later draws through the shared context would inherit
        // them.
        passContext.m_Keywords.Disable(kKeywordInstancingOn);
        passContext.m_Keywords.Disable(kKeywordProceduralInstancingOn);
        passContext.m_ApplyStencilState = applyStencil;
        // Runs after the switches are restored, so the command buffers see the context as the
        // caller left it.
        events.ExecuteCommandBuffers(kCameraEventAfterGBuffer, ~0u, passContext, pass.context.queue);
        device.EndProfileEvent();
        return normals;
    }

    // Renderer 8's own depth of the pre-pass objects ("Deferred BasePassDepth").
    RenderTexture* RenderPrePassBaseDepth(PrePass& pass, const dynamic_array<RenderObjectEntry>& entries, ShaderPassContext& passContext)
    {
        GfxDevice& device = GetGfxDevice();
        RenderTexture* depth =
            TakeDeferredTemporary(kBuiltinTemporaryBasePassDepth, pass.camera.GetPixelRectRounded(true), 2, kFormatDepthAuto, "Deferred BasePassDepth");
        // The caller then tries CreateDeferredDepthTexture instead.
        if (depth == nullptr)
            return nullptr;
        RenderTexture::SetActive(depth, 0, -1);
        device.Clear(kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        SetCameraViewKeepingEyes(device, pass.context.worldToCamera);
        const RenderNodeQueue& queue = *pass.context.queue;
        for (const RenderObjectEntry& entry : entries)
        {
            // No batcher is used here: fade, winding and matrix are set for each node, and the
            // node's own draw function is called directly.
            const int32_t sub = PrePassSubShader(entry);
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            const SharedMaterialData* material = node.materials[entry.materialSlot2 >> 1].sharedData;
            if (sub < 0 || material == nullptr || node.draw == nullptr)
                continue;
            SetLODFadeDirect(device, passContext.m_Keywords, node.lodFade);
            SetWorldTransformSign(device, (node.transformType & kNegativeScaleBit) != 0);
            for (ShaderPass* shaderPass : entry.shader->GetShaderImpl()->subShaders[size_t(sub)]->passes)
            {
                if (shaderPass->lightModeIndex != kLightModePrePassBase)
                    continue;
                // Returns the vertex channels the pass needs, which the draw call takes, or -1
                // when there is nothing to draw with.
                const int32_t channels = ApplySharedMaterialPass(*material, passContext, entry.shader, *shaderPass, nullptr);
                if (channels == -1)
                    continue;
                device.SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
                node.draw(queue, entry.nodeIndex, uint32_t(channels), int32_t(entry.subMeshIndex));
            }
        }
        return depth;
    }

    // Draws the entries a second time into the camera's target, now with lightmaps, light probes
    // and the light buffer. Entries the geometry pass forwarded are skipped by the same test.
    void RenderPrePassFinal(PrePass& pass, const dynamic_array<RenderObjectEntry>& entries, RenderTexture* lightBuffer, ShaderPassContext& passContext)
    {
        ProfilerMarkerScope marker(s_FinalMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_FinalMarker.name);
        device.SetUserBackfaceMode(pass.userBackface);
        // Earlier stages bound their own textures, so the target and viewport are set again before
        // the camera's clear.
        pass.camera.SetActiveTargetBuffers();
        device.SetViewport(pass.camera.GetPixelRectRounded(true));
        pass.camera.Clear();
        Texture* light = lightBuffer;
        if (light == nullptr)
            light = pass.hdr ? static_cast<Texture*>(GetBlackTexture()) : static_cast<Texture*>(GetWhiteTexture());
        SetGlobalTexture(passContext, GetProperties().lightBuffer, light);
        RenderingEvents& events = pass.camera.GetRenderingEvents();
        events.ExecuteCommandBuffers(kCameraEventBeforeFinalPass, ~0u, passContext, pass.context.queue);
        SetCameraViewKeepingEyes(device, pass.context.worldToCamera);
        SharedLightmapSettingsData* lightmapData = nullptr;
        // Bindings for the case without lightmap settings; replaced below when there are some.
        LightmapBindingData lightmaps = GetLightmapBindingData(nullptr);
        if (LightmapSettings* settings = GetLightmapSettingsPtr())
        {
            // Acquired for the whole loop because the bindings are made from it; the matching
            // Release comes after the batcher has finished.
            lightmapData = settings->AcquireSharedData();
            lightmaps = GetLightmapBindingData(lightmapData);
        }
        const RenderNodeQueue& queue = *pass.context.queue;
        RenderNodeBatcher batcher(device, queue, false, true, false);
        SHProbeState sh(batcher, passContext);
        LightmapSTState lightmapST(batcher);
        LODFadeState lodFade(batcher);
        ProxyVolumeRenderData volume;
        InitDefaultProxyVolumeRenderData(volume);
        const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager();
        const ShaderPass* previousPass = nullptr;
        const SharedMaterialData* previousMaterial = nullptr;
        // These starting values never cause a false match, since previousPass is null and the
        // comparison tests the pass first.
        uint32_t previousFlags = 0, previousLightmaps = ~0u, previousHash = 0;
        const ShaderPropertySheet* previousSheet = nullptr;
        for (const RenderObjectEntry& entry : entries)
        {
            const int32_t sub = PrePassSubShader(entry);
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            const SharedMaterialData* material = node.materials[entry.materialSlot2 >> 1].sharedData;
            if (sub < 0 || material == nullptr)
                continue;
            uint32_t hash = 0;
            const ShaderPropertySheet* sheet = CustomPropertiesOf(node, entry.materialSlot2 >> 1, hash);
            lightmapST.Set(node);
            lodFade.Set(node.lodFade);
            if (volumes != nullptr)
                GetProxyVolumeRenderData(volumes->GetRenderData(), RenderNode::GetProxyVolumeIndex(node), volume);
            SetupPerDrawSH(sh, pass.probes, volume, GetLightProbeMode(pass.probes, node, false), node, sheet);
            // Bits 0 to 14 hold the sub-shader, 15 the mirrored winding, 16 a running LOD fade and
            // 18 procedural instancing. Sub-shader 1, mirrored and fading, gives 0x1 + 0x8000 +
            // 0x10000 = 0x18001.
            uint32_t flags = uint32_t(sub) & 0x7FFFu;
            if ((node.transformType & kNegativeScaleBit) != 0)
                flags |= 1u << 15;
            if (node.lodFade > 0.0f)
                flags |= 1u << 16;
            if ((node.drawFlags & kRenderNodeProceduralInstancing) != 0)
                flags |= 1u << 18;
            for (ShaderPass* shaderPass : entry.shader->GetShaderImpl()->subShaders[size_t(sub)]->passes)
            {
                if (shaderPass->lightModeIndex != kLightModePrePassFinal || PassDisabled(*shaderPass, *material))
                    continue;
                // Lightmaps are bound per batch, so the node's lightmap word has to match along
                // with pass, material, flags and custom properties.
                const bool same = shaderPass == previousPass && material == previousMaterial && flags == previousFlags && LightmapWord(node) == previousLightmaps &&
                    SameCustomProperties(previousSheet, previousHash, sheet, hash);
                if (!same)
                {
                    batcher.Flush();
                    ApplyDrawFlags(device, passContext, flags);
                    SetupLightmaps(device, lightmaps, LightmapIndices{ node.lightmapIndex, node.lightmapIndexDynamic }, passContext.m_Keywords, false);
                    // Forgets the old pass before applying the new one, so after a failure the
                    // next draw applies its state afresh.
                    previousPass = nullptr;
                    if (!batcher.ApplyPass(passContext, *material, entry.shader, *shaderPass, false, node.drawFlags))
                        continue;
                    previousPass = shaderPass;
                    previousMaterial = material;
                    previousFlags = flags;
                    previousLightmaps = LightmapWord(node);
                    previousSheet = sheet;
                    previousHash = hash;
                }
                batcher.Add(RenderNodeBatcher::DrawEntry{ entry.nodeIndex, int32_t(entry.subMeshIndex) });
            }
        }
        // Has to precede the Release below, since queued draws may still use the lightmaps.
        batcher.Finish();
        passContext.m_Keywords.Disable(kKeywordInstancingOn);
        passContext.m_Keywords.Disable(kKeywordProceduralInstancingOn);
        if (lightmapData != nullptr)
            lightmapData->Release();
        events.ExecuteCommandBuffers(kCameraEventAfterFinalPass, ~0u, passContext, pass.context.queue);
        device.EndProfileEvent();
    }
}

// Sort order of the opaque entries: the deferred order first, then a tie-break for nodes without
// sub-meshes.
bool PrePassEntryLess(const RenderNodeQueue& queue, bool distanceSort, const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    if (CompareDeferredEntries(queue, distanceSort, a, b))
        return true;
    // Asking in both directions separates "b goes first" from a tie; only a tie reaches the test
    // below.
    if (CompareDeferredEntries(queue, distanceSort, b, a))
        return false;
    const RenderNode& na = queue.GetNode(a.nodeIndex);
    const RenderNode& nb = queue.GetNode(b.nodeIndex);
    if (na.subMeshCount != 0 || nb.subMeshCount != 0)
        return false;
    // Larger values go first: 5 sorts before 3. Equal values return false both ways, as std::sort
    // requires.
    return na.probeIndices[2] > nb.probeIndices[2];
}

// Runs the path for the context's camera. It reorders opaque in place, appends to forward what the
// caller must draw itself, and reports the depth and normals textures through out.
void RenderLightPrePass(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& forward,
                        CullResults& results, DeferredShadingOutput& out)
{
    using namespace PrePassDetail;
    // Reset first, so a return without a camera leaves no results from an earlier render.
    out = DeferredShadingOutput();
    if (context.camera == nullptr)
        return;
    Camera& camera = *context.camera;
    // Taken while the camera is known to exist. Later checks look this id up and compare pointers,
    // which never dereferences a camera that may have been destroyed.
    const int32_t cameraID = camera.GetInstanceID();
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();
    const Properties& ids = GetProperties();
    PrePass pass(context, camera, results);
    pass.probes.Init(GetLightmapSettingsPtr(), GetRenderSettings());
    const bool distanceSort = DeferredDistanceSort(camera.GetOpaqueSortMode());
    const RenderNodeQueue& queue = *context.queue;
    std::sort(opaque.begin(), opaque.end(),
              [&queue, distanceSort](const RenderObjectEntry& a, const RenderObjectEntry& b) { return PrePassEntryLess(queue, distanceSort, a, b); });
    const Vector4f fade = SetDeferredLightingGlobals(results);
    device.SetBuiltinVector(ids.lightmapFade, fade);

    pass.cameraTarget = camera.GetCurrentTargetTexture();
    const CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
    // HDR needs both the stack's setting and a target texture; straight to the back buffer the LDR
    // form is used.
    pass.hdr = stack != nullptr && stack->IsHDR() && pass.cameraTarget != nullptr;
    pass.depthSurface = pass.cameraTarget != nullptr ? pass.cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    const ActiveLights& lights = results.activeLights;
    BuildLightLayerStencilMap(pass.layers, GetLayersExcludedByLights(lights));
    const QualitySettings* quality = GetQualitySettingsPtr();
    // With a far plane of 1000 and a shadow distance of 150 the result is 150. Without quality
    // settings it is 0.
    pass.shadowDistance = std::min(camera.GetFar(), quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f);
    const Matrix4x4f& view = context.worldToCamera;
    // The view matrix's third row negated, because view space looks down negative z: an identity
    // view gives (0, 0, -1).
    pass.viewAxis = Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));

    MinMaxAABB receivers(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    RenderTexture* normals = RenderPrePassGeometry(pass, opaque, forward, receivers, passContext);
    // The command buffers run in the geometry pass may have destroyed the camera, so it is checked
    // before its next use.
    if (Object::IDToPointer(cameraID) != &camera)
        return;
    out.depthNormals = normals;
    // Still infinite when no receiver was in range; the empty box is then passed on unchanged.
    if (receivers.m_Min.x != kInfinity)
    {
        // Gives flat receivers some thickness: a floor with y from 0 to 0 becomes -0.01 to 0.01.
        const Vector3f growth(0.01f, 0.01f, 0.01f);
        receivers.m_Min = receivers.m_Min - growth;
        receivers.m_Max = receivers.m_Max + growth;
    }
    DeferredActiveLights active;
    BuildDeferredActiveLights(active, lights, results, &camera.GetPersistentShadowMaps(), receivers);
    // Scheduling a shadow map may run scripts.
    if (Object::IDToPointer(cameraID) != &camera)
    {
        // From here on each way out has to release the active lights.
        ReleaseDeferredActiveLights(active);
        return;
    }

    const GraphicsCaps& caps = GetGraphicsCaps();
    RenderTexture* baseDepth = nullptr;
    // On this renderer the objects are drawn once more into a depth texture of their own, which
    // then takes the place of the one created below.
    if (device.GetRenderer() == GfxDeviceRenderer::kOpenGLES20)
    {
        baseDepth = RenderPrePassBaseDepth(pass, opaque, passContext);
        out.createdDepth = baseDepth != nullptr;
    }
    // hasMain is tested first because active.main is only meaningful with it.
    const bool mainShadowed = active.hasMain && active.main.light->type == kLightDirectional && active.main.light->light->m_Shadows.m_Type != 0;
    // Forward objects were not in the geometry pass, so they are added to the depth here, for the
    // main light's shadows or for a camera that asks for a depth texture.
    if (caps.hasRenderToDepthTexture && (mainShadowed || (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0))
        RenderForwardObjectsToDepthForDeferred(context, results, baseDepth != nullptr ? baseDepth : normals,
                                               baseDepth != nullptr ? baseDepth->GetDepthSurface() : pass.depthSurface, forward, passContext);
    // The depth is settled after the forward objects were drawn, so a texture created from the
    // depth surface includes them.
    RenderTexture* depth = baseDepth;
    if (depth == nullptr)
    {
        depth = CreateDeferredDepthTexture(camera, pass.depthSurface);
        out.createdDepth = depth != nullptr;
    }
    // Without a texture made here, the camera's existing one is reported and createdDepth stays
    // false.
    out.depth = depth != nullptr ? depth : camera.GetDepthTexture();
    if (depth != nullptr && caps.hasRenderToDepthTexture)
    {
        SetGlobalTexture(passContext, ids.depth, depth);
        SetGlobalTexture(passContext, ids.lastDepth, depth);
    }

    // The lights; a material-less render skips the lighting, fake buffer included.
    RenderTexture* lightBuffer = nullptr;
    // With no material lightBuffer stays null, and the final pass binds its plain black or white
    // texture.
    if (Material* material = PrePassMaterial())
    {
        const RectInt pixels = camera.GetPixelRectRounded(true);
        const bool anyLight = active.hasMain || !active.lights.empty();
        // The colour for no light: black in HDR, white otherwise.
        const ColorRGBAf clear = pass.hdr ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        const uint32_t format = pass.hdr ? GetGraphicsCaps().defaultHDRFormat : uint32_t(kFormatRGBA8_UNorm);
        if (anyLight)
        {
            lightBuffer = TakeDeferredTemporary(kBuiltinTemporaryLightBuffer, pixels, 0, format, "Light Buffer");
            if (lightBuffer != nullptr)
            {
                RenderSurfaceBase* color = lightBuffer->GetColorSurface();
                // Only the colour is marked as cleared. The depth surface still holds the geometry
                // pass's depth and stencil, which must survive for the lights.
                SetActiveRenderTargets(1, &color, pass.depthSurface, lightBuffer, 0, -1, 0, kBindColorCleared);
                device.Clear(kClearColor, clear, 1.0f, 0);
                DeferredLightingSetup lighting;
                lighting.camera = &camera;
                lighting.material = material;
                lighting.lightBuffer = lightBuffer;
                lighting.cameraTarget = pass.cameraTarget;
                lighting.depthSurface = pass.depthSurface;
                lighting.normals = normals;
                lighting.hdr = pass.hdr;
                lighting.shadowFade = fade;
                lighting.layers = &pass.layers;
                lighting.shadowCullData = results.shadowCullData;
                lighting.lightPrePass = true;
                lighting.userBackface = pass.userBackface;
                lighting.pass = pass.hdr ? 1 : 0;
                RenderDeferredLighting(lighting, active, passContext);
                // Lighting can also run outside code, so the camera is looked up again.
                if (Object::IDToPointer(cameraID) != &camera)
                {
                    ReleaseDeferredActiveLights(active);
                    return;
                }
            }
        }
        // Set after the lights have used the original fade: x and y stay, z and w become 1 for the
        // final pass.
        device.SetBuiltinVector(ids.lightmapFade, Vector4f(fade.x, fade.y, 1.0f, 1.0f));
        // Reached with no lights or when the full-size buffer could not be had. A 16 by 16 texture
        // in the no-light colour suffices, as it is uniform.
        if (lightBuffer == nullptr)
        {
            lightBuffer = TakeDeferredTemporary(kBuiltinTemporaryLightBuffer, RectInt{ 0, 0, 16, 16 }, 0, kFormatRGBA8_UNorm, "Fake Light Buffer");
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer, 0, -1);
                device.Clear(kClearColor, clear, 1.0f, 0);
            }
        }
    }
    if (camera.GetClearStencilAfterLightingPass())
    {
        // The light buffer may still be bound, so the camera's buffers come back first; otherwise
        // the wrong surface would be cleared.
        camera.SetActiveTargetBuffers();
        device.Clear(kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }

    RenderPrePassFinal(pass, opaque, lightBuffer, passContext);
    // The final pass runs command buffers too, so the camera is checked once more.
    if (Object::IDToPointer(cameraID) != &camera)
    {
        ReleaseDeferredActiveLights(active);
        return;
    }
    if ((camera.GetDepthTextureMode() & kDepthTextureDepthNormals) != 0)
    {
        ProfilerMarkerScope marker(s_CombineMarker);
        out.depthNormals = CombineDepthNormalsTexture(camera, passContext);
        // Returns drawing to the camera's own target after the combine step.
        camera.SetActiveTargetBuffers();
    }
    else
    {
        // The pre-pass normals were reported earlier for the stages between; a camera that did not
        // ask for the combined texture gets none.
        out.depthNormals = nullptr;
    }
    // Leaves the camera's view and winding set for whatever draws next, such as the forward
    // entries.
    SetCameraViewKeepingEyes(device, context.worldToCamera);
    device.SetUserBackfaceMode(pass.userBackface);
    ReleaseDeferredActiveLights(active);
}
