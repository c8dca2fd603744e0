#pragma once
// ShaderPassState: the fixed-function state of a normal pass, every value a constant or the
// name of a float property, and its stage programs. Distinct property values turn into device
// state objects once and are kept in a cache by material state key. The cache grows in chunks
// that never move: the main thread appends (under a lock), any thread reads what is published.

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class DeviceBlendState;
class DeviceDepthState;
class DeviceRasterState;
class DeviceStencilState;
class GfxDevice;
class ShaderPropertySheet;
class ShaderStageProgram;

// A constant, or (nameID other than -1) the float property of that id.
struct ShaderBoundValue
{
    float value = 0.0f;
    int32_t nameID = -1;

    float Read(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;
};

struct ShaderStencilOpValues
{
    ShaderBoundValue comp{8.0f, -1};
    ShaderBoundValue pass, fail, zFail;

    bool IsDefault() const;
};

struct ShaderBlendTargetValues
{
    ShaderBoundValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, colMask;
};

// One evaluated set of device states: the records and the device's objects for them.
struct ShaderDeviceStates
{
    int32_t key = 0;
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
};

class ShaderPassState
{
public:
    ShaderPassState();
    ~ShaderPassState();
    ShaderPassState(const ShaderPassState&) = delete;
    ShaderPassState& operator=(const ShaderPassState&) = delete;

    // The values.
    ShaderBlendTargetValues blendTargets[8];
    ShaderBoundValue alphaToMask;
    bool separateBlend = false;
    ShaderBoundValue zWrite, zTest;
    ShaderBoundValue culling, offsetUnits, offsetFactor, zClip{1.0f, -1};
    ShaderBoundValue stencilReadMask{255.0f, -1}, stencilWriteMask{255.0f, -1};
    ShaderStencilOpValues stencilOp, stencilOpFront, stencilOpBack;
    ShaderBoundValue stencilRef;
    int32_t lightModeIndex = 0;
    int32_t gpuProgramID = -1;

    // Programs: slot 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
    ShaderStageProgram* GetProgram(int slot) const { return m_Programs[slot]; }
    // Installs a program that has variants (taking a reference); any other marks the state
    // unusable.
    void InstallStageProgram(int slot, ShaderStageProgram* program);
    bool IsUnusable() const { return m_Unusable.load(std::memory_order_acquire); }
    void MarkUnusable() { m_Unusable.store(true, std::memory_order_release); }

    // Merges the programs' failed sets into the state's; true when some program still has a
    // variant of a failed set.
    bool MergeFailedKeywordSets();
    // Removes those variants; a program left without any makes the state unusable.
    void RemoveFailedVariants();
    void ValidatePrograms();
    void AddFailedKeywordSet(const ShaderKeywordSet& set);

    // The four device states for the values read from the sheets; without a device only the
    // records are filled.
    void Evaluate(GfxDevice* device, const ShaderPropertySheet* material, const ShaderPropertySheet* global, ShaderDeviceStates& out) const;
    // Nothing (false) when an entry with key exists; else appends one evaluated on the device.
    bool AddCacheEntry(int32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    // The entry of key; null when there is none (the caller evaluates the values itself).
    const ShaderDeviceStates* FindCacheEntry(int32_t key) const;
    // Entry 0, made when the pass is built; null before.
    const ShaderDeviceStates* FirstCacheEntry() const;
    int GetCacheEntryCount() const { return int(m_CacheCount.load(std::memory_order_acquire)); }

    // Refills the ids the values read (built-ins aside) and the reads-global flag (an id the
    // default sheet lacks); appends the new ids to shaderList.
    void GatherProperties(const ShaderPropertySheet& defaults, dynamic_array<int32_t>& shaderList);
    const dynamic_array<int32_t>& GetPropertyList() const { return m_PropertyList; }
    bool ReadsGlobal() const { return m_ReadsGlobal; }

private:
    const ShaderDeviceStates& CacheEntry(uint32_t index) const;

    ShaderStageProgram* m_Programs[kShaderStageCount] = {};
    std::atomic<bool> m_Unusable{false};
    dynamic_array<int32_t> m_PropertyList;
    bool m_ReadsGlobal = false;
    dynamic_array<ShaderKeywordSet> m_FailedKeywords;
    mutable ReadWriteLock m_FailedLock;

    // Chunk k holds 8 << k entries; entries never move once published.
    static constexpr int kCacheChunks = 27;
    ShaderDeviceStates* m_CacheChunks[kCacheChunks] = {};
    std::atomic<uint32_t> m_CacheCount{0};
    Mutex m_CacheGrowLock;
};

// xxHash32 of the floats the ids read (material first, then global).
uint32_t ComputeMaterialStateKey(const dynamic_array<int32_t>& ids, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
