/*
 * Makes the device prepare shader variants ahead of their first real use by applying their passes
 * and, where possible, drawing a triangle that covers nothing. WarmUpVariantCollection sets up the
 * frame, the triangle and the matrices, then has ForEachCollectionVariant find the passes of each
 * variant and hand them to WarmUpPass. The triangle is filled once and drawn again for each pass,
 * so it must be in the dynamic buffer before the walk begins. Callbacks may destroy the collection
 * or its shaders, so the walk looks both up again and holds references to the passes.
 */
#include "Runtime/Rendering/Quality/ShaderVariantWarmUp.h"

#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDevicePlatformHooks.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ShaderVariantWarmUpDetail
{
    // The first six vertex channels; a pass's declaration is taken for the channels it reads.
    constexpr uint32_t kWarmUpChannelMask = 63;
    constexpr uint32_t kTriangleVertexStride = 60;
    constexpr uint32_t kTriangleVertexCount = 3;
    constexpr int32_t kLastLightMode = 14;
    constexpr uint32_t kInstancingStep = 32;

    StaticVertexFormat s_Format;

    MeshVertexFormat* GetFormat()
    {
        // The static makes the registration happen once, on the first call. Resolving is separate
        // and is tried on each call until a format exists, so callers must accept null.
        static const bool s_Registered = RegisterStaticVertexFormat(s_Format, kWarmUpChannelMask);
        (void)s_Registered;
        if (s_Format.format == nullptr)
            ResolveStaticVertexFormat(s_Format);
        return s_Format.format;
    }

    // The zeroed triangle every warm-up draw takes; false without a chunk.
    bool FillTriangle(DynamicVBO& vbo)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // No indices are asked for: the three vertices are drawn as a strip in their own order.
        if (!vbo.GetChunk(kTriangleVertexStride, kTriangleVertexCount, 0, kPrimitiveTriangleStrip, &vertices, &indices) || vertices == nullptr)
            return false;
        // With all three corners at the same point the triangle has no area, so no pixel is
        // touched whatever the pass does.
        std::memset(vertices, 0, kTriangleVertexStride * kTriangleVertexCount);
        vbo.ReleaseChunk(kTriangleVertexCount, 0);
        return true;
    }

    void WarmUpVariant(Shader& shader, int32_t, ShaderPass& pass, DynamicVBO* vbo, ShaderPassContext& context, void*)
    {
        (void)WarmUpPass(shader, pass, context, vbo);
    }

    // The passes of light mode of the sub-shaders within the global maximum LOD, each with a
    // reference (the callbacks may rebuild or destroy the runtime form).
    void CollectPasses(const ShaderImpl& impl, int32_t lightMode, dynamic_array<std::pair<ShaderPass*, int32_t>>& out)
    {
        const int32_t maximumLOD = GetGlobalMaximumShaderLOD();
        for (size_t subShader = 0; subShader < impl.subShaders.size(); ++subShader)
        {
            const SubShader& sub = *impl.subShaders[subShader];
            if (sub.lod > maximumLOD)
                continue;
            for (ShaderPass* pass : sub.passes)
            {
                if (pass->lightModeIndex != lightMode)
                    continue;
                // Matched by the Release at the end of each variant in ForEachCollectionVariant;
                // any other caller of this function has to release the passes too.
                pass->AddRef();
                out.push_back({ pass, int32_t(subShader) });
            }
        }
    }
}

// Returns false when the pass could not be applied, and true once it was, even if nothing was
// drawn. The caller must have put the variant's keywords in the context first, since they choose
// the programs.
bool WarmUpPass(Shader& shader, ShaderPass& pass, ShaderPassContext& context, DynamicVBO* vbo)
{
    using namespace ShaderVariantWarmUpDetail;
    ShaderImpl* impl = shader.GetShaderImpl();
    ShaderSubProgram* variants[kShaderStageCount] = {};
    // Besides applying the pass, this fills variants with the chosen program of each stage and
    // returns the mask of vertex channels they read, or -1 on failure.
    const int32_t channels = pass.ApplyPass(0, impl != nullptr ? &impl->defaultProperties : nullptr, context, &shader, variants);
    if (channels == -1)
        return false;
    MeshVertexFormat* format = GetFormat();
    // Applying the pass has already done part of the work, so a missing buffer or vertex format
    // counts as success.
    if (vbo == nullptr || format == nullptr)
        return true;
    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration = format->GetVertexDeclaration(device, uint32_t(channels));
    // Instanced draws are tried when the variant asks for them, the pass has such programs and the
    // device supports them; otherwise the single draw at the end is used.
    if (context.m_Keywords.IsEnabled(kKeywordInstancingOn) && pass.hasInstancingVariant && (GetInstancingSettings().bits & kInstancingSupported) != 0)
    {
        InstancingBatcher batcher;
        const GpuProgramParameters* programs[kInstancingStageCount] = {};
        for (int stage = 0; stage < kInstancingStageCount && stage < kShaderStageCount; ++stage)
            programs[stage] = variants[stage] != nullptr ? &variants[stage]->GetParameters() : nullptr;
        batcher.SetupFromPrograms(programs);
        // A capacity of 0 falls through to the plain draw, so the pass is still drawn once.
        const uint32_t capacity = batcher.IsUsable() ? batcher.GetMaxInstances() : 0;
        if (capacity > 0)
        {
            // Every instance count a draw of this pass may use in steps of 32, so each buffer
            // size the device makes for it exists now.
            for (uint32_t step = kInstancingStep;; step += kInstancingStep)
            {
                // With a capacity of 100 the counts are 32, 64, 96 and 100; with a capacity of 20
                // there is one draw with 20. The min makes the last count equal the capacity
                // exactly, which is what ends the loop.
                const uint32_t count = std::min(capacity, step);
                device.ResizeConstantBuffers(nullptr, nullptr, 0, int(count));
                vbo->DrawChunk(declaration);
                if (count == capacity)
                    break;
            }
            // Sets the instance count back to 0, so the sizes used here do not carry over into
            // later draws.
            device.ResizeConstantBuffers(nullptr, nullptr, 0, 0);
            return true;
        }
    }
    vbo->DrawChunk(declaration);
    return true;
}

void ForEachCollectionVariant(ShaderVariantCollection& collection, CollectionVariantCallback* callback, DynamicVBO* vbo, void* userData)
{
    using namespace ShaderVariantWarmUpDetail;
    // A private copy of the default context, so the keywords set for each variant do not leak into
    // the context other rendering uses.
    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    // The collection parameter may dangle once a callback has run, so from the loop on the
    // collection is reached through this reference, which gives null when the object is gone.
    const PPtr<ShaderVariantCollection> self(&collection);
    collection.ResolveShaders();
    dynamic_array<std::pair<ShaderPass*, int32_t>> passes(kMemTempAlloc);
    // Indices, not iterators: a callback may change the collection or destroy it and its shaders.
    for (size_t shaderIndex = 0;; ++shaderIndex)
    {
        ShaderVariantCollection* current = self.Get();
        if (current == nullptr || shaderIndex >= current->GetShaders().size())
            return;
        // Copied out of the list, because the entry may move or vanish while its variants are
        // visited.
        const PPtr<Shader> shaderRef = current->GetShaders()[shaderIndex].shader;
        for (size_t variantIndex = 0;; ++variantIndex)
        {
            current = self.Get();
            Shader* shader = shaderRef.Get();
            if (current == nullptr || shader == nullptr || shader->GetShaderImpl() == nullptr || shaderIndex >= current->GetShaders().size())
                break;
            const ShaderVariantsOfShader& entry = current->GetShaders()[shaderIndex];
            // A callback may have put another shader at this index. The variants of the old one
            // then end here, and the outer loop goes on with the next index.
            if (entry.shader.GetInstanceID() != shaderRef.GetInstanceID() || variantIndex >= entry.variants.size())
                break;
            const ShaderVariantRecord& variant = entry.variants[variantIndex];
            // The pass type is stored data and is not checked on load: -1 or 15 is skipped here, 0
            // to 14 go on.
            if (variant.passType < 0 || variant.passType > kLastLightMode)
                continue;
            // Copied because a callback may free the record while more passes of this variant are
            // still to come.
            const ShaderKeywordSet keywords = variant.keywordSet;
            passes.clear();
            CollectPasses(*shader->GetShaderImpl(), variant.passType, passes);
            for (const auto& [pass, subShader] : passes)
            {
                Shader* live = shaderRef.Get();
                // Skips instead of leaving the function, so that the loop below still releases
                // each collected pass after the shader is gone.
                if (live == nullptr || pass->kind != kPassNormal)
                    continue;
                // Set again before each callback, since the callback gets the context and could
                // have changed its keywords.
                context.m_Keywords = keywords;
                callback(*live, subShader, *pass, vbo, context, userData);
            }
            for (const auto& collected : passes)
                collected.first->Release();
        }
    }
}

void WarmUpVariantCollection(ShaderVariantCollection& collection, bool force)
{
    using namespace ShaderVariantWarmUpDetail;
    // Without a device (before graphics start-up, after its end) there is nothing to warm yet.
    if ((collection.IsWarmedUp() && !force) || !IsGfxDeviceValid())
        return;
    // Set before any drawing, so a warm-up started from within this one returns at once unless
    // forced. An empty collection counts as warmed, and so does one whose frame could not be
    // started.
    collection.SetWarmedUp(true);
    if (collection.GetShaders().empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // May be called inside a running frame or outside one. Just a frame begun here is ended here,
    // so the caller's frame is left open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    // On a stand-in context a draw would warm only that context: the passes are applied, which
    // makes their programs (shared with the display's context), and nothing is drawn.
    const bool standIn = GfxDeviceOnStandInContext();
    // The null renderer has no use for a warm-up: without a buffer neither branch below runs and
    // no pass is visited.
    DynamicVBO* vbo = device.GetRenderer() != GfxDeviceRenderer::kNull ? device.GetDynamicVBO() : nullptr;
    if (vbo != nullptr && standIn)
        ForEachCollectionVariant(collection, &WarmUpVariant, nullptr, nullptr);
    else if (vbo != nullptr && FillTriangle(*vbo))
    {
        // Lives to the end of this block, so the device's matrices are put back before the frame
        // is ended.
        ScopedDeviceMatrices saved(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        ForEachCollectionVariant(collection, &WarmUpVariant, vbo, nullptr);
    }
    if (beganFrame)
        device.EndFrame();
}
