/*
 * Draws many instances with few draw calls by packing per-instance values into constant buffers
 * whose layout is read from the shader programs. Set-up collects the instanced properties, sorted
 * by buffer and offset, and works out how many instances fit in one chunk. A draw then goes chunk
 * by chunk: allocate the buffer memory, schedule a job that packs it, submit it with the job's
 * fence and issue the draw. Jobs own copies of, or references to, most of what they read, but
 * visible index lists are borrowed and must live until the fences complete. Resized buffers get
 * their declared sizes back after the last chunk.
 */
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/InstancingBatcher"

namespace InstancingBatcherDetail
{
    // These masks are over built-in indices: bits 4 to 10 are the seven spherical harmonics
    // vectors, bit 11 is occlusion and bits 12 and 13 belong to the lightmap. They must follow the
    // order of the built-in enumeration.
    constexpr uint32_t kSHMask = 0x7F0;
    constexpr uint32_t kOcclusionMask = 0x800;
    constexpr uint32_t kLightmapMask = 0x3000;
    constexpr uint32_t kMatrixMask = (1u << kInstancedObjectToWorld) | (1u << kInstancedWorldToObject);
    // Groups switched off for block draws by default; MakeDrawInfo adds the harmonics groups when
    // the caller gives no values for them.
    constexpr uint32_t kDefaultGroupDisableMask = (1u << kInstancedSpriteFlip) | (1u << kInstancedLightmapST);
    // Lies outside the kinds 0 to 2 that IsPropertyBlockCompatible derives from a block, so a
    // block that sets a plain uniform never matches. DrawMeshInstanced uses the same mark to pick
    // the values it sets itself.
    constexpr int32_t kPlainUniformKind = 3;

    int32_t BaseInstanceID()
    {
        static const int32_t id = [] {
            FastPropertyName name;
            name.Init("trelm_BaseInstanceID");
            return name.index;
        }();
        return id;
    }

    // For example, 33 rounded to 32 gives 64 / 32 * 32 = 64, and 64 stays 64. The multiple must
    // not be zero, and a value close to the 32-bit limit would wrap.
    uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }
    uint32_t KeyName(uint64_t key) { return uint32_t(key); }
    // The size sits in the upper half and the name in the lower half, so a buffer can get a new
    // size while KeyName still recovers its name. Name 7 with size 256 gives 0x10000000007.
    uint64_t MakeKey(uint32_t name, uint32_t size) { return (uint64_t(size) << 32) | name; }

    // First byte after the property in instance 0: offset 64 with 16 floats of 4 bytes ends at
    // 128.
    uint32_t PropertyEnd(const InstancedProperty& p) { return p.offset + p.GetComponentSize() * p.components; }

    // ---- packing jobs ----

    // One chunk's packing: copies of what the job reads, references on what it shares.
    struct PackingJob
    {
        // Must be the label the job was allocated with, because the release frees the job through
        // it.
        MemLabelId label;
        // Starts at one, the reference that RunPackingJob drops when the packing is done.
        std::atomic<int32_t> refCount{ 1 };
        dynamic_array<InstancedProperty> properties{ kMemTempJobAlloc };
        uint32_t groupMask = 0;
        // Addresses of the device's blocks the job writes to; the memory is not the job's.
        dynamic_array<uint8_t*> buffers{ kMemTempJobAlloc };
        uint32_t first = 0;
        uint32_t count = 0;
        SharedMaterialData* material = nullptr;
        // Selects the input: true uses rendererInfo with records, false uses drawInfo. The release
        // follows the same flag, so it must be set before the job is scheduled.
        bool renderer = true;
        RendererInstancesInfo rendererInfo;
        dynamic_array<InstanceRecord> records{ kMemTempJobAlloc };
        InstancedDrawInfo drawInfo;

        explicit PackingJob(MemLabelId l) : label(l) {}
    };

    void ReleasePackingJob(PackingJob* job)
    {
        // fetch_sub returns the count before the decrement, so 1 marks the last holder. The
        // acquire-release order makes other holders' writes visible before the job is torn down.
        if (job->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        SharedObject::Release(job->material);
        if (job->renderer)
            job->records.clear_dealloc();
        else
            ReleaseDrawInfo(job->drawInfo);
        job->buffers.clear_dealloc();
        job->properties.clear_dealloc();
        TRELM_DELETE(job, job->label);
    }

    void RunPackingJob(void* userData)
    {
        PackingJob* job = static_cast<PackingJob*>(userData);
        // Without shared material data the packers get a null sheet.
        const ShaderPropertySheet* material = job->material != nullptr ? &job->material->m_Properties : nullptr;
        if (job->renderer)
            PackRendererInstances(job->properties.data(), job->properties.size(), job->groupMask, job->buffers.data(), job->first, job->count, material, job->rendererInfo);
        else
            PackBlockInstances(job->properties.data(), job->properties.size(), job->groupMask, job->buffers.data(), job->first, job->count, material, job->drawInfo);
        // Must come last: this may delete the job, along with the records and references the
        // packers were reading.
        ReleasePackingJob(job);
    }

    PackingJob* MakePackingJob(const dynamic_array<InstancedProperty>& properties, uint32_t groupMask, const dynamic_array<void*>& blocks, uint32_t first,
        uint32_t count, SharedMaterialData* material)
    {
        PackingJob* job = TRELM_NEW(PackingJob, kMemTempJobAlloc)(kMemTempJobAlloc);
        job->properties.insert(job->properties.end(), properties.begin(), properties.end());
        job->groupMask = groupMask;
        // The addresses are copied because the caller uses the same chunk object, and thus the
        // same array, for its next chunk.
        for (void* block : blocks)
            job->buffers.push_back(static_cast<uint8_t*>(block));
        job->first = first;
        job->count = count;
        job->material = material;
        // The batcher may be reset or given other material data while the job is running; this
        // reference keeps the sheet alive until then.
        if (material != nullptr)
            material->AddRef();
        return job;
    }

    // Once scheduled, the job may run and delete itself at any time, so callers fill in every
    // field first and do not touch it afterwards.
    void SchedulePackingJob(PackingJob* job, JobFence& fence) { ScheduleJob(fence, RunPackingJob, job); }

    // ---- start-up ----

    constexpr int kIntermediateRendererBubble = 20992;
    MemoryPool* s_InstancedPool = nullptr;
    MemoryPool* s_IndirectPool = nullptr;

    void StartInstancing(void*)
    {
        // The two pools have the same block and chunk sizes and differ in name, which keeps their
        // allocations apart.
        s_InstancedPool = TRELM_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "InstancedMeshIntermediateRenderer", kInstancedIntermediateRendererSize, kIntermediateRendererBubble);
        s_IndirectPool = TRELM_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "IndirectMeshIntermediateRenderer", kInstancedIntermediateRendererSize, kIntermediateRendererBubble);
    }

    void StopInstancing(void*)
    {
        TRELM_DELETE(s_InstancedPool, kMemPoolAlloc);
        TRELM_DELETE(s_IndirectPool, kMemPoolAlloc);
        s_InstancedPool = nullptr;
        s_IndirectPool = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_InstancingNode(&StartInstancing, &StopInstancing);
}

using namespace InstancingBatcherDetail;

// Null before start-up and after shut-down, as is the indirect pool.
MemoryPool* GetInstancedMeshIntermediateRendererPool() { return s_InstancedPool; }
MemoryPool* GetIndirectMeshIntermediateRendererPool() { return s_IndirectPool; }

// ---------------------------------------------------------------- draw infos

InstancedDrawInfo MakeDefaultDrawInfo()
{
    InstancedDrawInfo info;
    info.groupDisableMask = kDefaultGroupDisableMask;
    // The seven default vectors are split in order: 0 to 2 go to shA and 3 to 6 to shB.
    for (int i = 0; i < 3; ++i)
        info.shA[i] = kDefaultSHShaderConstants.vectors[i];
    for (int i = 0; i < 4; ++i)
        info.shB[i] = kDefaultSHShaderConstants.vectors[3 + i];
    info.occlusion = Vector4f(0, 0, 0, 0);
    info.occlusionChannel = 0;
    return info;
}

InstancedDrawInfo MakeDrawInfo(ShaderPropertySheet* block, const InstancedLightData* light, int32_t visibleCount, const int32_t* visibleIndices)
{
    // Begins with the defaults, so each light value that is missing keeps a defined value. The
    // result holds a reference to the block, which the caller must give back with ReleaseDrawInfo.
    InstancedDrawInfo info = MakeDefaultDrawInfo();
    info.propertyBlock = block;
    if (block != nullptr)
        block->AddRef();
    info.visibleCount = visibleCount;
    info.visibleIndices = visibleIndices;
    if (light != nullptr && light->shA != nullptr)
    {
        std::copy(light->shA, light->shA + 3, info.shA);
        info.given |= kInstancedGivenSHA;
    }
    if (light != nullptr && light->shB != nullptr)
    {
        std::copy(light->shB, light->shB + 4, info.shB);
        info.given |= kInstancedGivenSHB;
    }
    if (light != nullptr && light->occlusion != nullptr)
    {
        info.occlusion = *light->occlusion;
        info.given |= kInstancedGivenOcclusion;
        // Explicit occlusion values take precedence; -1 marks that no channel is selected.
        // Otherwise the channel comes from the light data, or stays 0 when there is none.
        info.occlusionChannel = -1;
    }
    else if (light != nullptr)
        info.occlusionChannel = light->occlusionChannel;
    // The defaults remain in shA, but the group is disabled unless the caller gave values. shB is
    // handled separately, so one can be given without the other.
    if ((info.given & kInstancedGivenSHA) == 0)
        info.groupDisableMask |= 1u << kInstancedSHAr;
    if ((info.given & kInstancedGivenSHB) == 0)
        info.groupDisableMask |= 1u << kInstancedSHBr;
    return info;
}

void ReleaseDrawInfo(InstancedDrawInfo& info)
{
    // The block is the one thing an info owns; its visible index list is borrowed.
    SharedObject::Release(info.propertyBlock);
}

// ---------------------------------------------------------------- set-up

InstancingBatcher::InstancingBatcher()
    : m_PropertyKinds(kMemDynamicArray)
    , m_ConstantBuffers(kMemDynamicArray)
    , m_LastPropertyOfBuffer(kMemDynamicArray)
    , m_Properties(kMemDynamicArray)
{
}

InstancingBatcher::~InstancingBatcher()
{
    SharedObject::Release(m_SharedMaterialData);
}

void InstancingBatcher::Reset()
{
    m_UseVariableSizeBuffers = (GetInstancingSettings().bits & kInstancingVariableSizeBuffers) != 0;
    // Serves as the starting value for the minimum over the declared array sizes; if it is still
    // there after set-up, no instanced array was found.
    m_MaxInstances = kInstancingNoBuffer;
    m_BuiltinMask = 0;
    m_GroupMask = 0;
    // The material data goes as well. SetupFromPrograms starts with a reset, so
    // SetSharedMaterialData has to be called after it.
    SharedObject::Release(m_SharedMaterialData);
    m_PropertyKinds.clear();
    m_ConstantBuffers.clear();
    m_LastPropertyOfBuffer.clear();
    m_Properties.clear();
}

void InstancingBatcher::SetSharedMaterialData(SharedMaterialData* data)
{
    // The new reference is taken before the old one is dropped; otherwise setting the same object
    // again could destroy it when this was its last reference.
    if (data != nullptr)
        data->AddRef();
    SharedObject::Release(m_SharedMaterialData);
    m_SharedMaterialData = data;
}

void InstancingBatcher::AddProperty(uint8_t bufferIndex, int32_t nameID, int32_t type, int rows, int columns, int32_t stride, int32_t offset)
{
    // Adds one struct member to the layout, kept sorted by buffer and then offset. FindGroups
    // relies on this order to see neighbours side by side. Types outside the cases below are left
    // out.
    InstancedDataType dataType;
    switch (type)
    {
    case 0: dataType = kInstancedDataFloat; break;
    case 1:
    case 5: dataType = kInstancedDataInt; break;
    case 3: dataType = kInstancedDataHalf; break;
    default: return;
    }
    // Offsets and strides are 16 bits in the layout; a description past them is not usable.
    if (offset < 0 || offset > 0xFFFF || stride < 0 || stride > 0xFFFF || rows <= 0 || columns <= 0 || rows * columns > 255)
        return;
    // Finds the first property that is not before the new one. With offsets 0, 64 and 128 in a
    // buffer, 96 goes in front of 128.
    const auto at = std::find_if(m_Properties.begin(), m_Properties.end(), [&](const InstancedProperty& p) {
        return p.bufferIndex > bufferIndex || (p.bufferIndex == bufferIndex && p.offset >= offset);
    });
    // The same buffer is often declared by several stages, so a property already listed at this
    // place is taken once.
    if (at != m_Properties.end() && at->bufferIndex == bufferIndex && at->offset == offset)
        return;
    InstancedProperty p;
    p.nameId = nameID;
    p.bufferIndex = bufferIndex;
    const int builtin = FindInstancedBuiltinByArrayName(nameID);
    p.builtinIndex = uint8_t(builtin);
    // The shader declares the array's name, while sheets are searched by the built-in's own name,
    // so the latter is stored.
    if (builtin != kInstancedNotBuiltin)
        p.nameId = GetInstancedBuiltinNameID(builtin);
    // A 4x4 member is a matrix, 1x4 a vector and 1x1 a float.
    const InstancedKind kind = rows > 1 ? kInstancedKindMatrix : columns != 1 ? kInstancedKindVector : kInstancedKindFloat;
    // Data type in the lower four bits, kind in the bits above.
    p.format = uint8_t(dataType | (kind << 4));
    p.components = uint8_t(rows * columns);
    p.offset = uint16_t(offset);
    // A stride of zero means tightly packed elements: 16 floats give 16 * 4 = 64 bytes.
    p.stride = uint16_t(stride != 0 ? stride : int32_t(p.components * p.GetComponentSize()));
    m_Properties.insert(at, p);
    // Built-ins are noted in the mask only; other names enter the kind table against which
    // property blocks are checked.
    if (builtin != kInstancedNotBuiltin)
        m_BuiltinMask |= 1u << builtin;
    else
        m_PropertyKinds.push_back({ p.nameId, int32_t(kind) });
}

void InstancingBatcher::SetupFromPrograms(const GpuProgramParameters* const stages[kInstancingStageCount])
{
    Reset();
    for (int stage = 0; stage < kInstancingStageCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        for (const GpuConstantBuffer& cb : stages[stage]->GetConstantBuffers())
        {
            if (!cb.isInstancingBuffer)
                continue;
            const char* bufferName = FastPropertyName{ cb.nameID }.GetName();
            // Instanced values must come as arrays of structs. A loose array in the buffer makes
            // the whole buffer unusable for the layout, so it is skipped with a warning.
            if (std::any_of(cb.values.begin(), cb.values.end(), [](const GpuValueParameter& v) { return v.arraySize > 0; }))
            {
                TRELM_WARNING("Instancing: CB '%s' has non-struct arrays. Ignoring.", bufferName);
                continue;
            }
            if (cb.structs.empty())
                continue;
            // Variable sizes need every instancing buffer to hold exactly one struct array
            // declared with two elements. A single buffer of another shape turns them off for the
            // whole batcher.
            if (m_UseVariableSizeBuffers && !(cb.structs.size() == 1 && cb.structs[0].arraySize == 2))
                m_UseVariableSizeBuffers = false;
            // The key includes the size, so buffers with the same name but different sizes in two
            // stages stay separate.
            const uint64_t key = MakeKey(uint32_t(cb.nameID), uint32_t(cb.size));
            auto found = std::find(m_ConstantBuffers.begin(), m_ConstantBuffers.end(), key);
            if (found == m_ConstantBuffers.end())
            {
                // Buffer indices are stored in 8 bits: 256 buffers take 0 to 255, and any further
                // one is skipped.
                if (m_ConstantBuffers.size() > 0xFF)
                    continue;
                m_ConstantBuffers.push_back(key);
                found = m_ConstantBuffers.end() - 1;
            }
            const uint8_t bufferIndex = uint8_t(found - m_ConstantBuffers.begin());
            for (const GpuStructParameter& structure : cb.structs)
            {
                if (structure.arraySize <= 0)
                {
                    TRELM_WARNING("Instancing: Ignore non-array property '%s' declared in CB '%s'.", FastPropertyName{ structure.nameID }.GetName(), bufferName);
                    continue;
                }
                // A chunk must fit the smallest array: with arrays of 500 and 128 elements it
                // holds 128 instances.
                m_MaxInstances = std::min(m_MaxInstances, uint32_t(structure.arraySize));
                // The member's offset is relative to its struct, so the struct's own start is
                // added.
                for (const GpuStructMember& member : structure.members)
                    AddProperty(bufferIndex, member.nameID, member.type, member.rows, member.columns, structure.stride, structure.index + member.index);
            }
        }
    }
    if (m_MaxInstances == kInstancingNoBuffer)
        return;
    // Runs after all stages are merged, because a group can be found only in the complete, sorted
    // list.
    if (m_BuiltinMask != 0)
        FindGroups();

    m_LastPropertyOfBuffer.resize_initialized(m_ConstantBuffers.size(), 0);
    dynamic_array<uint32_t> ends(m_ConstantBuffers.size(), 0u, kMemTempAlloc);
    dynamic_array<bool> seen(m_ConstantBuffers.size(), false, kMemTempAlloc);
    for (size_t i = 0; i < m_Properties.size(); ++i)
    {
        const InstancedProperty& p = m_Properties[i];
        // Finds the property that reaches furthest into each buffer. The amount of data for n
        // instances is computed from that one, and the last in offset order need not be it if
        // properties overlap.
        if (!seen[p.bufferIndex] || PropertyEnd(p) > ends[p.bufferIndex])
        {
            seen[p.bufferIndex] = true;
            ends[p.bufferIndex] = PropertyEnd(p);
            m_LastPropertyOfBuffer[p.bufferIndex] = uint32_t(i);
        }
    }

    if (m_UseVariableSizeBuffers)
    {
        const InstancingSettings& settings = GetInstancingSettings();
        // The two declared elements are no real limit here, so the cap from the settings replaces
        // them before each buffer's byte limit narrows it.
        m_MaxInstances = settings.maxInstancesCap;
        for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
        {
            if (!seen[b])
                continue;
            const InstancedProperty& p = m_Properties[m_LastPropertyOfBuffer[b]];
            // With 65536 bytes, offset 64 and stride 128, 65472 / 128 gives 511 instances. The
            // checks avoid a division by zero and an unsigned wrap; a result of 0 makes the draws
            // return early.
            const uint32_t fit = p.stride == 0 || p.offset > settings.maxBufferBytes ? 0 : (settings.maxBufferBytes - p.offset) / p.stride;
            m_MaxInstances = std::min(m_MaxInstances, fit);
        }
    }

    for (int stage = 0; stage < kInstancingStageCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        // Plain uniforms are appended after the instanced properties, and the sort and removal of
        // duplicates below depend on this order.
        for (const GpuValueParameter& value : stages[stage]->GetValues())
            m_PropertyKinds.push_back({ value.nameID, kPlainUniformKind });
        for (const GpuConstantBuffer& cb : stages[stage]->GetConstantBuffers())
            if (!cb.isInstancingBuffer)
                for (const GpuValueParameter& value : cb.values)
                    m_PropertyKinds.push_back({ value.nameID, kPlainUniformKind });
    }
    // The sort must be stable: unique keeps the first entry of each name, so a name that is both
    // instanced and plain keeps its instanced kind. Lookups use binary search and need the sorted
    // table.
    std::stable_sort(m_PropertyKinds.begin(), m_PropertyKinds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_PropertyKinds.erase(std::unique(m_PropertyKinds.begin(), m_PropertyKinds.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), m_PropertyKinds.end());
}

void InstancingBatcher::FindGroups()
{
    for (size_t i = 0; i < m_Properties.size();)
    {
        const InstancedProperty& head = m_Properties[i];
        // A property that is not a built-in gets size 0 and is passed over below, as are built-ins
        // that stand alone.
        const size_t n = head.builtinIndex < kInstancedBuiltinCount ? GetInstancedBuiltinInfo(head.builtinIndex).groupSize : 0;
        if (n < 2 || i + n > m_Properties.size())
        {
            ++i;
            continue;
        }
        bool contiguous = true;
        for (size_t j = 1; j < n && contiguous; ++j)
        {
            const InstancedProperty& previous = m_Properties[i + j - 1];
            const InstancedProperty& next = m_Properties[i + j];
            // Members must be consecutive built-ins that follow each other without a gap in the
            // same buffer, with equal stride and data type. Only then can the group be treated as
            // one piece; a single mismatch leaves it to be packed property by property.
            contiguous = next.builtinIndex == head.builtinIndex + j && next.bufferIndex == head.bufferIndex && next.stride == head.stride
                && next.GetDataType() == head.GetDataType() && next.offset == PropertyEnd(previous);
        }
        if (!contiguous)
        {
            ++i;
            continue;
        }
        m_GroupMask |= 1u << head.builtinIndex;
        // Moves past the whole group, so its members are not tested as heads again.
        i += n;
    }
}

bool InstancingBatcher::IsPropertyBlockCompatible(const ShaderPropertySheet* block) const
{
    if (block == nullptr || block->GetEntryCount() == 0)
        return true;
    // Entries are ordered by kind and textures come after the numeric ones. If their start is not
    // the end of the list, the block holds something that cannot vary per instance.
    if (block->GetKindStart(kShaderPropTexture) != block->GetEntryCount())
        return false;
    for (int32_t entry = 0; entry < block->GetEntryCount(); ++entry)
    {
        // Each instance supplies one value per property, so a block with a real array is refused.
        if (ShaderPropertySheet::GetArraySize(block->GetDesc(entry)) > 1)
            return false;
        // The kind follows from the entry's position: 0 for floats, 1 for vectors and 2 for
        // matrices.
        const int32_t kind = entry < block->GetKindStart(kShaderPropVector) ? 0 : entry < block->GetKindStart(kShaderPropMatrix) ? 1 : 2;
        const int32_t name = block->GetName(entry);
        const auto found = std::lower_bound(m_PropertyKinds.begin(), m_PropertyKinds.end(), name, [](const auto& a, int32_t id) { return a.first < id; });
        // A name the shader does not use is harmless. A known name must have the same kind, which
        // also refuses plain uniforms.
        if (found != m_PropertyKinds.end() && found->first == name && found->second != kind)
            return false;
    }
    return true;
}

uint32_t InstancingBatcher::ComputeInstanceLayout(uint32_t recordCount, InstanceLayout* layout) const
{
    InstanceLayout out;
    // Record 0 of each instance holds its node index and submesh, so optional data starts at slot
    // 1 and a slot of 0 can stand for absent.
    uint32_t counter = 1;
    if ((m_BuiltinMask & kSHMask) != 0)
    {
        out.hasSH = true;
        // Harmonics take the seven slots 1 to 7. With occlusion in slot 8 and the lightmap in 9
        // and 10, an instance then uses 11 records; with occlusion alone it uses 2.
        counter = 8;
    }
    if ((m_BuiltinMask & kOcclusionMask) != 0)
        out.occlusionSlot = counter++;
    if ((m_BuiltinMask & kLightmapMask) != 0)
    {
        out.lightmapSlot = counter;
        counter += 2;
    }
    out.recordsPerInstance = counter;
    if (layout != nullptr)
        *layout = out;
    // Whole instances only: 25 records at 11 per instance give 2, and the rest is ignored.
    return recordCount / counter;
}

// ---------------------------------------------------------------- buffers

void InstancingBatcher::PrepareConstantBuffers(GfxDevice& device, uint32_t n, ChunkBuffers& chunk) const
{
    // Sizes and allocates the buffers for a chunk of n instances. The count must be at least 1,
    // since the size formula uses n - 1.
    const InstancingSettings& settings = GetInstancingSettings();
    const size_t count = m_ConstantBuffers.size();
    // These keys tell which sizes the device's buffers have now. The first chunk starts from the
    // declared ones, and later chunks carry on from what the previous one set.
    if (chunk.keys.size() != count)
        chunk.keys.assign(m_ConstantBuffers);
    uint32_t c = n;
    // Rounding keeps the number of distinct sizes low: 33 instances ask for room for 64, but not
    // for more than a chunk may hold.
    if (m_UseVariableSizeBuffers && (settings.bits & kInstancingRoundedSizes) != 0)
        c = std::min(m_MaxInstances, RoundUp(n, 32));
    chunk.dataSizes.resize_uninitialized(count);
    dynamic_array<uint64_t> keys(m_ConstantBuffers);
    for (size_t i = 0; i < count; ++i)
    {
        const InstancedProperty& p = m_Properties[m_LastPropertyOfBuffer[i]];
        // The last instance needs its data only up to the furthest property: 3 instances with
        // stride 128 and end 80 take 2 * 128 + 80 = 336 bytes.
        chunk.dataSizes[i] = size_t(n - 1) * p.stride + PropertyEnd(p);
        if (!m_UseVariableSizeBuffers)
            continue;
        // Without exact sizes the buffer is rounded up to 2048 bytes: c = 10 with stride and end
        // 128 needs 1280 and gets 2048. The data size above stays that of the n real instances.
        const uint32_t size = (settings.bits & kInstancingExactSizes) != 0 ? uint32_t(chunk.dataSizes[i]) : RoundUp((c - 1) * p.stride + PropertyEnd(p), 2048);
        keys[i] = MakeKey(KeyName(m_ConstantBuffers[i]), size);
    }
    if (m_UseVariableSizeBuffers)
    {
        device.ResizeConstantBuffers(chunk.keys.data(), keys.data(), int(count), int(c));
        // Remembered for the next chunk and for RestoreDeclaredSizes, which must name the current
        // sizes.
        chunk.keys.assign(keys);
    }
    chunk.blocks.resize_initialized(count, nullptr);
    device.AllocateConstantBufferData(chunk.blocks.data(), chunk.dataSizes.data(), int(count));
}

void InstancingBatcher::SubmitChunk(GfxDevice& device, ChunkBuffers& chunk, JobFence& fence) const
{
    // The packing job may still be writing the blocks, so its fence is passed along with them.
    device.SubmitConstantBufferData(&fence, chunk.blocks.data(), chunk.keys.data(), chunk.dataSizes.data(), int(chunk.blocks.size()));
}

void InstancingBatcher::RestoreDeclaredSizes(GfxDevice& device, const ChunkBuffers& chunk) const
{
    // If no chunk was prepared, the keys are still empty and there is nothing to undo.
    if (m_UseVariableSizeBuffers && chunk.keys.size() == m_ConstantBuffers.size())
        device.ResizeConstantBuffers(chunk.keys.data(), m_ConstantBuffers.data(), int(m_ConstantBuffers.size()), 0);
}

// ---------------------------------------------------------------- draws

void InstancingBatcher::RenderInstances(GfxDevice& device, const RenderNodeQueue& nodes, const InstanceRecord* records, uint32_t recordCount, uint32_t channels,
    InstancedPrepareDrawFunction* prepareDraw)
{
    InstanceLayout layout;
    const uint32_t instances = ComputeInstanceLayout(recordCount, &layout);
    if (!IsUsable() || m_MaxInstances == 0 || instances == 0)
        return;
    const uint32_t rpi = layout.recordsPerInstance;
    // An instance spans several records; the first one names the node in word 0 and the submesh in
    // word 1.
    auto node = [&](uint32_t i) -> const RenderNode& { return nodes.GetNode(records[size_t(i) * rpi].words[0]); };
    auto subMesh = [&](uint32_t i) { return records[size_t(i) * rpi].words[1]; };

    const RenderNode& firstNode = node(0);
    // A shader without instanced matrices draws with the first node's matrix. Otherwise the
    // matrices come from the buffers and just the culling direction is set, again from the first
    // node for all instances.
    if ((m_BuiltinMask & kMatrixMask) == 0)
        device.SetWorldMatrixAndType(firstNode.worldMatrix, int(firstNode.transformType));
    else
        device.SetInvertCulling((firstNode.transformType & 4) != 0);

    struct Run
    {
        // Start counts over all instances and position within the chunk. Changed says that the
        // mesh state must be prepared again.
        uint32_t start, length, position;
        bool changed;
    };
    dynamic_array<Run> runs(kMemTempAlloc);
    uint32_t chunkStart = 0;
    for (uint32_t i = 0; i < instances; ++i)
    {
        // A run draws one mesh: its asset changes the state as the batch key and sub-mesh do
        // (mesh nodes share batch key 0 unless statically batched).
        const bool stateDiffers = i > 0 && (node(i).drawKey != node(i - 1).drawKey || node(i).assetID != node(i - 1).assetID || subMesh(i) != subMesh(i - 1));
        // A full chunk also ends a run. With 4 per chunk and 6 equal instances, the runs are 0 to
        // 3 and 4 to 5; the second opens a chunk at position 0 but keeps the mesh state.
        if (i == 0 || i - chunkStart == m_MaxInstances)
        {
            chunkStart = i;
            runs.push_back({ i, 0, 0, i == 0 || stateDiffers });
        }
        else if (stateDiffers)
            runs.push_back({ i, 0, i - chunkStart, true });
        ++runs.back().length;
    }

    ChunkBuffers chunk;
    ShaderPropertySheet baseInstance(kMemTempAlloc);
    MeshDrawBuffers buffers;
    DrawBuffersRange range;
    // Kept across runs: after a failed preparation, the runs that share that state are skipped
    // until the next change.
    bool prepared = false;
    for (const Run& run : runs)
    {
        // The first run of a chunk packs the data for all runs in it; the others just draw from a
        // later position.
        if (run.position == 0)
        {
            const uint32_t n = std::min(m_MaxInstances, instances - run.start);
            PrepareConstantBuffers(device, n, chunk);
            PackingJob* job = MakePackingJob(m_Properties, m_GroupMask, chunk.blocks, 0, n, m_SharedMaterialData);
            RendererInstancesInfo& info = job->rendererInfo;
            // The job owns a copy of the chunk's records: the caller's array may go first.
            const InstanceRecord* view = records + size_t(run.start) * rpi;
            job->records.insert(job->records.end(), view, view + size_t(n) * rpi);
            // Taken after the insert, as growing the array may move its memory.
            info.instanceRecords = job->records.data();
            info.recordCount = job->records.size();
            info.recordsPerInstance = rpi;
            info.shSlot = layout.hasSH ? 1 : 0;
            info.occlusionSlot = layout.occlusionSlot;
            info.lightmapSlot = layout.lightmapSlot;
            info.nodes = &nodes;
            JobFence fence;
            SchedulePackingJob(job, fence);
            // The job reads the nodes, so the queue is told to wait for it.
            nodes.AddDependency(fence);
            SubmitChunk(device, chunk, fence);
        }
        if (run.changed)
        {
            range = DrawBuffersRange();
            prepared = prepareDraw(nodes, records[size_t(run.start) * rpi].words[0], channels, subMesh(run.start), buffers, range);
        }
        if (!prepared)
            continue;
        // The half keeps the value clear of rounding trouble: position 3 is sent as 3.5, which
        // truncates to 3 even with a small error.
        baseInstance.SetFloat(BaseInstanceID(), 0, float(run.position) + 0.5f);
        device.SetShaderProperties(baseInstance);
        range.instanceCount = run.length;
        range.baseInstance = run.position;
        device.DrawBuffers(buffers.indexBuffer, buffers.indexBuffer != nullptr ? int(buffers.indexBuffer->GetStride()) : 2, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
    }
    RestoreDeclaredSizes(device, chunk);
}

void InstancingBatcher::DrawMeshInstanced(GfxDevice& device, dynamic_array<JobFence>& fenceOwner, ShaderPropertySheet* block, const InstancedLightData& light,
    const MeshRenderingData& mesh, uint32_t channels, uint32_t subMesh, const int32_t* visibleIndices, int32_t visibleCount)
{
    // Set before the checks below, so the culling direction changes even when nothing is drawn.
    device.SetInvertCulling(light.invertCulling);
    if (!IsUsable() || m_MaxInstances == 0)
        return;
    MeshDrawBuffers buffers;
    MeshDrawInfo drawInfo;
    if (!DrawUtil::DrawMeshRaw(buffers, drawInfo, device, mesh, channels, subMesh, 0) || buffers.indexBuffer == nullptr)
        return;

    // Without an index list the number of elements in the block's object-to-world array decides.
    // With neither a list nor a block the count stays 0 and the loop does not run.
    uint32_t count = 0;
    if (visibleCount >= 0 && visibleIndices != nullptr)
        count = uint32_t(visibleCount);
    else if (block != nullptr)
    {
        const int32_t entry = block->FindEntry(GetInstancedBuiltinNameID(kInstancedObjectToWorld), kShaderPropMatrix);
        count = entry >= 0 ? uint32_t(std::max(1, ShaderPropertySheet::GetArraySize(block->GetDesc(entry)))) : 0;
    }

    // The draw's own values: the base instance, the block's plain uniforms as arrays, its
    // textures and buffers.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetFloat(BaseInstanceID(), 0, 0.0f);
    if (block != nullptr)
    {
        for (int32_t entry = 0; entry < block->GetEntryCount(); ++entry)
        {
            const int32_t name = block->GetName(entry);
            const uint32_t desc = block->GetDesc(entry);
            if (entry >= block->GetKindStart(kShaderPropTexture))
            {
                if (entry < block->GetKindStart(kShaderPropConstantBuffer))
                {
                    ShaderTexturePropertyName texture;
                    texture.name = name;
                    sheet.CopyTexturePropertyFrom(texture, *block);
                }
                else if (entry >= block->GetKindStart(kShaderPropBuffer))
                {
                    int32_t value;
                    std::memcpy(&value, block->GetValueBytes() + ShaderPropertySheet::GetOffset(desc), 4);
                    sheet.SetBuffer(name, value, 0);
                }
                continue;
            }
            const auto found = std::lower_bound(m_PropertyKinds.begin(), m_PropertyKinds.end(), name, [](const auto& a, int32_t id) { return a.first < id; });
            // Instanced properties are read from the block by the packing jobs; just the plain
            // uniforms have to be set for the draw as a whole.
            if (found == m_PropertyKinds.end() || found->first != name || found->second != kPlainUniformKind)
                continue;
            const int kind = entry < block->GetKindStart(kShaderPropVector) ? kShaderPropFloat : entry < block->GetKindStart(kShaderPropMatrix) ? kShaderPropVector : kShaderPropMatrix;
            sheet.SetArray(name, kind, block->GetValueBytes() + ShaderPropertySheet::GetOffset(desc), std::max(1, ShaderPropertySheet::GetArraySize(desc)));
        }
    }
    device.SetShaderProperties(sheet);

    DrawBuffersRange range;
    range.topology = drawInfo.topology;
    range.firstIndexByte = drawInfo.firstByte;
    range.indexCount = drawInfo.indexCount;
    range.baseVertex = int32_t(drawInfo.baseVertex);
    range.firstVertex = drawInfo.firstVertex;
    range.vertexCount = drawInfo.vertexCount;
    InstancedDrawInfo info = MakeDrawInfo(block, &light, visibleCount, visibleIndices);
    ChunkBuffers chunk;
    // With 1000 instances and 512 per chunk, the passes draw 512 and 488. Each chunk has its own
    // buffers filled from element 0, so the base instance set above stays 0.
    for (uint32_t start = 0; start < count; start += m_MaxInstances)
    {
        const uint32_t n = std::min(count - start, m_MaxInstances);
        PrepareConstantBuffers(device, n, chunk);
        PackingJob* job = MakePackingJob(m_Properties, m_GroupMask, chunk.blocks, start, n, m_SharedMaterialData);
        // Switches the job to block packing, for the release as well as for the run.
        job->renderer = false;
        job->drawInfo = info;
        // Copying the info does not count the reference, so each job takes its own, which
        // ReleasePackingJob returns.
        if (job->drawInfo.propertyBlock != nullptr)
            job->drawInfo.propertyBlock->AddRef();
        JobFence fence;
        SchedulePackingJob(job, fence);
        // The caller must complete these fences before the visible index list goes away, since the
        // jobs read it directly.
        fenceOwner.push_back(fence);
        SubmitChunk(device, chunk, fence);
        range.instanceCount = n;
        device.DrawBuffers(buffers.indexBuffer, int(buffers.indexBuffer->GetStride()), buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
    }
    // Drops this function's own reference; jobs still running hold theirs.
    ReleaseDrawInfo(info);
    RestoreDeclaredSizes(device, chunk);
}

void DrawInstancedNode(GfxDevice& device, InstancingBatcher& batcher, dynamic_array<JobFence>& fenceOwner, const MeshRenderingData& mesh,
    ShaderPropertySheet* block, uint32_t subMesh, uint32_t channels, const int32_t* visibleIndices, int32_t visibleCount, const InstancedLightData& light)
{
    // An empty list draws nothing (a null list would mean every element).
    if (visibleIndices != nullptr && visibleCount <= 0)
        return;
    batcher.DrawMeshInstanced(device, fenceOwner, block, light, mesh, channels, subMesh, visibleIndices, visibleCount);
}

bool InstancingBatcher::PrepareDefaultInstance(GfxDevice& device)
{
    if (!m_UseVariableSizeBuffers || !IsUsable() || m_MaxInstances == 0)
        return false;
    ChunkBuffers chunk;
    // The buffers are sized for a full chunk, although just the first instance is packed below.
    PrepareConstantBuffers(device, m_MaxInstances, chunk);
    InstancedDrawInfo info = MakeDefaultDrawInfo();
    dynamic_array<uint8_t*> buffers(kMemTempAlloc);
    for (void* block : chunk.blocks)
        buffers.push_back(static_cast<uint8_t*>(block));
    // Packs on the calling thread, so the data is complete before the submit and the fence below
    // can stay empty.
    PackBlockInstances(m_Properties.data(), m_Properties.size(), m_GroupMask, buffers.data(), 0, 1,
        m_SharedMaterialData != nullptr ? &m_SharedMaterialData->m_Properties : nullptr, info);
    JobFence none;
    SubmitChunk(device, chunk, none);
    RestoreDeclaredSizes(device, chunk);
    return true;
}
