/*
 * Draws a camera's opaque objects with deferred shading: surface data goes into four or five
 * G-buffer targets, lights and reflections are added from it, and the result ends up in the camera
 * target. RenderDeferredShading drives the passes. Two chained jobs sort the entries and split
 * them between the G-buffer and the caller's forward list, and the G-buffer pass waits for them
 * before it draws. Forward objects' depth, the depth copy, reflections, lighting and the final
 * pass follow in that order, since they read what came before. The state of one render lives in a
 * DeferredRenderLoop, whose destructor waits for the jobs; the stencil values written with the
 * G-buffer carry coverage and light layers to later passes. After steps that can run scripts, the
 * camera is looked up by ID again before it is used.
 */
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/DeferredLightPass.h"
#include "Runtime/Rendering/Loops/DeferredReflections.h"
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
#include "Runtime/Rendering/Loops/ReplacementRenderLoop.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/ColorSpace.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace DeferredDetail
{
    // The names of the G-buffer and final pass markers also go to the device as profile events.
    const ProfilerMarker s_GBufferMarker(0, "RenderDeferred.GBuffer");
    const ProfilerMarker s_FinalPassMarker(0, "RenderDeferred.FinalPass");
    const ProfilerMarker s_CopyDepthMarker(0, "RenderDeferred.CopyDepth");
    const ProfilerMarker s_ForwardToDepthMarker(0, "RenderDeferred.ForwardObjectsToDepth");
    const ProfilerMarker s_CombineMarker(0, "RenderDeferred.CombineDepthNormals");

    // The sub-shader path of "DEFERRED" passes, and its light mode.
    constexpr int kPathDeferred = 4;
    constexpr int32_t kLightModeDeferred = 10;
    constexpr int kKeywordStereoCubemap = 31;
    // A bit of RenderNode::transformType; MakeDeferredDrawStateKey turns it into bit 15 of the
    // key's flags.
    constexpr uint32_t kNegativeScaleBit = 1u << 2;
    // Bits for GfxDevice::Clear. kClearAll is colour 1, depth 2 and stencil 4 together.
    constexpr uint32_t kClearColor = 1, kClearStencil = 4, kClearAll = 7;
    // A value of Camera::GetClearFlags, compared whole. It shares the number 4 with kClearStencil
    // but is not a bit for GfxDevice::Clear.
    constexpr uint32_t kClearFlagsNothing = 4;
    // Activation flags of the G-buffer's binding: the camera's viewport kept and the colour (5),
    // or colour and depth (13), not loaded since the binding clears them.
    constexpr uint32_t kBindKeepDepth = 5, kBindClearAll = 13;
    // Slots 0 to 3 belong to every render; slot 4 is used only when the shadow mask gets a target
    // of its own.
    constexpr int kGBufferCount = 5;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Added on both ends of each axis of the receiver bounds, in world units.
    constexpr float kReceiverGrowth = 0.01f;

    // Lives across renders and hands out the material for the shader it is given.
    KeptShaderMaterial s_DeferredMaterial;

    struct Properties
    {
        int32_t gbuffer[kGBufferCount] = { GetPropertyId("_CameraGBufferTexture0"), GetPropertyId("_CameraGBufferTexture1"),
                                           GetPropertyId("_CameraGBufferTexture2"), GetPropertyId("_CameraGBufferTexture3"),
                                           GetPropertyId("_CameraGBufferTexture4") };
        int32_t depth = GetPropertyId("_CameraDepthTexture");
        int32_t lastDepth = GetPropertyId("_LastCameraDepthTexture");
        int32_t lightBuffer = GetPropertyId("_LightBuffer");
        int32_t stencilNonBackground = GetPropertyId("_StencilNonBackground");
        int fadeCenterAndType = BuiltinVectorParamIndex("trelm_ShadowFadeCenterAndType");
        int ambient = BuiltinVectorParamIndex("trelm_Ambient");
        int lightmapFade = BuiltinVectorParamIndex("trelm_LightmapFade");
    };

    // Built on the first call rather than at program start, so the property names are not looked
    // up during static initialisation.
    const Properties& GetProperties()
    {
        static const Properties properties;
        return properties;
    }

    // The sign and the upper seven exponent bits of a float, which puts distances into coarse
    // steps of a factor of four. From 2 up to just below 8 the result is 0x40, and at 8 it becomes
    // 0x41. Negative values have the top bit set and so compare above positive ones.
    uint32_t TopByte(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits >> 24;
    }

    // Looking at x is enough: the box starts inverted on all three axes, and Grow changes them
    // together.
    bool IsEmpty(const MinMaxAABB& box) { return box.m_Min.x == kInfinity && box.m_Max.x == -kInfinity; }

    // Starting from the inverted infinite box, the first call yields exactly the added box, so no
    // special first case is needed.
    void Grow(MinMaxAABB& box, const AABB& add)
    {
        const Vector3f min = add.GetMin(), max = add.GetMax();
        box.m_Min = Vector3f(std::min(box.m_Min.x, min.x), std::min(box.m_Min.y, min.y), std::min(box.m_Min.z, min.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, max.x), std::max(box.m_Max.y, max.y), std::max(box.m_Max.z, max.z));
    }

    // The sRGB curve to linear, for example 0.5 to about 0.214. Values up to 0.04045, negative
    // ones included, take the straight segment; 1 stays exactly 1; brighter colours follow a plain
    // 2.2 power, so 2 becomes about 4.59.
    float LinearChannel(float c)
    {
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return std::pow((c + 0.055f) / 1.055f, 2.4f);
        if (c == 1.0f)
            return 1.0f;
        return std::pow(c, 2.2f);
    }

    // Writes into the pass context's properties, so passes applied later with this context find
    // the texture under that name.
    void SetGlobalTexture(ShaderPassContext& context, int32_t property, Texture* texture)
    {
        ShaderTexturePropertyName name;
        name.name = property;
        context.m_Properties.SetTextureWithDimension(name, texture);
    }

    // The setting's shader when the feature is on.
    Shader* BuiltinShader(int kind)
    {
        GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kind);
        // Mode 0 switches the feature off even when a shader is assigned.
        return setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
    }

    // The active sub-shader's pass count of the shader.
    size_t PassCount(const Shader& shader)
    {
        const ShaderImpl* impl = shader.GetShaderImpl();
        const int32_t active = shader.GetActiveSubShaderIndex();
        // A shader without an implementation or without a usable active sub-shader counts as
        // having no passes, which makes DeferredMaterial refuse it.
        if (impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
            return 0;
        return impl->subShaders[size_t(active)]->passes.size();
    }

    // The deferred shading material (two passes), or null.
    Material* DeferredMaterial()
    {
        Shader* shader = BuiltinShader(GraphicsSettings::kDeferredShading);
        // RenderDeferredFinalPass indexes pass 1 of the active sub-shader without checking, so a
        // shader with fewer than two passes has to be turned away here. The whole deferred render
        // is then skipped.
        if (shader == nullptr || PassCount(*shader) < 2)
            return nullptr;
        return s_DeferredMaterial.For(*shader);
    }

    bool PassDisabled(const ShaderPass& pass, const SharedMaterialData& material)
    {
        // The material lists its disabled passes by light mode tag, not by index, so the index is
        // translated first. An index outside the table becomes tag 0.
        const int32_t tag = pass.lightModeIndex >= 0 && pass.lightModeIndex < kLightModeCount ? kLightModeValueIDs[pass.lightModeIndex] : 0;
        for (int32_t disabled : material.m_DisabledPasses)
            if (disabled == tag)
                return true;
        return false;
    }

    // The custom sheet the entry's material slot draws with and its content hash.
    void CustomPropertiesOf(const RenderNode& node, uint32_t slot, const ShaderPropertySheet*& sheet, uint32_t& hash)
    {
        // The flag says how to read customProperties: with it, an array with one sheet and hash
        // per material slot; without it, a single sheet for the whole object, and the info word
        // itself is the hash.
        if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) != 0)
        {
            const RenderNodeCustomProperties& entry = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot];
            sheet = entry.sheet;
            hash = entry.hash;
            return;
        }
        sheet = static_cast<const ShaderPropertySheet*>(node.customProperties);
        hash = node.customPropertiesInfo;
    }

    // The cheap tests go first: the same pointer (two nulls included) is equal, different hashes
    // are not. Equal hashes alone prove nothing, so the contents decide last.
    bool SameCustomProperties(const ShaderPropertySheet* a, uint32_t hashA, const ShaderPropertySheet* b, uint32_t hashB)
    {
        if (a == b)
            return true;
        if (hashA != hashB || a == nullptr || b == nullptr)
            return false;
        return a->HasSameContent(*b);
    }

    // One deferred render: the sorted entries, what preparing them decided, the material and
    // what the passes share.
    struct DeferredRenderLoop
    {
        RenderLoopContext& context;
        Camera& camera;
        CullResults& results;
        Material& material;
        // A copy of the caller's opaque list, because the sort job reorders it in place.
        dynamic_array<RenderObjectEntry> entries { kMemTempJobAlloc };
        DeferredPreparation preparation;
        ProbeSamplingContext probes;
        // Holds a reference taken in RenderDeferredGBuffer and given back by the destructor; null
        // until then and when there are no lightmap settings.
        SharedLightmapSettingsData* lightmapData = nullptr;
        LightmapBindingData lightmaps = GetLightmapBindingData(nullptr);
        // The winding mode the render draws in (a cube capture's on some devices).
        bool userBackface = GetGfxDevice().GetBuiltinState().userBackface;
        // Without mixed lights it stays at none. With them it becomes target 4, or unavailable
        // when the device has fewer than five render targets.
        int32_t shadowMaskMode = kDeferredShadowMaskNone;
        bool reflectionsEnabled = false;
        bool dynamicBatching = false;
        bool hdr = false;
        // Null when the camera draws to the back buffer.
        RenderTexture* cameraTarget = nullptr;
        RenderSurfaceBase* depthSurface = nullptr;
        // Indexed by slot. A slot can be null: 3 in an HDR render, 4 without a shadow mask target,
        // or one whose texture was refused.
        RenderTexture* gbuffer[kGBufferCount] = {};
        // The number of slots in use, 4 or 5, counting the HDR camera target that stands in for
        // slot 3.
        int targetCount = 0;
        // The sort and preparation jobs over entries and preparation.
        DeferredObjectsJobData jobs;
        // Completes after both jobs. Until it is synced, entries, preparation and the caller's
        // forward list belong to the jobs.
        JobFence prepareFence;

        DeferredRenderLoop(RenderLoopContext& loopContext, CullResults& cull, Material& deferredMaterial)
            : context(loopContext), camera(*loopContext.camera), results(cull), material(deferredMaterial)
        {
        }
        ~DeferredRenderLoop()
        {
            // However the render ends, the jobs are done with the entries first.
            SyncFence(prepareFence);
            // Null when the render ended before the lightmaps were acquired.
            if (lightmapData != nullptr)
                lightmapData->Release();
        }
    };

    void SortJob(void* data) { SortDeferredObjectsJob(static_cast<DeferredObjectsJobData*>(data)); }
    void PrepareJob(void* data) { PrepareDeferredObjectsJob(static_cast<DeferredObjectsJobData*>(data)); }

    // A point-filtered built-in temporary of the stack, created; null when refused.
    RenderTexture* TakeBuiltin(int kind, const RectInt& pixels, int depthFormat, uint32_t format, const char* name)
    {
        // The texture belongs to the current stack, so callers use it without releasing it.
        // Without a stack there is nothing to take it from.
        CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
        if (stack == nullptr)
            return nullptr;
        RenderTexture* texture = stack->GetOrCreateTemporaryBuiltin(kind, pixels.width, pixels.height, depthFormat, int(format), 0, 0, 1);
        if (texture == nullptr || (!texture->IsCreated() && !texture->Create()))
            return nullptr;
        texture->SetName(name);
        // Only a texture with another filter is written to, so one that already has point
        // filtering is not updated again.
        if (texture->GetSettings().m_FilterMode != TextureSettings::kFilterPoint)
        {
            texture->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterPoint;
            texture->ApplySettings();
        }
        return texture;
    }

    // The compare passes for both faces, and the write mask limits which stencil bits a draw may
    // change. The reference is not part of the state: it is given per draw from
    // DeferredDrawStateKey::stencilRef.
    GfxStencilState GBufferStencilState()
    {
        GfxStencilState state;
        state.enabled = true;
        state.readMask = 0xFF;
        state.writeMask = uint8_t(kDeferredGBufferStencilWriteMask);
        state.frontCompare = state.backCompare = kCompareAlways;
        state.frontPass = state.backPass = 2;
        return state;
    }

    // The G-buffer draws of the entries (one chunk: the devices record on the calling thread).
    void RenderDeferredGBufferChunk(DeferredRenderLoop& loop, ShaderPassContext& passContext, const DeviceStencilState* stencil)
    {
        GfxDevice& device = GetGfxDevice();
        const RenderNodeQueue& queue = *loop.context.queue;
        RenderNodeBatcher batcher(device, queue, loop.dynamicBatching, true, false);
        LightmapSTState lightmapST(batcher);
        LODFadeState lodFade(batcher);
        SHProbeState sh(batcher, passContext);
        ProbesOcclusionState occlusion(batcher);
        const RenderSceneSnapshot* snapshot = loop.context.snapshot;
        ReflectionProbeDrawState reflections(batcher, snapshot != nullptr ? &snapshot->defaultReflectionProbes : nullptr);
        ReflectionProbeSample reflection;
        if (loop.reflectionsEnabled)
        {
            // The reflections pass draws the probes: no object samples one of its own.
            ReflectionProbeSample black;
            // A black cube with zero decode values in each slot contributes no reflection, so the
            // light added later by the reflections pass is not counted twice.
            for (ReflectionProbeSlot& slot : black.slots)
            {
                slot.texture = GetBlackCubeTextureID();
                slot.hdrDecodeValues = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
            }
            reflections.Set(black);
        }
        else if (snapshot != nullptr)
        {
            reflections.Set(snapshot->defaultReflectionProbes);
        }
        ProxyVolumeRenderData volume;
        InitDefaultProxyVolumeRenderData(volume);
        const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager();
        // The stencil belongs to this loop: each applied pass is followed by the G-buffer state
        // with its own reference. The context's stencil handling is therefore off during the loop,
        // and its old value returns at the end.
        const bool applyStencil = passContext.m_ApplyStencilState;
        passContext.m_ApplyStencilState = false;

        // The state of the last pass that was applied successfully. It means something only while
        // hasPrevious is true.
        DeferredDrawStateKey previous;
        const ShaderPropertySheet* previousSheet = nullptr;
        uint32_t previousHash = 0;
        uint32_t previousLightmaps = ~0u;
        bool hasPrevious = false;
        const DeferredPreparation& preparation = loop.preparation;
        for (size_t i = 0; i < loop.entries.size(); ++i)
        {
            // Skips what PrepareDeferredObjects sent to the forward list; its arrays run parallel
            // to the sorted entries, so the index fits both.
            if ((preparation.forwardFlags[i] & 1) != 0 || preparation.subShaders[i] < 0)
                continue;
            const RenderObjectEntry& entry = loop.entries[i];
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            // The material slot sits above the lowest bit of materialSlot2: a value of 5 means
            // slot 2.
            const SharedMaterialData* material = node.materials[entry.materialSlot2 >> 1].sharedData;
            const ShaderImpl* impl = entry.shader->GetShaderImpl();
            if (material == nullptr || impl == nullptr || size_t(preparation.subShaders[i]) >= impl->subShaders.size())
                continue;
            const SubShader& sub = *impl->subShaders[size_t(preparation.subShaders[i])];
            const ShaderPropertySheet* sheet = nullptr;
            uint32_t hash = 0;
            CustomPropertiesOf(node, entry.materialSlot2 >> 1, sheet, hash);
            const int mode = GetLightProbeMode(loop.probes, node, false);
            lightmapST.Set(node);
            lodFade.Set(node.lodFade);
            // Without a manager, volume keeps the default data set before the loop.
            if (volumes != nullptr)
                GetProxyVolumeRenderData(volumes->GetRenderData(), RenderNode::GetProxyVolumeIndex(node), volume);
            SetupPerDrawSH(sh, loop.probes, volume, mode, node, sheet);
            // Probe occlusion is asked for only when the shadow mask has its target and the object
            // has no lightmap.
            SetupPerDrawProbesOcclusion(occlusion, loop.probes, loop.shadowMaskMode == kDeferredShadowMaskTarget4 && node.lightmapIndex == kDeferredNoLightmap,
                                        mode, node, sheet);
            bool newProbes = false;
            if (snapshot != nullptr && !loop.reflectionsEnabled)
            {
                const ReflectionProbeSample& sample = GetNodeReflectionProbeData(*snapshot, node, entry.nodeIndex, reflection);
                // Draws already collected must go out with the probes they were gathered under, so
                // the batch is flushed before the change. newProbes then forces the pass to be
                // applied again even when the state key has not changed.
                if (reflections.Differs(sample))
                {
                    batcher.Flush();
                    reflections.Set(sample);
                    newProbes = true;
                }
            }
            for (ShaderPass* pass : sub.passes)
            {
                if (pass->lightModeIndex != kLightModeDeferred || PassDisabled(*pass, *material))
                    continue;
                const DeferredDrawStateKey key = MakeDeferredDrawStateKey(material, entry, pass, preparation.subShaders[i], node, mode, preparation.layers);
                // A draw joins the current batch only when the state key, the probes and the
                // custom properties all match; one difference is enough to end the batch.
                const bool same = hasPrevious && !newProbes && CompareDrawStateKeys(previous, key) == 0 &&
                    SameCustomProperties(previousSheet, previousHash, sheet, hash);
                if (!same)
                {
                    // Must come before the state changes below, since the collected draws still
                    // rely on the old state.
                    batcher.Flush();
                    ApplyDrawFlags(device, passContext, key.flags);
                    // Lightmaps are bound again only when the lightmap word changes, and before
                    // the pass is applied because binding them also sets keywords in the context.
                    if (key.lightmaps != previousLightmaps)
                    {
                        SetupLightmaps(device, loop.lightmaps, LightmapIndices{ node.lightmapIndex, node.lightmapIndexDynamic }, passContext.m_Keywords, false);
                        previousLightmaps = key.lightmaps;
                    }
                    // Cleared before the attempt: if the pass cannot be applied, the previous key
                    // no longer describes the device, and the next entry has to apply its state in
                    // full.
                    hasPrevious = false;
                    if (!batcher.ApplyPass(passContext, *material, entry.shader, *pass, false, node.drawFlags))
                        continue;
                    // Set after the pass, with the reference that marks this object's coverage,
                    // lightmapping and light layer.
                    device.SetStencilState(stencil, int(key.stencilRef));
                    previous = key;
                    previousSheet = sheet;
                    previousHash = hash;
                    hasPrevious = true;
                    newProbes = false;
                }
                // Only collects the draw. It goes out with a later Flush or with Finish, possibly
                // merged with its neighbours.
                batcher.Add(RenderNodeBatcher::DrawEntry{ entry.nodeIndex, int32_t(entry.subMeshIndex) });
            }
        }
        // Finish sends the last batch, so it has to precede the resets. Turning the instancing
        // keywords off keeps them from affecting the passes that follow.
        batcher.Finish();
        passContext.m_Keywords.Disable(kKeywordInstancingOn);
        passContext.m_Keywords.Disable(kKeywordProceduralInstancingOn);
        passContext.m_ApplyStencilState = applyStencil;
        // The flags of individual draws can change the winding, so the render's own mode is set
        // again for the next pass.
        device.SetUserBackfaceMode(loop.userBackface);
    }

    // The device's low dynamic range format for the active colour space; 0 means there is none,
    // and the general default format is used.
    uint32_t DefaultColorFormat()
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        const int linear = GetActiveColorSpace() == ColorSpace::Linear ? 1 : 0;
        return caps.defaultLDRFormat[linear] != 0 ? caps.defaultLDRFormat[linear] : caps.defaultFormat;
    }

    // Makes and clears the G-buffer textures, binds them with the camera's depth and draws the
    // deferred entries between the two G-buffer camera events. Clearing and drawing may need
    // different bindings, because some targets need another clear than the rest.
    void RenderDeferredGBuffer(DeferredRenderLoop& loop, ShaderPassContext& passContext)
    {
        ProfilerMarkerScope marker(s_GBufferMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_GBufferMarker.name);
        device.SetUserBackfaceMode(loop.userBackface);
        const DeviceStencilState* stencil = device.CreateStencilState(GBufferStencilState());
        const GraphicsCaps& caps = GetGraphicsCaps();
        const uint32_t defaultFormat = DefaultColorFormat();
        const uint32_t linearFormat = uint32_t(GetLinearFormat(defaultFormat));
        // Ten bits per channel for slots 2 and 3 where the device can render to such a format,
        // otherwise the linear form of the default format.
        const uint32_t normalsFormat = caps.IsFormatSupported(kFormatRGB10A2_UNorm, kFormatUsageRender) ? uint32_t(kFormatRGB10A2_UNorm) : linearFormat;
        const uint32_t formats[kGBufferCount] = { defaultFormat, defaultFormat, normalsFormat, normalsFormat, linearFormat };
        const int kinds[kGBufferCount] = { kBuiltinTemporaryGBuffer0, kBuiltinTemporaryGBuffer1, kBuiltinTemporaryGBuffer2, kBuiltinTemporaryGBuffer3,
                                           kBuiltinTemporaryGBuffer4 };
        const RectInt pixels = loop.camera.GetPixelRectRounded(true);
        RenderSurfaceBase* list[kGBufferCount] = {};
        int listCount = 0;
        for (int t = 0; t < 4; ++t)
        {
            // With HDR the camera target itself collects the light, so slot 3 gets no texture.
            if (t == 3 && loop.hdr)
                break;
            loop.gbuffer[t] = TakeBuiltin(kinds[t], pixels, 0, formats[t], "Deferred GBuffer");
            if (loop.gbuffer[t] != nullptr)
                list[listCount++] = loop.gbuffer[t]->GetColorSurface();
        }
        // A camera that clears nothing keeps the depth and stencil already in its target; just the
        // G-buffer colours are cleared.
        const bool nothing = loop.camera.GetClearFlags() == kClearFlagsNothing;
        const uint32_t clearFlags = nothing ? kClearColor : kClearAll;
        // The G-buffer draws write straight into the HDR camera target, so its background has to
        // be there first. Without HDR the camera's clear waits for the final pass.
        if (loop.hdr)
        {
            loop.camera.SetActiveTargetBuffers();
            loop.camera.Clear();
        }
        loop.targetCount = 4;
        if (loop.shadowMaskMode == kDeferredShadowMaskTarget4)
        {
            loop.gbuffer[4] = TakeBuiltin(kinds[4], pixels, 0, formats[4], "Deferred GBuffer");
            if (loop.gbuffer[4] != nullptr)
            {
                // Slot 4 starts at one and the other textures at zero. A clear gives its single
                // colour to the bound targets, so this one is bound and cleared alone.
                RenderTexture::SetActive(loop.gbuffer[4], 0, -1);
                device.Clear(kClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
                loop.targetCount = 5;
            }
        }
        // This binding serves the clear, so it leaves out the HDR camera target and slot 4, which
        // were cleared above and must keep their contents.
        if (listCount > 0)
        {
            SetActiveRenderTargets(listCount, list, loop.depthSurface, loop.gbuffer[0], 0, -1, 0, nothing ? kBindKeepDepth : kBindClearAll);
            device.Clear(clearFlags, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        }
        // A second binding is needed when slots were left out of the first. With HDR the list
        // holds 3 textures against 4 slots, or 5 with a shadow mask; without either, 4 equals 4
        // and the first binding stays.
        if (listCount < loop.targetCount)
        {
            // The HDR camera target in slot 3, target 4 in slot 4.
            RenderSurfaceBase* all[kGBufferCount] = {};
            int count = 0;
            for (int t = 0; t < loop.targetCount; ++t)
            {
                if (t == 3 && loop.hdr)
                    all[count++] = loop.cameraTarget != nullptr ? loop.cameraTarget->GetColorSurface() : device.GetBackBufferColorSurface();
                else if (loop.gbuffer[t] != nullptr)
                    all[count++] = loop.gbuffer[t]->GetColorSurface();
            }
            // Activation flags 0, unlike the binding for the clear, because the contents cleared
            // above must be kept.
            SetActiveRenderTargets(count, all, loop.depthSurface, loop.gbuffer[0], 0, -1, 0, 0);
        }
        SetCameraViewKeepingEyes(device, loop.context.worldToCamera);
        RenderingEvents& events = loop.camera.GetRenderingEvents();
        events.ExecuteCommandBuffers(kCameraEventBeforeGBuffer, ~0u, passContext, loop.context.queue);
        // Taken after the before-G-buffer command buffers have run. The reference lasts until the
        // loop object is destroyed.
        if (LightmapSettings* settings = GetLightmapSettingsPtr())
        {
            loop.lightmapData = settings->AcquireSharedData();
            loop.lightmaps = GetLightmapBindingData(loop.lightmapData);
        }
        const BuildSettings* build = GetBuildSettingsPtr();
        loop.dynamicBatching = build != nullptr && build->enableDynamicBatching;
        // Waits as late as possible, so that the jobs run alongside the target setup. The chunk
        // and everything after it read the sorted entries and the preparation.
        SyncFence(loop.prepareFence);
        RenderDeferredGBufferChunk(loop, passContext, stencil);
        events.ExecuteCommandBuffers(kCameraEventAfterGBuffer, ~0u, passContext, loop.context.queue);
        device.EndProfileEvent();
    }

    // Brings the light buffer onto the camera target with pass 1 of the deferred material, on top
    // of the camera's cleared background. Runs only without HDR, where the light has a texture of
    // its own.
    void RenderDeferredFinalPass(DeferredRenderLoop& loop, RenderTexture* lightBuffer, ShaderPassContext& passContext)
    {
        ProfilerMarkerScope marker(s_FinalPassMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_FinalPassMarker.name);
        const Properties& ids = GetProperties();
        RenderSurfaceBase* color = loop.cameraTarget != nullptr ? loop.cameraTarget->GetColorSurface() : device.GetBackBufferColorSurface();
        SetActiveRenderTargets(1, &color, loop.depthSurface, loop.cameraTarget, 0, -1, 0, 0);
        device.SetViewport(loop.camera.GetPixelRectRounded(true));
        // Writing with sRGB conversion is off for the whole pass, including the command buffers of
        // its two events; the old setting returns at the end.
        const bool savedSRGB = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        // The bit that every G-buffer draw has in its stencil reference, given to the shader so
        // that its stencil test can tell drawn pixels from background.
        passContext.m_Properties.SetFloat(ids.stencilNonBackground, 0, float(kDeferredStencilCovered));
        loop.camera.Clear(true);
        // White stands in when the light buffer texture was refused, so the shader never samples
        // what an earlier pass left under this name.
        if (lightBuffer != nullptr)
            SetGlobalTexture(passContext, ids.lightBuffer, lightBuffer);
        else
            SetGlobalTexture(passContext, ids.lightBuffer, GetWhiteTexture());
        RenderingEvents& events = loop.camera.GetRenderingEvents();
        events.ExecuteCommandBuffers(kCameraEventBeforeFinalPass, ~0u, passContext, loop.context.queue);
        {
            // The eyes get their own matrices back before the after-final-pass command buffers.
            const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix(), world = device.GetWorldMatrix();
            ScopedStereoEyeMatrices eyes(device);
            // The depth range begins behind the eye at -1 and ends at the far plane, so it
            // contains the quad, which is drawn just beyond the near distance: near 0.3 gives a
            // depth of 0.3003.
            LoadFullScreenOrthoMatrix(device, -1.0f, loop.camera.GetFar());
            device.SetWorldMatrix(Matrix4x4f::identity);
            const SharedMaterialData* data = loop.material.GetSharedMaterialData();
            Shader* shader = loop.material.GetShader();
            const ShaderImpl* impl = shader->GetShaderImpl();
            // Used without checks because DeferredMaterial accepted only a shader whose active
            // sub-shader has at least two passes.
            const SubShader& sub = *impl->subShaders[size_t(shader->GetActiveSubShaderIndex())];
            // A result of -1 means the pass could not be applied. The quad is then skipped, but
            // the matrices below are still restored.
            if (data != nullptr && ApplySharedMaterialPass(*data, passContext, shader, *sub.passes[1], nullptr) != -1)
                DrawFullScreenQuad(device, loop.camera, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1.001f * loop.camera.GetNear());
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(view);
            device.SetWorldMatrix(world);
        }
        events.ExecuteCommandBuffers(kCameraEventAfterFinalPass, ~0u, passContext, loop.context.queue);
        device.SetSRGBWrite(savedSRGB);
        device.EndProfileEvent();
    }
}

// -1 marks a layer without a stencil bit, so a fresh map adds nothing to a stencil reference.
LightLayerStencilMap::LightLayerStencilMap()
{
    std::fill(bitOfLayer, bitOfLayer + 32, -1);
}

// Gives the four lowest layers of the mask the stencil bits 3, 2, 1 and 0, in that order. Mask
// 0x122 holds layers 1, 5 and 8, which get bits 3, 2 and 1.
void BuildLightLayerStencilMap(LightLayerStencilMap& map, uint32_t mask)
{
    map.excludedMask = mask;
    map.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        map.bitOfLayer[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        if (map.count < 4)
            map.bitOfLayer[layer] = 3 - map.count;
        // Counts past four as well, so a count above four tells that some layers of the mask got
        // no bit.
        ++map.count;
    }
}

// Finds the layers that at least one light leaves out: the masks are combined with AND, and what
// drops out is the answer. If one light covers all layers and another all but layer 8, the result
// has bit 8 set.
uint32_t GetLayersExcludedByLights(const ActiveLights& lights)
{
    uint32_t all = ~0u;
    bool any = false;
    for (const ActiveLight& light : lights.lights)
    {
        // A light with an empty mask is passed over; counting it would mark all 32 layers as
        // excluded.
        if (light.cullingMask == 0)
            continue;
        all &= light.cullingMask;
        any = true;
    }
    return any ? ~all : 0u;
}

// The stencil bits of pixels this light must not touch. With layers 1, 5 and 8 on bits 3, 2 and 1,
// a light that leaves out layer 5 gets bit 2, the value 4. A layer without a bit adds nothing.
uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilMap& map)
{
    uint32_t bits = 0;
    const uint32_t excluded = ~cullingMask & map.excludedMask;
    for (int layer = 0; layer < 32; ++layer)
        if ((excluded & (1u << layer)) != 0 && map.bitOfLayer[layer] >= 0)
            bits |= 1u << map.bitOfLayer[layer];
    return bits;
}

// Modes 1 and 2 force sorting by distance on and off. In other modes the GPU decides: one that
// removes hidden surfaces itself gains little from drawing near objects first.
bool DeferredDistanceSort(int opaqueSortMode)
{
    if (opaqueSortMode == 1)
        return true;
    if (opaqueSortMode == 2)
        return false;
    return !GetGraphicsCaps().gles.hasHiddenSurfaceRemovalGpu;
}

// True only for the OpenGL renderers that can both render to a depth texture and blit
// framebuffers. Elsewhere the deferred passes read the camera's own depth texture.
bool DeferredCopiesDepth()
{
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (renderer == GfxDeviceRenderer::kOpenGLES3x || renderer == GfxDeviceRenderer::kOpenGLCore) && caps.hasRenderToDepthTexture &&
        caps.gles.hasBlitFramebuffer;
}

// Copies the depth so that shaders can read it while the original stays bound for depth and
// stencil tests. Call it once the geometry that should appear in the copy has been drawn.
RenderTexture* CreateDeferredDepthTexture(Camera& camera, RenderSurfaceBase* depthSurface)
{
    using namespace DeferredDetail;
    GfxDevice& device = GetGfxDevice();
    if (!DeferredCopiesDepth())
        return nullptr;
    ProfilerMarkerScope marker(s_CopyDepthMarker);
    RenderTexture* depth = TakeBuiltin(kBuiltinTemporaryDeferredDepth, camera.GetPixelRectRounded(true), 2, kFormatDepthAuto, "Deferred Depth");
    // Without a given surface, the depth that is bound now is the source, so the caller's current
    // targets matter.
    RenderSurfaceBase* source = depthSurface != nullptr ? depthSurface : device.GetActiveRenderDepthSurface();
    if (depth == nullptr || source == nullptr)
        return nullptr;
    device.ResolveDepthIntoTexture(source, depth->GetDepthSurface());
    return depth;
}

// Adds forward objects to the depth buffer ahead of the depth copy, so that passes reading the
// copy see them too. A camera that asks for a depth texture gets the whole list; otherwise just
// shadow receivers that have a shadow caster pass are drawn.
void RenderForwardObjectsToDepthForDeferred(RenderLoopContext& context, CullResults& results, RenderTexture* colorTarget, RenderSurfaceBase* depthSurface,
                                            const dynamic_array<RenderObjectEntry>& forward, ShaderPassContext& passContext)
{
    using namespace DeferredDetail;
    Camera& camera = *context.camera;
    const bool wholeList = (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0;
    const RenderNodeQueue& queue = *context.queue;
    dynamic_array<RenderObjectEntry> casters(kMemTempAlloc);
    if (!wholeList)
    {
        for (const RenderObjectEntry& entry : forward)
        {
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            const ShaderImpl* impl = entry.shader->GetShaderImpl();
            // An entry without a chosen sub-shader is judged by the first supported one; if there
            // is none either, the index stays negative and the entry is left out.
            const int32_t sub = entry.subShaderIndex >= 0 ? entry.subShaderIndex : (impl != nullptr ? impl->firstSupportedSubShader : -1);
            const bool hasCaster = impl != nullptr && sub >= 0 && size_t(sub) < impl->subShaders.size() && impl->subShaders[size_t(sub)]->shadowCasterPass != -1;
            if ((node.rendererFlags & BaseRenderer::kReceiveShadowsBit) != 0 && hasCaster)
                casters.push_back(entry);
        }
        // Returning here avoids changing the render targets for an empty pass.
        if (casters.empty())
            return;
    }
    if (colorTarget == nullptr)
        return;
    ProfilerMarkerScope marker(s_ForwardToDepthMarker);
    RenderSurfaceBase* color = colorTarget->GetColorSurface();
    SetActiveRenderTargets(1, &color, depthSurface, colorTarget, 0, -1, 0, 0);
    RenderDepthPassForEntries(wholeList ? forward : casters, results, ReplacementContext::Of(results), 0, passContext);
}

// Sets the shadow fade centre and the ambient colour for the deferred passes, and returns the
// shadow fade vector for the caller to set when it needs it. Without shadow culling data the
// vector is zero.
Vector4f SetDeferredLightingGlobals(const CullResults& results)
{
    using namespace DeferredDetail;
    GfxDevice& device = GetGfxDevice();
    const Properties& ids = GetProperties();
    Vector4f fade(0.0f, 0.0f, 0.0f, 0.0f);
    if (const ShadowCullData* record = results.shadowCullData)
    {
        Vector4f centerAndType;
        float distance = 0.0f, fadeRadius = 0.0f;
        GetShadowFadeCenterAndType(*record, centerAndType, distance, fadeRadius);
        device.SetBuiltinVector(ids.fadeCenterAndType, centerAndType);
        CalculateShadowFadeVector(record->farPlane, fade, 1.0f, distance, fadeRadius);
    }
    if (const RenderSettings* settings = GetRenderSettings())
    {
        ColorRGBAf ambient = settings->GetAmbientSkyColor();
        // The sky colour is converted for linear rendering; alpha is no colour and stays as it is.
        if (GetActiveColorSpace() == ColorSpace::Linear)
            ambient = ColorRGBAf(LinearChannel(ambient.r), LinearChannel(ambient.g), LinearChannel(ambient.b), ambient.a);
        device.SetBuiltinVector(ids.ambient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    }
    return fade;
}

RenderTexture* TakeDeferredTemporary(int kind, const RectInt& pixels, int depthFormat, uint32_t format, const char* name)
{
    return DeferredDetail::TakeBuiltin(kind, pixels, depthFormat, format, name);
}

// Orders entries first by what fixes the drawing order, then by distance in coarse steps, and last
// by shared state, so that neighbours can be batched. It must remain a strict ordering, because
// std::sort relies on that.
bool CompareDeferredEntries(const RenderNodeQueue& queue, bool distanceSort, const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    using namespace DeferredDetail;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // Comparing just the top byte leaves objects at similar distances free to be grouped by state:
    // 3 and 7 fall into the same step, while 9 comes after both.
    if (distanceSort && TopByte(a.sortDistance) != TopByte(b.sortDistance))
        return TopByte(a.sortDistance) < TopByte(b.sortDistance);
    const RenderNode& na = queue.GetNode(a.nodeIndex);
    const RenderNode& nb = queue.GetNode(b.nodeIndex);
    const bool sa = na.subMeshCount != 0, sb = nb.subMeshCount != 0;
    // Nodes with a sub-mesh count come before the rest, and the two groups use different keys from
    // here on.
    if (sa != sb)
        return sa;
    if (sa)
    {
        if (a.batchKey != b.batchKey)
            return a.batchKey < b.batchKey;
        if (na.assetID != nb.assetID)
            return na.assetID < nb.assetID;
        // Within one asset the entries follow the sub-mesh order, so ranges that lie next to each
        // other are also drawn next to each other.
        return na.firstSubMesh < nb.firstSubMesh;
    }
    if (LightmapWord(na) != LightmapWord(nb))
        return LightmapWord(na) < LightmapWord(nb);
    if (a.batchKey != b.batchKey)
        return a.batchKey < b.batchKey;
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey;
    return a.sortDistance > b.sortDistance;
}

// The bounds start inverted, which is the state IsEmpty recognises when no receiver was in range.
DeferredPreparation::DeferredPreparation()
    : receiverBounds(Vector3f(DeferredDetail::kInfinity, DeferredDetail::kInfinity, DeferredDetail::kInfinity),
                     Vector3f(-DeferredDetail::kInfinity, -DeferredDetail::kInfinity, -DeferredDetail::kInfinity))
{
}

// Decides for each sorted entry whether the G-buffer or the forward list draws it, and gathers the
// bounds of shadow receivers and the light layers in use. It runs in a job, so it works from the
// copied settings and does not ask the managers.
void PrepareDeferredObjects(const RenderNodeQueue& queue, const dynamic_array<RenderObjectEntry>& entries, const DeferredPrepareSettings& settings,
                            dynamic_array<RenderObjectEntry>& forward, DeferredPreparation& out)
{
    using namespace DeferredDetail;
    const size_t n = entries.size();
    // Both arrays are parallel to entries. The defaults, no flag and sub-shader -1, describe an
    // entry that has not been decided yet.
    out.forwardFlags.resize_initialized(n, 0);
    out.subShaders.resize_initialized(n, -1);
    // Entries are appended, so what the caller already had in forward stays, and the new ones keep
    // their sorted order.
    forward.reserve(forward.size() + n);
    // A local context with no flags set, because the main thread is filling the loop's own context
    // while this job runs.
    ProbeSamplingContext probes;
    probes.flags = 0;
    uint32_t usedLayers = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const RenderObjectEntry& entry = entries[i];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const ShaderImpl* impl = entry.shader != nullptr ? entry.shader->GetShaderImpl() : nullptr;
        int32_t sub = entry.subShaderIndex;
        // -1 means that no sub-shader was chosen beforehand, so the one for the deferred path is
        // taken. If that is also -1, the entry goes forward.
        if (sub == -1)
            sub = impl != nullptr ? impl->pathSubShader[kPathDeferred] : -1;
        // The depth alone settles most entries; the box is projected only beyond the distance.
        bool inRange = false;
        if ((node.rendererFlags & BaseRenderer::kReceiveShadowsBit) != 0)
        {
            float depth = entry.viewDepth;
            if (depth > settings.shadowDistance)
            {
                const Vector3f extent = node.worldAABB.GetExtent();
                // The extents weighted by the absolute view axis give half the box's depth along
                // the view. With viewDepth 55, an axis of (0, 0, 1) and a z extent of 10, the
                // nearest depth is 45, which is within a shadow distance of 50.
                depth -= extent.x * std::fabs(settings.viewAxis.x) + extent.y * std::fabs(settings.viewAxis.y) + extent.z * std::fabs(settings.viewAxis.z);
            }
            inRange = depth <= settings.shadowDistance;
        }
        bool toForward = sub == -1;
        if (!toForward)
        {
            const bool lightmappedOrProxy = node.lightmapIndex <= 0xFFFD || GetLightProbeMode(probes, node, false) >= 2;
            // Two cases cannot go through the G-buffer although the shader could: lightmapped or
            // proxy volume objects under a baked main light, and lightmapped objects when the
            // shadow mask has no render target.
            toForward = (lightmappedOrProxy && settings.mainLightBaked) ||
                (node.lightmapIndex != kDeferredNoLightmap && settings.shadowMaskMode == kDeferredShadowMaskUnavailable);
        }
        if (toForward)
        {
            out.forwardFlags[i] = 1;
            forward.push_back(entry);
            if (inRange)
                out.forwardReceivers = true;
        }
        else
        {
            out.subShaders[i] = int16_t(sub);
            // Only deferred entries write light layers into the stencil, so forward ones do not
            // claim a bit. The range check keeps the shift defined, as shifting by 32 or more is
            // not.
            if (node.layer < 32)
                usedLayers |= 1u << node.layer;
        }
        // Forward and deferred receivers both count, since both may show the shadows these bounds
        // are used for.
        if (inRange)
            Grow(out.receiverBounds, node.worldAABB);
    }
    // Limits the four bits to layers that are drawn here and that some light leaves out; other
    // layers need no mark.
    BuildLightLayerStencilMap(out.layers, usedLayers & settings.excludedLayers);
}

// Sorts in place, so nothing else may read the entries until the preparation that depends on this
// job has finished.
void SortDeferredObjectsJob(DeferredObjectsJobData* data)
{
    const RenderNodeQueue& queue = *data->queue;
    const bool distanceSort = data->distanceSort;
    std::sort(data->entries->begin(), data->entries->end(),
              [&queue, distanceSort](const RenderObjectEntry& a, const RenderObjectEntry& b) { return CompareDeferredEntries(queue, distanceSort, a, b); });
}

void PrepareDeferredObjectsJob(DeferredObjectsJobData* data)
{
    PrepareDeferredObjects(*data->queue, *data->entries, data->settings, *data->forward, *data->out);
}

// The preparation depends on the sort because its results are stored by index in the sorted list.
// Waiting on prepareFence therefore covers both jobs, and data with everything it points to must
// stay alive until then.
void ScheduleDeferredObjectsJobs(DeferredObjectsJobData& data, JobFence& prepareFence)
{
    using namespace DeferredDetail;
    JobFence sorted;
    ScheduleJob(sorted, &SortJob, &data);
    ScheduleJobDepends(prepareFence, &PrepareJob, &data, sorted);
}

// Collects what must be equal for two draws to share a batch. In flags, bits 0 to 14 are the
// sub-shader, 15 negative scale, 16 LOD fading and 18 procedural instancing: sub-shader 2 on a
// mirrored object gives 0x8002.
DeferredDrawStateKey MakeDeferredDrawStateKey(const SharedMaterialData* material, const RenderObjectEntry& entry, const void* pass, int32_t subShader,
                                              const RenderNode& node, int lightProbeMode, const LightLayerStencilMap& layers)
{
    DeferredDrawStateKey key;
    key.material = material;
    key.shader = entry.shader;
    key.pass = pass;
    key.flags = uint32_t(subShader) & 0x7FFFu;
    if ((node.transformType & DeferredDetail::kNegativeScaleBit) != 0)
        key.flags |= 1u << 15;
    // Records only that the object is fading, not how much, so different fade values do not make
    // the keys differ.
    if (node.lodFade > 0.0f)
        key.flags |= 1u << 16;
    // The pass is applied again when the procedural-instancing ask changes.
    if ((node.drawFlags & kRenderNodeProceduralInstancing) != 0)
        key.flags |= 1u << 18;
    key.lightmaps = LightmapWord(node);
    key.stencilRef = DeferredStencilReference(node, lightProbeMode, layers);
    return key;
}

// Returns 0 for equal keys, otherwise a code for the first difference in the order tested here.
// The G-buffer loop looks only at whether it is 0.
int CompareDrawStateKeys(const DeferredDrawStateKey& a, const DeferredDrawStateKey& b)
{
    if (a.material != b.material)
        return 3;
    if (a.pass != b.pass)
        return 4;
    if (a.flags != b.flags)
    {
        const uint32_t changed = a.flags ^ b.flags;
        if ((changed & (1u << 15)) != 0)
            return 5;
        if ((changed & (1u << 17)) != 0)
            return 6;
        return 1;
    }
    if (a.lightmaps != b.lightmaps)
        return 14;
    // A change in the light layer bits has its own code, apart from one in the coverage or
    // lightmap bits.
    if (a.stencilRef != b.stencilRef)
        return ((a.stencilRef ^ b.stencilRef) & kDeferredStencilLayerBits) != 0 ? 8 : 1;
    return 0;
}

// The covered bit is always part of the value, which is how later passes recognise drawn pixels.
// An object without a static lightmap and with a probe mode below 2 is marked as not lightmapped,
// and its layer adds the bit the map gave it: layer 5 on bit 2 adds 4.
uint32_t DeferredStencilReference(const RenderNode& node, int lightProbeMode, const LightLayerStencilMap& layers)
{
    uint32_t reference = kDeferredStencilCovered;
    if (lightProbeMode < 2 && node.lightmapIndex >= kDeferredNoStaticLightmap)
        reference |= kDeferredStencilNotLightmapped;
    if (node.layer < 32 && layers.bitOfLayer[node.layer] >= 0)
        reference |= 1u << layers.bitOfLayer[node.layer];
    return reference;
}

// Runs the whole deferred render for the context's camera. Entries the G-buffer cannot take are
// appended to forward for the caller, and out receives the depth textures. Without a usable
// deferred material or a camera it returns at once, with out reset and forward unchanged.
void RenderDeferredShading(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& forward,
                           CullResults& results, DeferredShadingOutput& out)
{
    using namespace DeferredDetail;
    out = DeferredShadingOutput();
    ShaderPassContext& passContext = GetDefaultPassContext();
    // The keywords as they were, however the render ends.
    struct KeywordsRestore
    {
        ShaderKeywordSet& keywords;
        const ShaderKeywordSet saved;
        ~KeywordsRestore() { keywords = saved; }
    } restore{ passContext.m_Keywords, passContext.m_Keywords };
    Material* material = DeferredMaterial();
    if (material == nullptr || context.camera == nullptr)
        return;
    Camera& camera = *context.camera;
    // Kept because the pointer alone cannot tell whether the camera still exists after scripts
    // have run.
    const int32_t cameraID = camera.GetInstanceID();
    GfxDevice& device = GetGfxDevice();
    const Properties& ids = GetProperties();

    DeferredRenderLoop loop(context, results, *material);
    loop.entries = opaque;

    const ActiveLights& lights = results.activeLights;
    // The shadow mask of mixed lights needs a fifth render target. On a device with fewer,
    // lightmapped objects are sent to the forward list instead.
    if (lights.hasMixedDirectional != 0 || lights.hasMixedLocal != 0)
        loop.shadowMaskMode = GetGraphicsCaps().maxRenderTargets >= 5 ? kDeferredShadowMaskTarget4 : kDeferredShadowMaskUnavailable;
    DeferredPrepareSettings prepare;
    prepare.shadowMaskMode = loop.shadowMaskMode;
    prepare.mainLightBaked = lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr && GetLightBakeMode(*lights.lights[0].light) == 1;
    prepare.excludedLayers = GetLayersExcludedByLights(lights);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float qualityDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    // Shadows end at the quality distance or the far plane, whichever is nearer. Without quality
    // settings the distance is 0.
    prepare.shadowDistance = std::min(camera.GetFar(), qualityDistance);
    const Matrix4x4f& view = context.worldToCamera;
    // The camera looks along negative z in view space, so the negated third row of the view matrix
    // is its viewing direction in the world.
    prepare.viewAxis = Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    // The job data holds pointers into loop and to the caller's forward list, so these must not be
    // read or changed before the fence is synced in RenderDeferredGBuffer.
    DeferredObjectsJobData& jobs = loop.jobs;
    jobs.queue = context.queue;
    jobs.entries = &loop.entries;
    jobs.distanceSort = DeferredDistanceSort(camera.GetOpaqueSortMode());
    jobs.settings = prepare;
    jobs.forward = &forward;
    jobs.out = &loop.preparation;
    ScheduleDeferredObjectsJobs(jobs, loop.prepareFence);
    loop.probes.Init(GetLightmapSettingsPtr(), GetRenderSettings());

    const Vector4f fade = SetDeferredLightingGlobals(results);

    loop.cameraTarget = camera.GetCurrentTargetTexture();
    const CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
    // HDR mode requires a target texture, because the G-buffer pass then uses that texture as its
    // slot 3.
    loop.hdr = stack != nullptr && stack->IsHDR() && loop.cameraTarget != nullptr;
    loop.depthSurface = loop.cameraTarget != nullptr ? loop.cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // Looked up before the G-buffer pass, since it decides whether objects sample reflection
    // probes while they are drawn there.
    Material* reflectionsMaterial = GetDeferredReflectionsMaterial();
    loop.reflectionsEnabled = reflectionsMaterial != nullptr;
    // The G-buffer draws use 1 in the last two components; the full fade vector replaces this
    // ahead of the lighting.
    device.SetBuiltinVector(ids.lightmapFade, Vector4f(fade.x, fade.y, 1.0f, 1.0f));
    RenderDeferredGBuffer(loop, passContext);
    // Command buffers or callbacks during the G-buffer pass may have destroyed the camera. Nothing
    // of it is touched after that, while the loop's destructor still cleans up.
    if (Object::IDToPointer(cameraID) != &camera)
        return;

    MinMaxAABB receivers = loop.preparation.receiverBounds;
    // The growth gives flat bounds some thickness: a ground plane from y 0 to 0 becomes -0.01 to
    // 0.01. Empty bounds are passed on as they are.
    if (!IsEmpty(receivers))
    {
        const Vector3f growth(kReceiverGrowth, kReceiverGrowth, kReceiverGrowth);
        receivers.m_Min = receivers.m_Min - growth;
        receivers.m_Max = receivers.m_Max + growth;
    }
    // From here on, each way out of the function has to call ReleaseDeferredActiveLights.
    DeferredActiveLights active;
    BuildDeferredActiveLights(active, lights, results, &camera.GetPersistentShadowMaps(), receivers);
    // Scheduling a shadow map may run scripts.
    if (Object::IDToPointer(cameraID) != &camera)
    {
        ReleaseDeferredActiveLights(active);
        return;
    }

    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool mainShadowed = active.hasMain && active.main.light->type == kLightDirectional && active.main.light->light->m_Shadows.m_Type != 0;
    // Has to come before the depth copy below, or the forward objects would be absent from it.
    if (caps.hasRenderToDepthTexture && (mainShadowed || (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0))
        RenderForwardObjectsToDepthForDeferred(context, results, loop.gbuffer[0], loop.depthSurface, forward, passContext);

    RenderTexture* depth = CreateDeferredDepthTexture(camera, loop.depthSurface);
    out.createdDepth = depth != nullptr;
    // When no copy was made, the camera's own depth texture is reported, and createdDepth tells
    // the caller which of the two it got.
    out.depth = depth != nullptr ? depth : camera.GetDepthTexture();
    if (depth != nullptr && caps.hasRenderToDepthTexture)
    {
        SetGlobalTexture(passContext, ids.depth, depth);
        SetGlobalTexture(passContext, ids.lastDepth, depth);
    }
    // Slots without a texture are passed over, so in an HDR render the name for slot 3 is not set
    // here.
    for (int t = 0; t < loop.targetCount; ++t)
        if (loop.gbuffer[t] != nullptr)
            SetGlobalTexture(passContext, ids.gbuffer[t], loop.gbuffer[t]);

    // Null tells the reflection and lighting passes to add their light to the camera target, which
    // already holds what the G-buffer draws wrote in HDR.
    RenderTexture* lightBuffer = loop.hdr ? nullptr : loop.gbuffer[3];
    if (loop.reflectionsEnabled)
    {
        DeferredReflectionsSetup reflectionsSetup;
        reflectionsSetup.camera = &camera;
        reflectionsSetup.material = reflectionsMaterial;
        reflectionsSetup.cameraTarget = loop.cameraTarget;
        reflectionsSetup.depthSurface = loop.depthSurface;
        reflectionsSetup.probes = &loop.probes;
        reflectionsSetup.hdr = loop.hdr;
        reflectionsSetup.userBackface = loop.userBackface;
        // Drawn before the lights and into its own texture, which the next call then adds to the
        // light buffer.
        RenderTexture* reflections = RenderDeferredReflections(reflectionsSetup, passContext);
        if (Object::IDToPointer(cameraID) != &camera)
        {
            ReleaseDeferredActiveLights(active);
            return;
        }
        RenderReflectionsToEmission(reflectionsSetup, reflections, lightBuffer, passContext);
    }
    // Replaces the values used for the G-buffer and reflections, so the lights see the real shadow
    // fade.
    device.SetBuiltinVector(ids.lightmapFade, fade);
    DeferredLightingSetup lighting;
    lighting.camera = &camera;
    lighting.material = material;
    lighting.lightBuffer = lightBuffer;
    lighting.cameraTarget = loop.cameraTarget;
    lighting.depthSurface = loop.depthSurface;
    lighting.normals = loop.gbuffer[2];
    lighting.hdr = loop.hdr;
    lighting.shadowFade = fade;
    // Points into loop, which outlives the lighting call. The lights use it to find the stencil
    // bits of layers they leave out.
    lighting.layers = &loop.preparation.layers;
    lighting.shadowCullData = results.shadowCullData;
    lighting.userBackface = loop.userBackface;
    RenderDeferredLighting(lighting, active, passContext);
    if (Object::IDToPointer(cameraID) != &camera)
    {
        ReleaseDeferredActiveLights(active);
        return;
    }

    passContext.m_Keywords.Disable(kKeywordStereoCubemap);
    // In HDR the light is already in the camera target, so there is nothing to copy. The two
    // events still run, so command buffers attached to the final pass work in both modes.
    if (loop.hdr)
    {
        camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventBeforeFinalPass, ~0u, passContext, context.queue);
        camera.GetRenderingEvents().ExecuteCommandBuffers(kCameraEventAfterFinalPass, ~0u, passContext, context.queue);
    }
    else
    {
        RenderDeferredFinalPass(loop, lightBuffer, passContext);
    }
    if ((camera.GetDepthTextureMode() & kDepthTextureDepthNormals) != 0)
    {
        ProfilerMarkerScope marker(s_CombineMarker);
        out.depthNormals = CombineDepthNormalsTexture(camera, passContext);
    }

    // The passes above bound their own targets and changed viewport, matrices and winding. What is
    // drawn next for this camera expects its own, so they are set again here.
    camera.SetActiveTargetBuffers();
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewport(camera.GetPixelRectRounded(true));
    SetCameraViewKeepingEyes(device, context.worldToCamera);
    device.SetUserBackfaceMode(loop.userBackface);
    SetWorldTransformSign(device, false);
    // Released at the very end, after the lighting and the final pass command buffers have run.
    ReleaseDeferredActiveLights(active);
}
