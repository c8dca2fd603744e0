#pragma once
// The Metal device's compute pipelines, one per key: compute programs and the patch kernels of
// tessellated draws. A failed creation is kept as nil (its error printed once) so the key is not
// tried again, as the render pipelines do; a compute program drops its own failed key, which no
// later program can ask for. Device thread.

#include "Platform/Metal/MTLRef.h"

#include <cstdint>
#include <cstring>
#include <map>

class GpuProgramMetal;
class MTLComputePipelineState;
class MTLFunction;
class VertexDeclarationMetal;

// Compared as raw bytes: make it with MetalComputePipelineKey() (all zero) and fill it.
struct MetalComputePipelineKey
{
    MTLFunction* function;
    // The vertex program whose inputs the kernel reads as stage input (its channel mask and
    // attribute indices), and the layout they come in; null for none.
    const GpuProgramMetal* stageInput;
    const VertexDeclarationMetal* declaration;
    int32_t indexType;              // 0 none, 2 16-bit, 4 32-bit indices
    uint16_t firstStageInputBuffer; // the buffer index of vertex stream 0
    uint8_t strides[4];             // per stream: the stride's low byte; 0 constant; 0xFF none
    uint8_t zero[6];

    MetalComputePipelineKey() { std::memset(this, 0, sizeof(*this)); }
};
static_assert(sizeof(MetalComputePipelineKey) == 40, "compute pipeline keys are 40 bytes");

class MetalComputePipelines
{
public:
    MetalComputePipelines();
    ~MetalComputePipelines();
    MetalComputePipelines(const MetalComputePipelines&) = delete;
    MetalComputePipelines& operator=(const MetalComputePipelines&) = delete;

    // The pipeline of the key, made on first request; nil when it could not be made.
    MTLComputePipelineState* Get(const MetalComputePipelineKey& key);
    // Forgets every key that made this pipeline.
    void Remove(const MTLComputePipelineState* pipeline);
    // Forgets the key, made or failed.
    void Remove(const MetalComputePipelineKey& key) { m_Pipelines.erase(key); }
    void Clear();
    size_t Count() const { return m_Pipelines.size(); }

private:
    struct KeyLess
    {
        bool operator()(const MetalComputePipelineKey& a, const MetalComputePipelineKey& b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
    };
    // The entry holds the key's function, so no other function takes its address while the key
    // is stored (a kept nil included).
    struct Entry
    {
        MTLRef<MTLFunction> function;
        MTLRef<MTLComputePipelineState> pipeline;
    };
    std::map<MetalComputePipelineKey, Entry, KeyLess> m_Pipelines;
};
