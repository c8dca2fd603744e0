/*
 * Applies one shader pass to the graphics device, and checks beforehand whether the device can run
 * it. ComputeOptions derives the light mode and option bits from the tags, so it has to run after
 * they are filled in. ApplyPass asks SelectVariants for a variant per stage, falls back to the
 * shared error pass or gives up, then sends programs and property values, and last the blend,
 * depth, raster and stencil states. Variants that fail are recorded in the pass state, so a
 * failure in one draw can affect later ones.
 */
#include "Runtime/Shaders/ShaderPass.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/RenderStateOverride.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace
{
    // A plain pointer that holds no reference: whoever sets it must keep the pass alive while it
    // is set.
    std::atomic<ShaderPass*> g_ErrorShaderPass{nullptr};

    // Only value is upper-cased, so word must be given in upper case.
    bool ContainsUpperCased(const core::string& value, const char* word)
    {
        core::string upper(value);
        for (size_t i = 0; i < upper.size(); ++i)
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
        return std::strstr(upper.c_str(), word) != nullptr;
    }

    bool IsAdvanced(int op) { return op >= kBlendOpFirstAdvanced && op < kBlendOpCount; }

    bool BlendTargetSupported(const GfxRenderTargetBlendState& target, const GraphicsCapsGLES& caps)
    {
        const int op = target.colorOp;
        const int alphaOp = target.alphaOp;
        if ((op == kBlendOpMin || op == kBlendOpMax || alphaOp == kBlendOpMin || alphaOp == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
        // No device this engine drives has logical blend operations.
        if (op >= 5 && op <= 20)
            return false;
        // Advanced operations have no separate alpha form, so colour and alpha must name the same
        // one. This test refuses an advanced colour operation with a plain alpha one; the next
        // refuses the reverse.
        if (IsAdvanced(op) && (alphaOp != op || !caps.hasBlendAdvanced))
            return false;
        if (IsAdvanced(alphaOp) && alphaOp != op)
            return false;
        return true;
    }
}

void SetErrorShaderPass(ShaderPass* pass)
{
    // Release here pairs with acquire in GetErrorShaderPass: a thread that sees the pointer also
    // sees the pass as it was filled in before the store.
    g_ErrorShaderPass.store(pass, std::memory_order_release);
}

ShaderPass* GetErrorShaderPass()
{
    return g_ErrorShaderPass.load(std::memory_order_acquire);
}

ShaderPass::ShaderPass(int32_t passKind)
    : kind(passKind), tags(kMemShader), propertyNames(kMemShader)
{
}

void ShaderPass::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // acq_rel lets the deleting thread see what the others wrote before they let go. The caller
    // must not touch the pass afterwards.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, kMemShader);
}

int32_t ShaderPass::FindTag(int32_t tag) const
{
    for (const auto& entry : tags)
        if (entry.first == tag)
            return entry.second;
    return -1;
}

int32_t GetPassTypeFromTags(int32_t defaultType, const dynamic_array<std::pair<int32_t, int32_t>>& tags)
{
    for (const auto& entry : tags)
    {
        if (entry.first != kTagLightMode)
            continue;
        for (int32_t i = 0; i < kLightModeCount; ++i)
            if (kLightModeValueIDs[i] == entry.second)
                return i;
        // The first light mode tag decides. A value not in the table makes the pass never execute;
        // defaultType is only for passes without the tag.
        return kLightModeNeverExecuted;
    }
    return defaultType;
}

void ShaderPass::ComputeOptions()
{
    lightModeIndex = GetPassTypeFromTags(0, tags);
    state.lightModeIndex = lightModeIndex;
    // Rebuilt from zero, so calling this again after a tag change leaves no stale bits.
    options = 0;
    const int32_t requireOptions = FindTag(kTagRequireOptions);
    if (requireOptions != -1 && ContainsUpperCased(ShaderTags::GetTagName(requireOptions), "SOFTVEGETATION"))
        options |= kPassOptionSoftVegetation;
    const int32_t passFlags = FindTag(kTagPassFlags);
    if (passFlags != -1 && ContainsUpperCased(ShaderTags::GetTagName(passFlags), "ONLYDIRECTIONAL"))
        options |= kPassOptionOnlyDirectional;
}

bool ShaderPass::IsSupported(const char* shaderName) const
{
    if (kind == kPassGrab)
        return true;
    if (kind != kPassNormal)
        return false;
    // Slot 1 is the vertex stage and slot 2 the fragment stage. When both are missing only the
    // vertex stage is reported.
    const char* missing = state.GetProgram(1) == nullptr ? "vertex" : (state.GetProgram(2) == nullptr ? "fragment" : nullptr);
    if (missing != nullptr)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' has no %s shader\n", shaderName != nullptr ? shaderName : "", name.c_str(), missing);
        return false;
    }
    if (state.IsUnusable())
        return false;
    const ShaderDeviceStates* entry = state.FirstCacheEntry();
    if (entry == nullptr)
        return true;
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    if (entry->blend.separateMRTBlend && !caps.hasBlendPerTarget)
        return false;
    // Without separate blending target 0 speaks for all targets, so only that one is checked.
    const int targets = entry->blend.separateMRTBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
        if (!BlendTargetSupported(entry->blend.targets[i], caps))
            return false;
    return true;
}

// Picks a variant for each stage and starts over from slot 0 when one fails, so that the stages
// are chosen together. For example, two failures followed by a clean round leave tries at 2: the
// failed sets are merged, failed variants removed, and the choice made once more, until a round
// has nothing new to merge. The result is kSelectUse, kSelectErrorShader or kSelectNothing.
int32_t SelectVariants(ShaderPassState& state, const Shader* shader, ShaderSubProgram* outVariants[kShaderStageCount], const ShaderPassContext& context)
{
    const ShaderKeywordSet& request = context.m_Keywords;
    int tries = 0;
    bool retried = false;
    bool giveUp = false;
    for (;;)
    {
        bool restart = false;
        for (int slot = 0; slot < kShaderStageCount && !restart; ++slot)
        {
            outVariants[slot] = nullptr;
            ShaderStageProgram* program = state.GetProgram(slot);
            if (program == nullptr)
                continue;
            ShaderKeywordSet failedKeywords;
            int32_t status = kVariantFound;
            ShaderSubProgram* variant = program->FindVariant(request, failedKeywords, status);
            if (status != kVariantFailed)
            {
                outVariants[slot] = variant;
                continue;
            }
            // Only a variant that was tried names keywords that failed.
            for (int other = 0; other < kShaderStageCount; ++other)
                if (ShaderStageProgram* failing = state.GetProgram(other))
                {
                    // The request is marked as failed in the programs of all stages, not just the
                    // one whose variant failed.
                    failing->AddFailedKeywordSet(request);
                    if (variant != nullptr)
                        failing->AddFailedKeywordSet(failedKeywords);
                }
            for (int i = 0; i < kShaderStageCount; ++i)
                outVariants[i] = nullptr;
            retried = true;
            // tries counts failures: the first nine restart the selection, the tenth gives up.
            // This bounds the retries when variants keep failing.
            const bool again = tries < 9;
            ++tries;
            if (again)
                restart = true;
            else
                giveUp = true;
        }
        if (restart)
            continue;
        if (!retried)
            break;
        if (!state.MergeFailedKeywordSets())
        {
            giveUp = giveUp || state.IsUnusable();
            break;
        }
        state.RemoveFailedVariants();
        if (tries > 9)
        {
            giveUp = true;
            break;
        }
        giveUp = giveUp || state.IsUnusable();
        if (giveUp)
            break;
    }
    // A GLSL fragment program cannot be drawn without a vertex program beside it. As the loop sets
    // giveUp only after a failure, this check is the only way to reach kSelectErrorShader.
    if (!giveUp && outVariants[1] == nullptr && outVariants[2] != nullptr)
    {
        const GpuProgram* program = outVariants[2]->GetDeviceProgram();
        if (program != nullptr && program->GetKind() == kGpuProgramKindGLSL)
            giveUp = true;
    }
    if (giveUp && retried)
    {
        Shader::QueueRecheck(shader);
        return kSelectNothing;
    }
    return giveUp ? kSelectErrorShader : kSelectUse;
}

// Returns the vertex variant's input channel mask, or -1 when there is none or nothing was set up
// to draw. A grab pass does its grab and also returns -1.
int32_t ShaderPass::ApplyPass(int32_t stateKey, const ShaderPropertySheet* material, ShaderPassContext& context, const Shader* shader, ShaderSubProgram** outVariants,
                              GrabPassSet* grabs, const RenderStateOverride* stateOverride)
{
    GfxDevice& device = GetGfxDevice();
    // Counted before any early return, so grabs and passes that end up drawing nothing count too.
    device.CountSetPassCall();
    if (kind == kPassGrab)
    {
        if (grabs != nullptr)
            grabs->Apply(grabTexture, context);
        else
            GrabPasses::ApplyWithoutSet(grabTexture, context);
    }
    if (kind != kPassNormal)
    {
        if (outVariants != nullptr)
            for (int i = 0; i < kShaderStageCount; ++i)
                outVariants[i] = nullptr;
        return -1;
    }

    ShaderSubProgram* variants[kShaderStageCount] = {};
    const ShaderPassState* used = &state;
    const int32_t selected = SelectVariants(state, shader, variants, context);
    if (selected == kSelectNothing)
        return -1;
    if (selected == kSelectErrorShader)
    {
        ShaderPass* errorPass = GetErrorShaderPass();
        // The error pass cannot stand in for itself.
        if (errorPass == nullptr || errorPass == this)
            return -1;
        // From here on the render states and stencil reference also come from the error pass, not
        // just its programs.
        used = &errorPass->state;
        for (int slot = 0; slot < kShaderStageCount; ++slot)
        {
            ShaderStageProgram* program = used->GetProgram(slot);
            // The error pass uses its first variant whatever keywords are enabled. It does not go
            // through SelectVariants, so its device program is ensured here.
            variants[slot] = program != nullptr ? program->GetVariant(0) : nullptr;
            if (variants[slot] != nullptr)
                variants[slot]->EnsureDeviceProgram();
        }
    }
    if (outVariants != nullptr)
        for (int i = 0; i < kShaderStageCount; ++i)
            outVariants[i] = variants[i];

    const ShaderPropertySheet& global = context.m_Properties;
    // Without a material the global sheet serves as both, so local is always a valid sheet.
    const ShaderPropertySheet& local = material != nullptr ? *material : global;
    if (device.IsThreadable())
    {
        GpuProgram* programs[kShaderStageCount] = {};
        const void* blocks[kShaderStageCount] = {};
        GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
        static_assert(GfxThreadableDevice::kPreparedStreamCount == kShaderStageCount, "one prepared stream per stage");
        dynamic_array<uint8_t>* streams = threadable.GetPreparedValueStreams();
        const void* prepared[kShaderStageCount] = {};
        for (int slot = 0; slot < kShaderStageCount; ++slot)
        {
            if (variants[slot] == nullptr)
                continue;
            programs[slot] = variants[slot]->GetDeviceProgram();
            GpuProgramParameters& parameters = variants[slot]->GetParameters();
            blocks[slot] = &parameters;
            // The values are written into the stage's own stream before the call below, which
            // receives the prepared streams instead of the property sheets.
            PrepareValues(parameters, local, global, streams[slot]);
            prepared[slot] = &streams[slot];
        }
        threadable.SetShadersThreadable(programs, blocks, prepared);
    }
    else
    {
        device.SetShadersMainThread(variants, &local, &global);
    }

    const int32_t result = variants[1] != nullptr ? variants[1]->GetInputChannelMask() : -1;

    // A key the cache lacks (the material's values were never added to this state) is
    // evaluated with the material's values, never answered with another material's states.
    ShaderDeviceStates evaluated;
    // States that read global properties skip the cache and are evaluated on every call, as
    // stateKey stands for the material's values only.
    const ShaderDeviceStates* states = used->ReadsGlobal() ? nullptr : used->FindCacheEntry(stateKey);
    if (states == nullptr)
    {
        used->Evaluate(&device, &local, &global, evaluated);
        states = &evaluated;
    }
    const float reference = used->stencilRef.Read(&local, &global);
    // Only NaN differs from itself, and converting it to int is undefined, so it becomes 0. Other
    // values are truncated: 2.7 gives 2.
    int stencilRef = reference != reference ? 0 : int(reference);
    ShaderDeviceStates overridden;
    if (stateOverride != nullptr)
    {
        // The override works on a copy, because states may point at a cache entry that other draws
        // share.
        overridden = *states;
        ApplyRenderStateOverride(*stateOverride, overridden, stencilRef);
        states = &overridden;
    }
    device.SetBlendState(states->blendState);
    device.SetDepthState(states->depthState);
    device.SetRasterState(states->rasterState);
    // The full stencil state is sent only when the context asks for it or the override's mask has
    // bit 0x8; otherwise just the reference value is.
    if (context.m_ApplyStencilState || (stateOverride != nullptr && (stateOverride->mask & 0x8) != 0))
        device.SetStencilState(states->stencilState, stencilRef);
    else
        device.SetStencilReference(stencilRef);
    return result;
}
