/*
 * Chooses which of a shader's sub-shaders serves each rendering path and which one is active, then
 * takes the queue, projector and batching settings from the active one's tags. The choices are
 * kept as indices into the sub-shader list, so PostLoad has to run after any removal, which shifts
 * them. Removed sub-shaders wait in a second list until they are destroyed. The global maximum LOD
 * is shared by all shaders and read in PostLoad, so a new value reaches a shader at its next
 * PostLoad.
 */
#include "Runtime/Shaders/RuntimeShader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <atomic>
#include <climits>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ShaderImpl/ShaderImpl"

namespace
{
    std::atomic<int32_t> g_GlobalMaximumLOD{INT32_MAX};
    std::atomic<bool> g_ShaderModuleInitialized{false};

    // LOD is an inclusive limit: with a maximum of 300, a sub-shader of 300 qualifies and one of
    // 301 does not. One without a pipeline tag fits any pipeline.
    bool Qualifies(const SubShader& subShader, int32_t maximumLOD)
    {
        if (subShader.passes.empty() || subShader.lod > maximumLOD)
            return false;
        const int32_t pipeline = subShader.GetTag(kTagRenderPipeline);
        return pipeline == 0 || ShaderTags::GetTagName(pipeline) == core::string(GetActiveRenderPipelineName());
    }
}

const char* GetActiveRenderPipelineName() { return ""; }
int32_t GetGlobalMaximumShaderLOD() { return g_GlobalMaximumLOD.load(std::memory_order_relaxed); }
void SetGlobalMaximumShaderLOD(int32_t lod) { g_GlobalMaximumLOD.store(lod, std::memory_order_relaxed); }

void InitShaderModuleOnce()
{
    // The exchange lets one of several concurrent callers do the reset. A maximum set before that
    // first call is overwritten.
    if (!g_ShaderModuleInitialized.exchange(true))
        SetGlobalMaximumShaderLOD(INT32_MAX);
}

void ResetShaderModuleOnce() { g_ShaderModuleInitialized.store(false); }

ShaderImpl::ShaderImpl()
    : subShaders(kMemShader), removedSubShaders(kMemShader), statePropertyList(kMemShader), defaultProperties(kMemShader), dependencies(kMemShader)
{
    for (int32_t& path : pathSubShader)
        path = -1;
}

ShaderImpl::~ShaderImpl()
{
    RemoveUnsupportedSubShaders();
    DestroyRemovedSubShaders();
    for (SubShader* subShader : subShaders)
        TRELM_DELETE(subShader, kMemShader);
}

void ShaderImpl::RemoveUnsupportedSubShaders()
{
    // Walking backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (subShaders[i]->RemoveUnsupportedPasses(name.c_str()))
            continue;
        removedSubShaders.push_back(subShaders[i]);
        subShaders.erase(subShaders.begin() + i);
    }
}

void ShaderImpl::DestroyRemovedSubShaders()
{
    for (SubShader* subShader : removedSubShaders)
        TRELM_DELETE(subShader, kMemShader);
    // Without the clear, a second call would delete the same pointers again.
    removedSubShaders.clear();
}

void ShaderImpl::PostLoad(const Shader* shader)
{
    // PostLoad can run repeatedly and the loop only ever turns this flag on, so it starts from
    // false.
    usesLightPaths = false;
    for (SubShader* subShader : subShaders)
    {
        subShader->PostLoad(shader);
        usesLightPaths = usesLightPaths || subShader->usesLightPaths;
    }
    // The shader's own limit replaces the global one, even when higher: 600 here with 300 globally
    // gives 600.
    const int32_t maximum = maximumLOD != -1 ? maximumLOD : GetGlobalMaximumShaderLOD();
    firstSupportedSubShader = -1;
    for (int path = 0; path < kRenderingPathCount; ++path)
    {
        pathSubShader[path] = -1;
        for (size_t j = 0; j < subShaders.size(); ++j)
        {
            if (!Qualifies(*subShaders[j], maximum))
                continue;
            // Set before the path test, so the active sub-shader is the first that qualifies even
            // if it serves no path.
            if (firstSupportedSubShader == -1)
                firstSupportedSubShader = int32_t(j);
            if ((subShaders[j]->pathMask & (1u << path)) != 0)
            {
                pathSubShader[path] = int32_t(j);
                break;
            }
        }
    }
    // Paths from 2 up give way to a lower path served by an earlier sub-shader: path 0 at index 1
    // and path 2 at index 3 clears path 2. Equal indices both stay.
    for (int path = 2; path < kRenderingPathCount; ++path)
    {
        if (pathSubShader[path] == -1)
            continue;
        for (int earlier = 0; earlier < path; ++earlier)
            if (pathSubShader[earlier] != -1 && pathSubShader[earlier] < pathSubShader[path])
            {
                pathSubShader[path] = -1;
                break;
            }
    }
    // With nothing qualifying, index 0 still becomes active; the bounds check below covers an
    // empty list.
    if (firstSupportedSubShader == -1)
        firstSupportedSubShader = 0;

    // Reset before the early return, so a repeated call keeps nothing from the last one.
    renderQueue = 2000;
    ignoresProjectors = false;
    batchingMode = 0;
    if (size_t(firstSupportedSubShader) >= subShaders.size())
        return;
    const SubShader& active = *subShaders[size_t(firstSupportedSubShader)];
    if (const int32_t queueValue = active.GetTag(kTagQueue))
    {
        const core::string text = ShaderTags::GetTagName(queueValue);
        if (!ParseRenderQueue(text.c_str(), renderQueue))
            TRELM_ERROR_OBJECT(shader != nullptr ? shader->GetInstanceID() : 0,
                "Shader %s uses undefined Queue: '%s'", shader != nullptr ? shader->GetShaderName() : "Unknown", text.c_str());
    }
    ignoresProjectors = active.GetTag(kTagIgnoreProjector) == kTagTrue;
    const int32_t batching = active.GetTag(kTagDisableBatching);
    // An absent tag reads as 0; the check for 0 keeps it from matching kTagLodFading.
    if (batching == kTagTrue)
        batchingMode = 1;
    else if (batching != 0 && batching == kTagLodFading)
        batchingMode = 2;
}

int32_t ShaderImpl::GetTag(int32_t tag, bool activeOnly) const
{
    if (activeOnly)
        return size_t(firstSupportedSubShader) < subShaders.size() ? subShaders[size_t(firstSupportedSubShader)]->GetTag(tag) : 0;
    for (const SubShader* subShader : subShaders)
        if (const int32_t value = subShader->GetTag(tag))
            return value;
    return 0;
}

// An index out of range, such as the -1 of an unserved path, gets the shader-wide queue.
int32_t ShaderImpl::GetRenderQueue(int subShader) const
{
    if (subShader >= 0 && size_t(subShader) < subShaders.size() && subShaders[size_t(subShader)]->renderQueue != -1)
        return subShaders[size_t(subShader)]->renderQueue;
    return renderQueue;
}

// Passes taken from a fallback are the same objects its own shader holds, so an entry added here
// shows there too.
void AddMaterialStateEntries(ShaderImpl& impl, int32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    for (SubShader* subShader : impl.subShaders)
        for (ShaderPass* pass : subShader->passes)
            if (pass->kind == kPassNormal)
                pass->state.AddCacheEntry(key, material, global);
}
