#pragma once
// What the OpenGL ES device has applied on top of ApiGLES's caches: the texture, sampler value
// and target of each unit, the sampler objects made for packed sampler values, the interned
// render-state objects with the current and default ones, viewport, scissor, winding and the
// sRGB-write state. Render thread only; a process-wide pointer names the current device's.
//
// Device state objects are made once per distinct descriptor and live until the record dies:
// their address is their identity, so setting one compares pointers first.

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLESCaches.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

class ApiGLES;
class ContextMapGLES;

// Blend: the descriptor, then per target {source colour, destination colour, source alpha,
// destination alpha factors, colour and alpha equations, equation class (1 min/max,
// 2 advanced, 3 both)} as GL values, then whether blending is on at all.
class DeviceBlendState
{
public:
    GfxBlendState source;
    uint16_t gl[8][7];
    bool blendingEnabled;
};

class DeviceDepthState
{
public:
    GfxDepthState source;
    uint16_t glFunc;
};

// The applied record is what ApiGLES's stencil cache compares by identity.
class DeviceStencilState
{
public:
    GfxStencilState source;
    uint16_t gl[8]; // front compare, pass, fail, depth fail; back likewise
    StencilStateGLES applied;
};

class DeviceRasterState
{
public:
    GfxRasterState source;
};

// Keys compare by their raw bytes: every byte of a descriptor takes part.
template<typename Key, typename Value>
class RenderStateCacheGLES
{
public:
    const Value* Find(const Key& key) const
    {
        auto found = m_Map.find(Bytes(key));
        return found != m_Map.end() ? &found->second : nullptr;
    }
    const Value* Insert(const Key& key, const Value& value) { return &m_Map.emplace(Bytes(key), value).first->second; }
    size_t Size() const { return m_Map.size(); }

private:
    using KeyBytes = std::array<uint8_t, sizeof(Key)>;
    static KeyBytes Bytes(const Key& key)
    {
        KeyBytes bytes;
        std::memcpy(bytes.data(), &key, sizeof(Key));
        return bytes;
    }
    std::map<KeyBytes, Value> m_Map; // nodes: the values never move
};

struct TextureUnitGLES
{
    uint32_t name;
    uint32_t sampler; // packed sampler value
    uint32_t target;
};

class DeviceStateGLES
{
public:
    static constexpr int kTextureUnits = 64;
    static constexpr uint32_t kSamplerObjectValues = 512;
    static constexpr TextureUnitGLES kUnknownUnit = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};

    DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    // --- Texture units and programs ---
    // A unit at or past the capability record's count is refused ("OpenGL Error: Invalid
    // texture unit!"). Sampler values apply only with sampler objects in compute-capable caps.
    void SetTexture(int unit, uint32_t name, uint32_t target, uint32_t sampler);
    // Units holding name become unknown (a deleted texture).
    void ForgetTexture(uint32_t name);
    void SetProgram(uint32_t program, bool hasTessellation, int patchVertices, uint32_t clipMask);
    const TextureUnitGLES& GetUnit(int unit) const { return m_Units[unit]; }
    int GetUnitsInUse() const { return m_UnitsInUse; }
    // The sampler object of a packed value (0 for values of 512 and above).
    uint32_t GetSamplerObject(uint32_t value);
    // Deletes the sampler objects made (device destruction, with sampler objects).
    void DeleteSamplerObjects();

    // --- Start-up and invalidation ---
    // The default depth and blend objects (the latter writes no colour), then Init.
    void CreateDefaultStates(ContextMapGLES* contextMap);
    // GL into the known state (ApiGLES::ResetState) and the current objects to match it.
    void Init(ContextMapGLES* contextMap);
    // Forgets units and current objects, then Init.
    void Invalidate(ContextMapGLES* contextMap);

    // --- Interned objects (find or insert) ---
    const DeviceBlendState* GetBlendState(const GfxBlendState& desc);
    const DeviceDepthState* GetDepthState(bool write, uint8_t function);
    const DeviceStencilState* GetStencilState(const GfxStencilState& desc);
    const DeviceRasterState* GetRasterState(const GfxRasterState& desc);
    // The object with the one field replaced; null means the current object.
    const DeviceBlendState* GetBlendStateWithColorMask(const DeviceBlendState* state, uint8_t mask);
    const DeviceDepthState* GetDepthStateWithWrite(const DeviceDepthState* state, bool write);
    const DeviceStencilState* GetStencilStateWithWriteMask(const DeviceStencilState* state, uint8_t mask);
    size_t GetBlendStateCount() const { return m_BlendStates.Size(); }

    ApiGLES* api = nullptr;
    bool vertexInputChanged = false;

    const DeviceBlendState* defaultBlend = nullptr;
    const DeviceDepthState* defaultDepth = nullptr;
    const DeviceRasterState* defaultRaster = nullptr;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    const DeviceRasterState* raster = nullptr;
    int stencilReference = 0;

    // Random-write targets: each index holds a texture or a compute buffer (GfxBufferDesc::id).
    static constexpr int kRandomWriteTargets = 8;
    uint32_t randomWriteTextures[kRandomWriteTargets] = {};
    int32_t randomWriteBuffers[kRandomWriteTargets] = {};
    int randomWriteHighest = -1;
    RectInt viewport = {0, 0, 0, 0};
    RectInt scissor = {0, 0, 0, 0};
    bool scissorEnabled = false;
    int32_t mirroredWinding = 0;
    int32_t appliedSRGB = 0;
    int32_t srgbBlocked = 0;

private:
    TextureUnitGLES m_Units[kTextureUnits];
    int m_UnitsInUse = 0;
    uint32_t m_ActiveUnit = 0xFFFFFFFFu;
    uint32_t m_Samplers[kSamplerObjectValues] = {};
    RenderStateCacheGLES<GfxBlendState, DeviceBlendState> m_BlendStates;
    RenderStateCacheGLES<DeviceDepthState, DeviceDepthState> m_DepthStates;
    RenderStateCacheGLES<GfxStencilState, DeviceStencilState> m_StencilStates;
    RenderStateCacheGLES<GfxRasterState, DeviceRasterState> m_RasterStates;
    const DeviceStencilState* m_DefaultStencil = nullptr;
    const DeviceBlendState* m_ResetBlend = nullptr; // the blend ResetState leaves in GL
};

// The translated records (the state sets translate before they intern).
DeviceBlendState TranslateBlendState(const GfxBlendState& desc);
DeviceStencilState TranslateStencilState(const GfxStencilState& desc);

// Applies an object with the GL calls whose values differ from the current object's.
void ApplyBlendState(ApiGLES& api, DeviceStateGLES& state, const DeviceBlendState* object, int activeTargetCount);
void ApplyDepthState(ApiGLES& api, DeviceStateGLES& state, const DeviceDepthState* object);
void ApplyStencilState(ApiGLES& api, DeviceStateGLES& state, const DeviceStencilState* object, int reference);
// Clears what the flags ask for with full write masks; the masks used stay current.
void ClearWithState(ApiGLES& api, DeviceStateGLES& state, bool clearColor, bool clearDepth, bool clearStencil,
    const float color[4], int stencil, int activeTargetCount, float depth);

// The state record of the device made current last (null before).
DeviceStateGLES* GetCurrentDeviceStateGLES();
void SetCurrentDeviceStateGLES(DeviceStateGLES* state);
