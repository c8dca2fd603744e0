#pragma once
// SubShader: one sub-shader of a runtime shader: its passes (shared by reference count), tags,
// LOD, the light-mode table and what the renderers read (rendering paths, shadow casting, queue).

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/BuiltinPerDrawLayout.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Shader;
class ShaderPass;

constexpr int kRenderingPathCount = 6;

class SubShader
{
public:
    SubShader();
    // Drops one reference on each pass.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // The fallback copy: shares the passes; paths, flags and queue are left to PostLoad.
    SubShader* Copy() const;

    // Drops the passes the device cannot run; false when the sub-shader is unusable.
    bool RemoveUnsupportedPasses(const char* shaderName);
    void PostLoad(const Shader* shader);
    // Pass index per light-mode value id (minus one); the first pass of a light mode wins.
    void BuildLightModeTable();
    // Appends (with a reference each) the passes named name, ignoring ASCII case.
    void FindPassesByName(const char* name, dynamic_array<ShaderPass*>& out) const;
    // The tag's value id, or 0.
    int32_t GetTag(int32_t tag) const;

    dynamic_array<ShaderPass*> passes;
    dynamic_array<int16_t> lightModeTable;
    dynamic_array<std::pair<int32_t, int32_t>> tags;
    int32_t lod = 0;
    uint32_t pathMask = 0;
    int32_t batcherStatus = 1;
    PerDrawLayout perDrawLayout;
    bool fromFallback = false;
    bool hasForwardAddPass = false;
    bool forwardBaseOnlyDirectional = false;
    bool forwardAddShadows = false;
    bool usesLightPaths = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;

private:
    void SetShadowCasterFromTable();
};

// The rendering path a pass's light-mode index serves, or -1.
int32_t RenderingPathOfLightMode(int32_t lightModeIndex);
// A "QUEUE" tag value: a queue name (any case) optionally followed by a signed number;
// "transparent+5" is 3005. False when no name matches.
bool ParseRenderQueue(const char* value, int32_t& queue);
