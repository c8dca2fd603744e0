/*
 * Turns a pass's render-state values, constants or material properties, into device states and
 * caches the results by key. GatherProperties collects the properties the states depend on,
 * ComputeMaterialStateKey hashes their current values, AddCacheEntry evaluates and stores the
 * states for that key, and FindCacheEntry looks them up without a lock. The pass state also holds
 * a reference to each installed stage program and a shared list of failed keyword sets, so that a
 * failure in one stage removes the matching variants from the others.
 */
#include "Runtime/Shaders/ShaderPassState.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <new>
#include <xxhash.h>

namespace
{
    constexpr uint32_t kStateHashSeed = 0x8f37154bu;
    // Names from this id up are left out of the property lists by GatherProperties and so do not
    // affect the state key.
    constexpr int32_t kFirstBuiltinPropertyID = 0x40000000;

    // Truncation toward zero; NaN reads 0 and values beyond int32 saturate.
    int32_t ToInt(float value)
    {
        if (std::isnan(value))
            return 0;
        // As a float this constant rounds to 2147483648, the first value beyond int32, so the cast
        // below never sees an out-of-range number, which would be undefined behaviour.
        if (value >= 2147483647.0f)
            return INT32_MAX;
        if (value <= -2147483648.0f)
            return INT32_MIN;
        return int32_t(value);
    }

    // Truncates first, then limits: with the range 0 to 10, 4.9 gives 4, 12.7 gives 10 and -3
    // gives 0. The range must itself fit in a byte.
    uint8_t Clamped(float value, int32_t low, int32_t high)
    {
        const int32_t v = ToInt(value);
        return uint8_t(v < low ? low : (v > high ? high : v));
    }

    struct FaceOps
    {
        uint8_t comp = kCompareAlways, pass = 0, fail = 0, zFail = 0;
    };

    // A default op leaves the face disabled (always, keep).
    bool EvaluateFace(const ShaderStencilOpValues& op, const ShaderPropertySheet* material, const ShaderPropertySheet* global, FaceOps& out)
    {
        // A face with a bound property counts as set even if the property reads the default value,
        // because IsDefault looks at the binding and not at what it reads.
        if (op.IsDefault())
            return false;
        out.comp = Clamped(op.comp.Read(material, global), 0, 8);
        out.pass = Clamped(op.pass.Read(material, global), 0, 7);
        out.fail = Clamped(op.fail.Read(material, global), 0, 7);
        out.zFail = Clamped(op.zFail.Read(material, global), 0, 7);
        return true;
    }

    // Chunks hold 8, 16, 32 and so on entries, starting at 0, 8 and 24. Index 20 gives 28, whose
    // highest set bit is bit 4, hence chunk 1, and its slot is 20 - 8 = 12.
    uint32_t ChunkOf(uint32_t index) { return 31u - uint32_t(__builtin_clz(index + 8)) - 3u; }
    uint32_t ChunkStart(uint32_t chunk) { return 8u * ((1u << chunk) - 1u); }
    uint32_t ChunkSize(uint32_t chunk) { return 8u << chunk; }
}

float ShaderBoundValue::Read(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const
{
    return nameID == -1 ? value : ReadFloatProperty(material, global, nameID);
}

bool ShaderStencilOpValues::IsDefault() const
{
    return comp.nameID == -1 && comp.value == 8.0f && pass.nameID == -1 && pass.value == 0.0f && fail.nameID == -1 && fail.value == 0.0f && zFail.nameID == -1 && zFail.value == 0.0f;
}

ShaderPassState::ShaderPassState()
    : m_PropertyList(kMemShader), m_FailedKeywords(kMemShader)
{
}

ShaderPassState::~ShaderPassState()
{
    for (ShaderStageProgram* program : m_Programs)
        if (program != nullptr)
            program->Release();
    // Entries are freed without destructor calls, so ShaderDeviceStates must not gain members that
    // need one.
    for (uint32_t chunk = 0; chunk < kCacheChunks; ++chunk)
        if (m_CacheChunks[chunk] != nullptr)
            TRELM_FREE(kMemShader, m_CacheChunks[chunk]);
}

void ShaderPassState::InstallStageProgram(int slot, ShaderStageProgram* program)
{
    if (program == nullptr || slot <= 0 || slot >= kShaderStageCount)
        return;
    // A program without variants marks the pass unusable and leaves the slot as it was.
    if (program->GetVariantCount() == 0 || !program->HasVariants())
    {
        MarkUnusable();
        return;
    }
    {
        ReadWriteLock::AutoWriteLock lock(m_FailedLock);
        program->CopyFailedKeywordSets(m_FailedKeywords);
    }
    // The new reference is taken before the old one is dropped, so reinstalling the program
    // already in the slot cannot release its last reference.
    program->AddRef();
    if (m_Programs[slot] != nullptr)
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}

void ShaderPassState::AddFailedKeywordSet(const ShaderKeywordSet& set)
{
    ReadWriteLock::AutoWriteLock lock(m_FailedLock);
    if (!ContainsKeywordSet(m_FailedKeywords, set))
        m_FailedKeywords.push_back(set);
}

bool ShaderPassState::MergeFailedKeywordSets()
{
    ReadWriteLock::AutoWriteLock lock(m_FailedLock);
    // The sets of all stages are collected before any program is checked, because a keyword set
    // that failed in one stage rules out the other stages' variants too. True means some program
    // still holds such a variant.
    for (ShaderStageProgram* program : m_Programs)
        if (program != nullptr)
            program->CopyFailedKeywordSets(m_FailedKeywords);
    for (ShaderStageProgram* program : m_Programs)
        if (program != nullptr && program->HasVariantIn(m_FailedKeywords))
            return true;
    return false;
}

void ShaderPassState::RemoveFailedVariants()
{
    // Works on a copy so that the lock is not held while the programs remove their variants.
    dynamic_array<ShaderKeywordSet> failed(kMemTempAlloc);
    {
        ReadWriteLock::AutoReadLock lock(m_FailedLock);
        failed = m_FailedKeywords;
    }
    for (ShaderStageProgram* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveFailedVariants(failed);
        if (program->GetVariantCount() == 0)
            MarkUnusable();
    }
}

void ShaderPassState::ValidatePrograms()
{
    if (MergeFailedKeywordSets())
        RemoveFailedVariants();
}

void ShaderPassState::Evaluate(GfxDevice* device, const ShaderPropertySheet* material, const ShaderPropertySheet* global, ShaderDeviceStates& out) const
{
    out.blend = GfxBlendState();
    // Without separate blending only target 0 is filled in; the others keep the defaults of
    // GfxBlendState.
    const int targets = separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const ShaderBlendTargetValues& values = blendTargets[i];
        GfxRenderTargetBlendState& target = out.blend.targets[i];
        target.srcColor = Clamped(values.srcBlend.Read(material, global), 0, 10);
        target.dstColor = Clamped(values.destBlend.Read(material, global), 0, 10);
        target.srcAlpha = Clamped(values.srcBlendAlpha.Read(material, global), 0, 10);
        target.dstAlpha = Clamped(values.destBlendAlpha.Read(material, global), 0, 10);
        target.colorOp = Clamped(values.blendOp.Read(material, global), 0, 35);
        target.alphaOp = Clamped(values.blendOpAlpha.Read(material, global), 0, 35);
        target.writeMask = Clamped(values.colMask.Read(material, global), 0, 15);
    }
    out.blend.separateMRTBlend = separateBlend;
    out.blend.alphaToMask = alphaToMask.Read(material, global) != 0.0f;

    out.depth.depthWrite = zWrite.Read(material, global) != 0.0f;
    out.depth.depthFunc = Clamped(zTest.Read(material, global), 0, 8);

    out.raster = GfxRasterState();
    out.raster.cullMode = static_cast<CullMode>(Clamped(culling.Read(material, global), 0, 2));
    out.raster.depthBias = ToInt(offsetUnits.Read(material, global));
    out.raster.slopeDepthBias = offsetFactor.Read(material, global);
    out.raster.depthClip = Clamped(zClip.Read(material, global), 0, 1) != 0;

    out.stencil = GfxStencilState();
    // Masks keep their low 8 bits instead of being limited: 256 becomes 0 and -1 becomes 255.
    out.stencil.readMask = uint8_t(ToInt(stencilReadMask.Read(material, global)) & 0xFF);
    out.stencil.writeMask = uint8_t(ToInt(stencilWriteMask.Read(material, global)) & 0xFF);
    const ShaderStencilOpValues* front = &stencilOpFront;
    const ShaderStencilOpValues* back = &stencilOpBack;
    // The common op replaces the op of the faces that are still drawn: both with culling off, the
    // back with front culling, otherwise the front. The culled side keeps its own op.
    if (!stencilOp.IsDefault())
    {
        if (out.raster.cullMode == CullMode::Off)
            front = back = &stencilOp;
        else if (out.raster.cullMode == CullMode::Front)
            back = &stencilOp;
        else
            front = &stencilOp;
    }
    FaceOps ops;
    // One set face is enough to enable the stencil test; a face left at its default keeps the
    // values of GfxStencilState.
    if (EvaluateFace(*front, material, global, ops))
    {
        out.stencil.enabled = true;
        out.stencil.frontCompare = ops.comp;
        out.stencil.frontPass = ops.pass;
        out.stencil.frontFail = ops.fail;
        out.stencil.frontDepthFail = ops.zFail;
    }
    ops = FaceOps();
    if (EvaluateFace(*back, material, global, ops))
    {
        out.stencil.enabled = true;
        out.stencil.backCompare = ops.comp;
        out.stencil.backPass = ops.pass;
        out.stencil.backFail = ops.fail;
        out.stencil.backDepthFail = ops.zFail;
    }

    // Without a device the descriptions are complete but no state objects are created.
    if (device == nullptr)
        return;
    out.blendState = device->CreateBlendState(out.blend);
    out.depthState = device->CreateDepthState(out.depth);
    out.rasterState = device->CreateRasterState(out.raster);
    out.stencilState = device->CreateStencilState(out.stencil);
}

const ShaderDeviceStates& ShaderPassState::CacheEntry(uint32_t index) const
{
    // The index must be below a count already read from m_CacheCount. Chunks are never moved while
    // the pass state lives, so returned references stay valid as the cache grows.
    const uint32_t chunk = ChunkOf(index);
    return m_CacheChunks[chunk][index - ChunkStart(chunk)];
}

bool ShaderPassState::AddCacheEntry(int32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    // Only writers take this lock. False means that the key exists already, the chunk table is
    // full or memory ran out; an existing entry is not evaluated again.
    Mutex::AutoLock lock(m_CacheGrowLock);
    const uint32_t count = m_CacheCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i)
        if (CacheEntry(i).key == key)
            return false;
    const uint32_t chunk = ChunkOf(count);
    if (chunk >= uint32_t(kCacheChunks))
        return false;
    if (m_CacheChunks[chunk] == nullptr)
    {
        void* memory = TRELM_MALLOC(kMemShader, sizeof(ShaderDeviceStates) * ChunkSize(chunk));
        if (memory == nullptr)
            return false;
        m_CacheChunks[chunk] = static_cast<ShaderDeviceStates*>(memory);
    }
    ShaderDeviceStates* entry = new (&m_CacheChunks[chunk][count - ChunkStart(chunk)]) ShaderDeviceStates();
    entry->key = key;
    Evaluate(GetUncheckedGfxDevice(), material, global, *entry);
    // Published last, with release order: a reader that loads the new count with acquire order
    // sees the finished entry and its chunk pointer.
    m_CacheCount.store(count + 1, std::memory_order_release);
    return true;
}

const ShaderDeviceStates* ShaderPassState::FirstCacheEntry() const
{
    return m_CacheCount.load(std::memory_order_acquire) > 0 ? &CacheEntry(0) : nullptr;
}

const ShaderDeviceStates* ShaderPassState::FindCacheEntry(int32_t key) const
{
    const uint32_t count = m_CacheCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i)
        if (CacheEntry(i).key == key)
            return &CacheEntry(i);
    return nullptr;
}

void ShaderPassState::GatherProperties(const ShaderPropertySheet& defaults, dynamic_array<int32_t>& shaderList)
{
    m_PropertyList.clear();
    m_ReadsGlobal = false;
    auto gather = [&](const ShaderBoundValue& bound)
    {
        // Constants have no property to track, and built-in names are left out.
        if (bound.nameID == -1 || bound.nameID >= kFirstBuiltinPropertyID || bound.nameID < -1)
            return;
        bool known = false;
        for (int32_t id : m_PropertyList)
            known = known || id == bound.nameID;
        if (!known)
            m_PropertyList.push_back(bound.nameID);
        // A property without a float default in the shader may take its value from the global
        // sheet.
        if (defaults.FindEntry(bound.nameID, kShaderPropFloat) == -1)
            m_ReadsGlobal = true;
    };
    // These lists have to cover the values Evaluate reads. One left out would not enter the key,
    // and a change to it would keep finding the old states.
    const int targets = separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const ShaderBlendTargetValues& values = blendTargets[i];
        for (const ShaderBoundValue* bound : {&values.srcBlend, &values.destBlend, &values.srcBlendAlpha, &values.destBlendAlpha, &values.colMask, &values.blendOp, &values.blendOpAlpha})
            gather(*bound);
    }
    for (const ShaderBoundValue* bound : {&alphaToMask, &zWrite, &zTest, &culling, &offsetUnits, &offsetFactor, &zClip, &stencilReadMask, &stencilWriteMask})
        gather(*bound);
    for (const ShaderStencilOpValues* op : {&stencilOp, &stencilOpFront, &stencilOpBack})
        for (const ShaderBoundValue* bound : {&op->comp, &op->pass, &op->fail, &op->zFail})
            gather(*bound);
    // The shader's list gathers the properties of its passes without duplicates, keeping the order
    // in which they were first seen.
    for (int32_t id : m_PropertyList)
    {
        bool known = false;
        for (int32_t existing : shaderList)
            known = known || existing == id;
        if (!known)
            shaderList.push_back(id);
    }
}

// Hashes the raw bytes of the values in the order of ids, so values 1, 0 and 0, 1 give different
// input. 0.0 and -0.0 differ in bytes as well and count as different values.
uint32_t ComputeMaterialStateKey(const dynamic_array<int32_t>& ids, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    dynamic_array<float> values(kMemTempAlloc);
    values.resize_uninitialized(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = ReadFloatProperty(material, global, ids[i]);
    return XXH32(values.data(), values.size() * sizeof(float), kStateHashSeed);
}
