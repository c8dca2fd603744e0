#pragma once
// ShaderImpl: the runtime form of a shader: the sub-shaders the device can run (its own, then
// the fallback's copies), its default property values and what the renderers choose by: the
// sub-shader of each rendering path, the active one, the render queue and flags from its tags.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Shader;

class ShaderImpl
{
public:
    ShaderImpl();
    // Runs the removal once more, then destroys every sub-shader.
    ~ShaderImpl();
    ShaderImpl(const ShaderImpl&) = delete;
    ShaderImpl& operator=(const ShaderImpl&) = delete;

    // Moves the sub-shaders that lost all their passes to the removed list.
    void RemoveUnsupportedSubShaders();
    void DestroyRemovedSubShaders();
    // Paths, active sub-shader, queue and tag flags.
    void PostLoad(const Shader* shader);
    // The tag's value id in the active sub-shader (activeOnly), else in the first that has it.
    int32_t GetTag(int32_t tag, bool activeOnly) const;
    int32_t GetRenderQueue(int subShader) const;

    dynamic_array<SubShader*> subShaders;
    dynamic_array<SubShader*> removedSubShaders;
    int32_t pathSubShader[kRenderingPathCount];
    int32_t firstSupportedSubShader = 0;
    int32_t renderQueue = 2000;
    int32_t maximumLOD = -1;
    bool ignoresProjectors = false;
    int32_t batchingMode = 0;
    bool usesLightPaths = false;
    dynamic_array<int32_t> statePropertyList;
    ShaderPropertySheet defaultProperties;
    core::string name;
    core::string customEditorName;
    core::string fallbackName;
    dynamic_array<std::pair<core::string, core::string>> dependencies;
};

// A state cache entry for the key in every pass of every sub-shader (a material's values).
void AddMaterialStateEntries(ShaderImpl& impl, int32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);

// The name of the active render pipeline: none is ever set here, so it stays empty.
const char* GetActiveRenderPipelineName();
// Starts at the largest int32; sub-shaders above it are not chosen.
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);
// The first call after start-up (or after ResetShaderModuleOnce) sets the global maximum LOD
// to the largest int32; later calls do nothing. The engine's graphics start-up and the first
// shaders made run it.
void InitShaderModuleOnce();
void ResetShaderModuleOnce();
