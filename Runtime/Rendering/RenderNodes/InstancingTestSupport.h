#pragma once
// Test device of the instancing tests: the recording device that also keeps what instanced
// draws hand it (buffer resizes, allocations, uploads with the packed bytes, draw ranges and
// the base-instance value each draw was given).

#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <cstdint>
#include <vector>

class InstancingTestDevice : public RecordingGfxDevice
{
public:
    struct Resize
    {
        std::vector<uint64_t> from, to;
        int instances;
    };
    struct Upload
    {
        bool hadFence;
        std::vector<uint64_t> keys;
        std::vector<std::vector<uint8_t>> blocks;
    };

    std::vector<Resize> resizes;
    std::vector<std::vector<size_t>> allocations;
    std::vector<Upload> uploads;
    std::vector<DrawBuffersRange> ranges;
    std::vector<float> baseInstanceIDs;

    void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount) override;
    void AllocateConstantBufferData(void** blocks, const size_t* sizes, int count) override;
    // Waits for the fence as the base device does, then keeps a copy of the packed bytes.
    void SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count) override;
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override;
    void SetShaderProperties(const ShaderPropertySheet& sheet) override;
};
