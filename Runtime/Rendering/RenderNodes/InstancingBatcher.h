#pragma once
// InstancingBatcher: many draws of one mesh with one material pass as few instanced draws. It
// reads the instancing constant buffers the bound programs declare, lays out every instanced
// property and the number of instances one draw may hold, allocates each chunk's buffer
// memory, has a job pack it (InstancingProps.h) and draws through the device, which waits for
// the job before it uploads. Rendering thread; the packing jobs touch only their own copies
// and the references they hold.

#include "Runtime/Rendering/RenderNodes/InstancingProps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class GfxDevice;
class GpuProgramParameters;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMaterialData;
struct JobFence;
struct MeshDrawBuffers;
struct MeshRenderingData;

constexpr int kInstancingStageCount = 6;
constexpr uint32_t kInstancingNoBuffer = 0xFFFFFFFFu;

// Sets up one node's mesh for the channels and fills the draw range of its sub-mesh; false
// when it cannot be drawn.
typedef bool InstancedPrepareDrawFunction(const RenderNodeQueue& nodes, uint32_t nodeIndex, uint32_t channels, uint32_t subMesh,
    MeshDrawBuffers& buffers, DrawBuffersRange& range);

// Light data given with an explicit instanced draw; null pointers are not given.
struct InstancedLightData
{
    const Vector4f* shA = nullptr;       // SHAr, SHAg, SHAb
    const Vector4f* shB = nullptr;       // SHBr, SHBg, SHBb, SHC
    const Vector4f* occlusion = nullptr;
    int32_t occlusionChannel = 0;
    bool invertCulling = false;
};

// A default draw info (groups 2 and 12 off, default probe coefficients), or one for explicit
// instances with the given light data; holds a reference on block until ReleaseDrawInfo.
InstancedDrawInfo MakeDefaultDrawInfo();
InstancedDrawInfo MakeDrawInfo(ShaderPropertySheet* block, const InstancedLightData* light, int32_t visibleCount, const int32_t* visibleIndices);
void ReleaseDrawInfo(InstancedDrawInfo& info);

// Where an instance's light records lie (ComputeInstanceLayout).
struct InstanceLayout
{
    uint32_t recordsPerInstance = 1;
    bool hasSH = false;
    uint32_t occlusionSlot = 0;
    uint32_t lightmapSlot = 0;
};

class InstancingBatcher
{
public:
    InstancingBatcher();
    ~InstancingBatcher();
    InstancingBatcher(const InstancingBatcher&) = delete;
    InstancingBatcher& operator=(const InstancingBatcher&) = delete;

    void Reset();
    // The parameter descriptions of the six stages' programs (null: no program).
    void SetupFromPrograms(const GpuProgramParameters* const stages[kInstancingStageCount]);
    // Whether a renderer's own block lets it share instanced draws.
    bool IsPropertyBlockCompatible(const ShaderPropertySheet* block) const;
    // Instances in recordCount records, and where their light records lie.
    uint32_t ComputeInstanceLayout(uint32_t recordCount, InstanceLayout* layout = nullptr) const;
    // The material supplying defaults (a reference is held; null drops it).
    void SetSharedMaterialData(SharedMaterialData* data);

    // Renderer instances: recordCount records of the layout; prepareDraw sets up each run's mesh.
    void RenderInstances(GfxDevice& device, const RenderNodeQueue& nodes, const InstanceRecord* records, uint32_t recordCount, uint32_t channels,
        InstancedPrepareDrawFunction* prepareDraw);
    // One mesh drawn for each element of the block's "trelm_ObjectToWorldArray" (or each visible
    // index); the packing fences go to fenceOwner.
    void DrawMeshInstanced(GfxDevice& device, dynamic_array<JobFence>& fenceOwner, ShaderPropertySheet* block, const InstancedLightData& light,
        const MeshRenderingData& mesh, uint32_t channels, uint32_t subMesh, const int32_t* visibleIndices, int32_t visibleCount);
    // Variable-size mode only: buffers for maxInstances with instance 0 from the material.
    bool PrepareDefaultInstance(GfxDevice& device);

    bool IsUsable() const { return m_MaxInstances != kInstancingNoBuffer; }
    uint32_t GetMaxInstances() const { return m_MaxInstances; }
    uint32_t GetBuiltinMask() const { return m_BuiltinMask; }
    uint32_t GetGroupMask() const { return m_GroupMask; }
    bool UsesVariableSizeBuffers() const { return m_UseVariableSizeBuffers; }
    const dynamic_array<InstancedProperty>& GetProperties() const { return m_Properties; }
    const dynamic_array<uint64_t>& GetConstantBuffers() const { return m_ConstantBuffers; }
    // (name id, kind): 0 float, 1 vector, 2 matrix instanced; 3 a plain uniform.
    const dynamic_array<std::pair<int32_t, int32_t>>& GetPropertyKinds() const { return m_PropertyKinds; }

    // The buffer memory of a chunk of n instances: keys resized in variable-size mode, one
    // block per buffer; dataSizes are the bytes to upload.
    struct ChunkBuffers
    {
        dynamic_array<uint64_t> keys{ kMemTempAlloc };
        dynamic_array<void*> blocks{ kMemTempAlloc };
        dynamic_array<size_t> dataSizes{ kMemTempAlloc };
    };
    void PrepareConstantBuffers(GfxDevice& device, uint32_t n, ChunkBuffers& chunk) const;

private:
    void AddProperty(uint8_t bufferIndex, int32_t nameID, int32_t type, int rows, int columns, int32_t stride, int32_t offset);
    void FindGroups();
    // Schedules the chunk's packing job and uploads once it is done.
    void SubmitChunk(GfxDevice& device, ChunkBuffers& chunk, JobFence& fence) const;
    void RestoreDeclaredSizes(GfxDevice& device, const ChunkBuffers& chunk) const;

    bool m_UseVariableSizeBuffers = false;
    uint32_t m_MaxInstances = kInstancingNoBuffer;
    uint32_t m_BuiltinMask = 0;
    SharedMaterialData* m_SharedMaterialData = nullptr;
    dynamic_array<std::pair<int32_t, int32_t>> m_PropertyKinds;
    dynamic_array<uint64_t> m_ConstantBuffers;
    dynamic_array<uint32_t> m_LastPropertyOfBuffer;
    dynamic_array<InstancedProperty> m_Properties;
    uint32_t m_GroupMask = 0;
};

// One node's instances in instanced draws: its mesh's sub-mesh once for each visible index (or
// each element of the block's "trelm_ObjectToWorldArray" without a list), by the batcher's
// layout; the packing fences go to fenceOwner, which the caller completes before the list goes.
void DrawInstancedNode(GfxDevice& device, InstancingBatcher& batcher, dynamic_array<JobFence>& fenceOwner, const MeshRenderingData& mesh,
    ShaderPropertySheet* block, uint32_t subMesh, uint32_t channels, const int32_t* visibleIndices, int32_t visibleCount, const InstancedLightData& light);

// The fixed-size pools of the intermediate renderers of instanced and of indirect mesh draws
// (328-byte elements, thread-safe), made at start-up with the built-in names and gone at
// shut-down; null outside that span.
class MemoryPool;
constexpr int kInstancedIntermediateRendererSize = 328;
MemoryPool* GetInstancedMeshIntermediateRendererPool();
MemoryPool* GetIndirectMeshIntermediateRendererPool();
