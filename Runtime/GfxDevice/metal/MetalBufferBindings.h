#pragma once
// Constant buffers and buffer bindings of the Metal device. Constant data goes into blocks of
// upload memory (one block per stream: the stream's registered buffers, each rounded up to 64
// bytes); a block the GPU may read is never written again: a change copies it into a new
// version. Buffers bound to the vertex, fragment and compute stages are recorded per slot and
// sent just before a draw or dispatch in the fewest calls: an offset alone, one slot, or one
// ranged call. Device thread.

#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include <cstdint>
#include <vector>

class MTLBuffer;
class MTLComputeCommandEncoder;
class MTLRenderCommandEncoder;

class MetalBufferBindings
{
public:
    static constexpr int kStreamCount = 5;
    static constexpr int kStageCount = 3; // 0 compute, 1 vertex, 2 fragment
    static constexpr int kSlotCount = 31;
    enum StreamState : uint32_t { kIdle = 0, kLayoutNeeded = 1, kWritten = 2, kBound = 3, kRebind = 4 };
    // The keys of "TrelmDrawCallInfo" (16 bytes), "TrelmStereoGlobals" (1,088 bytes) and
    // "TrelmStereoEyeIndex" (16 bytes) as RegisterConstantBuffer sees them.
    static uint64_t DrawCallInfoKey();
    static uint64_t StereoGlobalsKey();
    static uint64_t EyeIndexKey();

    // The encoders a flush sends to; either may answer null.
    struct Encoders
    {
        MTLRenderCommandEncoder* (*render)(void* device) = nullptr;
        MTLComputeCommandEncoder* (*compute)(void* device) = nullptr;
        void* device = nullptr;
    };

    MetalBufferBindings();
    ~MetalBufferBindings();
    MetalBufferBindings(const MetalBufferBindings&) = delete;
    MetalBufferBindings& operator=(const MetalBufferBindings&) = delete;
    // The upload memory blocks come from, and where flushes go.
    void Attach(MetalScratchBuffer* upload, const Encoders& encoders);

    // ---------------------------------------------------------------- registrations
    void BeginProgramBindings();
    void RegisterConstantBuffer(uint64_t key, uint32_t size, bool perDraw, int stage, int slot);
    int FindConstantBuffer(uint64_t key) const;
    void SetConstantBufferSize(uint64_t key, uint32_t size);
    // Whether the bytes changed what the block held (identical small writes change nothing).
    bool WriteConstantBuffer(int index, uint32_t offset, const void* data, uint32_t length);
    void BindWrittenConstantBuffers();
    // Stream 4: the draw-call information and the eye index.
    void BindDrawCallInfo();
    void WriteDrawCallInfo(int32_t instanceBase, int32_t instanceCount);
    void UnbindSlot(int slot, int stageKind);
    // Tessellation: the vertex stage's constant buffers (laid out ones) at the same compute slots.
    void BindVertexConstantsForCompute();
    // The stereo registrations of the bound programs, -1 when absent.
    int GetStereoGlobals() const { return m_StereoGlobals; }
    int GetEyeIndex() const { return m_EyeIndex; }
    // Per-draw data of a batched draw: size bytes at offset in allocation become what stream
    // (1, 2 or 3) binds at the stage's slot, taking the slot from any registration of another
    // stream. The allocation counts as one whole block: a later write goes to a new one.
    void BindPerDrawData(int stage, int slot, int stream, uint32_t size, const MetalBufferAllocation& allocation, uint32_t offset);

    // Around a draw with other programs (the drawn clear): SaveBlocks keeps the current block of
    // every stream holding data; RestoreBlocks, once the first programs are registered again, lays
    // out each kept stream that needs it and, when its block size is unchanged, copies the kept
    // bytes into the new block. Without a SaveBlocks, RestoreBlocks does nothing.
    void SaveBlocks();
    void RestoreBlocks();

    // ---------------------------------------------------------------- stage tables
    void SetStageBuffer(int stage, int slot, MTLBuffer* buffer, uint32_t offset, bool flush);
    void FlushStageBuffers(bool all, int firstStage, int lastStage);

    // ---------------------------------------------------------------- lifecycle
    // A render or compute encoder ended: the tables empty, bound data is bound again next.
    void ResetForEncoder();
    // At commit: the next write takes a new allocation.
    void CloseForCommit();
    // At frame submission.
    void ResetForFrame();

    uint32_t GetStreamState(int stream) const { return m_Streams[stream].state; }
    size_t GetRegistrationCount() const { return m_Registrations.size(); }
    // The CPU address of a registration's bytes in its stream's current block (null when idle).
    const uint8_t* GetConstantBufferBytes(int index) const;
    uint32_t GetStreamWriteOffset(int stream) const { return m_Streams[stream].writeOffset; }

private:
    struct Stream
    {
        MetalBufferAllocation allocation;
        uint32_t writeOffset = 0;
        uint32_t blockSize = 0;
        uint32_t usedSize = 0;
        uint32_t state = kIdle;
    };
    struct Registration
    {
        uint64_t key;
        uint32_t stream;
        uint32_t size;
        uint32_t offset;
        int32_t slots[6];
    };
    // lo/hi: every slot since the last reset; current: since the last flush.
    struct DirtyRange
    {
        int32_t lo = -1, currentLo = -1, hi = 0, currentHi = 0;
        void Mark(int32_t slot);
        void ClearCurrent() { currentLo = -1, currentHi = 0; }
    };
    struct StageTable
    {
        MTLBuffer* buffers[kSlotCount] = {};
        uint32_t offsets[kSlotCount] = {};
        DirtyRange bufferRange, offsetRange;
    };

    void LayOut(int stream);
    void EnsureCapacity(Stream& stream);
    void FlushStage(int stage, bool all);
    void BindRegistration(const Registration& registration);
    uint8_t* BlockBytes(const Stream& stream) const;

    // What SaveBlocks kept of a stream: its block's bytes (the buffer held so they stay) and size.
    struct SavedBlock
    {
        MTLRef<MTLBuffer> buffer;
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
    };

    Stream m_Streams[kStreamCount];
    SavedBlock m_Saved[kStreamCount];
    std::vector<Registration> m_Registrations;
    int m_DrawCallInfo = -1;
    int m_StereoGlobals = -1;
    int m_EyeIndex = -1;
    StageTable m_Stages[kStageCount];
    MetalScratchBuffer* m_Upload = nullptr;
    Encoders m_Encoders;
};
