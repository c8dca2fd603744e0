/*
 * Turns constant writes and buffer bindings into encoder calls. A program's buffers are registered
 * into streams, the first write lays a stream out as one block of upload memory, and binding
 * records the block's buffer and offsets in per-stage tables, which a flush sends to the encoder.
 * The stream state drives this: layout needed, then written, then bound, and rebind once an
 * encoder has ended. Attach comes first, then BeginProgramBindings and the registrations for each
 * program, then writes, binding and a flush before the draw. Commit and frame resets make later
 * writes move to other memory.
 */
#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr uint32_t kChunkGranularity = 256 * 1024;
    constexpr uint32_t kBufferAlignment = 64;
    constexpr uint32_t kSmallWrite = 64;

    // Integer division drops the remainder: RoundUp(65, 64) is 128 / 64 * 64 = 128, and 64 stays
    // 64.
    uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }
}

namespace
{
    // The size fills the high 32 bits and the name's index the low 32, so one name with two sizes
    // makes two keys. Size 16 with index 7 gives 0x1000000007.
    uint64_t KeyOf(const char* name, uint32_t size)
    {
        FastPropertyName id;
        id.Init(name);
        return uint64_t(size) << 32 | uint32_t(id.index);
    }
}

uint64_t MetalBufferBindings::DrawCallInfoKey()
{
    // The name is looked up once, on the first call, and the key is kept for the life of the
    // process.
    static const uint64_t key = KeyOf("TrelmDrawCallInfo", 16);
    return key;
}
uint64_t MetalBufferBindings::StereoGlobalsKey()
{
    static const uint64_t key = KeyOf("TrelmStereoGlobals", 1088);
    return key;
}
uint64_t MetalBufferBindings::EyeIndexKey()
{
    static const uint64_t key = KeyOf("TrelmStereoEyeIndex", 16);
    return key;
}

// Widens the range since the last flush, then folds it into the range since the last reset.
// Marking 5 and 2 gives 2 to 5 in both; after ClearCurrent, marking 7 gives 7 to 7 as current and
// 2 to 7 in total. A low end of -1 means empty.
void MetalBufferBindings::DirtyRange::Mark(int32_t slot)
{
    if (currentLo < 0)
        currentLo = currentHi = slot;
    else
        currentLo = std::min(currentLo, slot), currentHi = std::max(currentHi, slot);
    if (lo < 0)
        lo = currentLo, hi = currentHi;
    else
        lo = std::min(lo, currentLo), hi = std::max(hi, currentHi);
}

MetalBufferBindings::MetalBufferBindings() = default;

MetalBufferBindings::~MetalBufferBindings()
{
    for (StageTable& table : m_Stages)
        table = StageTable();
}

void MetalBufferBindings::Attach(MetalScratchBuffer* upload, const Encoders& encoders)
{
    m_Upload = upload;
    m_Encoders = encoders;
    ResetForFrame();
}

// ---------------------------------------------------------------- registrations

void MetalBufferBindings::BeginProgramBindings()
{
    // Allocations, write offsets and block sizes stay as they are, so the next layout can step
    // past the previous program's block, which the GPU may still read.
    m_Registrations.clear();
    for (Stream& stream : m_Streams)
        stream.state = kIdle;
    m_DrawCallInfo = m_StereoGlobals = m_EyeIndex = -1;
}

void MetalBufferBindings::RegisterConstantBuffer(uint64_t key, uint32_t size, bool perDraw, int stage, int slot)
{
    // A buffer used by several stages is registered once per stage under the same key. The later
    // calls only add their slot; the first call's size and stream stay.
    const int existing = FindConstantBuffer(key);
    if (existing >= 0)
    {
        if (stage >= 0 && stage < 6)
            m_Registrations[size_t(existing)].slots[stage] = slot;
        return;
    }
    uint32_t stream = 0;
    // The perDraw flag wins over the special keys: a per-draw buffer goes to stream 1 and its
    // index is not remembered, even if its key is one of them.
    if (perDraw)
        stream = 1;
    else if (key == DrawCallInfoKey())
        stream = 4, m_DrawCallInfo = int(m_Registrations.size());
    else if (key == EyeIndexKey())
        stream = 4, m_EyeIndex = int(m_Registrations.size());
    else if (key == StereoGlobalsKey())
        m_StereoGlobals = int(m_Registrations.size());
    Registration registration {key, stream, size, 0, {-1, -1, -1, -1, -1, -1}};
    if (stage >= 0 && stage < 6)
        registration.slots[stage] = slot;
    m_Registrations.push_back(registration);
    // Every new registration changes the stream's block, so its offsets have to be worked out
    // again before the next write.
    m_Streams[stream].state = kLayoutNeeded;
}

int MetalBufferBindings::FindConstantBuffer(uint64_t key) const
{
    for (size_t i = 0; i < m_Registrations.size(); ++i)
        if (m_Registrations[i].key == key)
            return int(i);
    return -1;
}

void MetalBufferBindings::SetConstantBufferSize(uint64_t key, uint32_t size)
{
    const int index = FindConstantBuffer(key);
    if (index < 0)
        return;
    Registration& registration = m_Registrations[size_t(index)];
    // The size is part of the key, so from here on the buffer is found only under the key with the
    // new size. Its index does not change, which keeps the remembered indices valid.
    registration.key = uint64_t(size) << 32 | (registration.key & 0xFFFFFFFFu);
    registration.size = size;
    m_Streams[registration.stream].state = kLayoutNeeded;
}

uint8_t* MetalBufferBindings::BlockBytes(const Stream& stream) const
{
    // contents is the chunk's start; the allocation begins at its offset in it.
    return stream.allocation.contents != nullptr ? static_cast<uint8_t*>(stream.allocation.contents) + stream.allocation.offset + stream.writeOffset : nullptr;
}

void MetalBufferBindings::EnsureCapacity(Stream& stream)
{
    // The current chunk is kept while the whole block fits behind writeOffset. The sum is made in
    // 64 bits so that it cannot wrap.
    if (stream.allocation.buffer && stream.allocation.size >= uint64_t(stream.writeOffset) + stream.blockSize)
        return;
    if (stream.allocation.buffer)
        stream.usedSize = std::min(stream.writeOffset + stream.blockSize, stream.allocation.size);
    stream.allocation = MetalBufferAllocation();
    stream.writeOffset = stream.usedSize = 0;
    // Takes whole multiples of 256 KB, so small blocks share a chunk: a block of 300,000 bytes
    // asks for 524,288. Without upload memory the allocation stays empty, and writes then return
    // false.
    if (m_Upload != nullptr)
        m_Upload->Allocate(RoundUp(std::max(stream.blockSize, 1u), kChunkGranularity), &stream.allocation, kBufferAlignment);
}

void MetalBufferBindings::LayOut(int index)
{
    Stream& stream = m_Streams[index];
    // The old block is stepped over before its size is recomputed, so the new layout does not
    // overwrite data already bound.
    stream.writeOffset += stream.blockSize;
    stream.blockSize = 0;
    for (Registration& registration : m_Registrations)
    {
        if (registration.stream != uint32_t(index))
            continue;
        // Each buffer starts on a 64-byte boundary, in registration order: sizes 100 and 16 get
        // offsets 0 and 128, and the block is 192 bytes long.
        registration.offset = stream.blockSize;
        stream.blockSize = RoundUp(registration.offset + registration.size, kBufferAlignment);
    }
    EnsureCapacity(stream);
    // Scratch memory holds what earlier frames left: a value no parameter writes (one the
    // program declares but the engine never finds) reads 0, as a GL uniform does, not garbage.
    if (uint8_t* block = BlockBytes(stream))
        std::memset(block, 0, stream.blockSize);
    stream.state = kWritten;
}

// The first write after registration lays out the whole stream, zeroes it and then stores its
// bytes. A bad index, null data, an idle stream, a write past the registered size or a failed
// allocation gives false.
bool MetalBufferBindings::WriteConstantBuffer(int index, uint32_t offset, const void* data, uint32_t length)
{
    if (index < 0 || size_t(index) >= m_Registrations.size() || data == nullptr)
        return false;
    const Registration& registration = m_Registrations[size_t(index)];
    Stream& stream = m_Streams[registration.stream];
    if (stream.state == kIdle)
        return false;
    if (stream.state == kLayoutNeeded)
        LayOut(int(registration.stream));
    // The write stays inside the registration (sizes come from shader data).
    if (uint64_t(offset) + length > registration.size)
        return false;
    uint8_t* block = BlockBytes(stream);
    if (block == nullptr)
        return false;
    // A block in the written state has not been bound yet, so it is changed in place and several
    // writes before a draw share one version. Once bound, a block is replaced by a copy.
    if (stream.state == kBound || stream.state == kRebind)
    {
        // Leaves the state alone, so a stream waiting to be rebound is still bound by the next
        // draw even though its bytes are the same.
        if (length <= kSmallWrite && std::memcmp(block + registration.offset + offset, data, length) == 0)
            return false;
        // The GPU may read the bound block: the change goes into a copy of it.
        const uint8_t* previous = block;
        const uint32_t size = stream.blockSize;
        // EnsureCapacity may drop the allocation for a new chunk; this reference keeps the old
        // bytes readable until they are copied.
        MTLRef<MTLBuffer> keep = stream.allocation.buffer;
        stream.writeOffset += stream.blockSize;
        EnsureCapacity(stream);
        block = BlockBytes(stream);
        if (block == nullptr)
            return false;
        // The whole block is copied, not just the changed buffer, because the stream's other
        // buffers live in it and are bound at the new position too.
        std::memmove(block, previous, size);
        stream.state = kWritten;
    }
    std::memcpy(block + registration.offset + offset, data, length);
    return true;
}

void MetalBufferBindings::BindRegistration(const Registration& registration)
{
    const Stream& stream = m_Streams[registration.stream];
    if (!stream.allocation.buffer)
        return;
    // Adds up the allocation's place in its buffer, the block's place in the allocation and the
    // registration's place in the block. BlockBytes follows the same sum on the CPU side.
    const uint32_t offset = stream.allocation.offset + stream.writeOffset + registration.offset;
    for (int stage = 0; stage < kStageCount; ++stage)
        if (registration.slots[stage] >= 0)
            SetStageBuffer(stage, registration.slots[stage], stream.allocation.buffer.get(), offset, false);
}

void MetalBufferBindings::BindWrittenConstantBuffers()
{
    for (const Registration& registration : m_Registrations)
    {
        const uint32_t state = m_Streams[registration.stream].state;
        if (registration.stream < 4 && (state == kWritten || state == kRebind))
            BindRegistration(registration);
    }
    // States change only after all registrations are visited: several can share a stream, and
    // marking it bound earlier would skip the rest. Streams that were never laid out keep waiting
    // for their first write.
    for (int stream = 0; stream < 4; ++stream)
        if (m_Streams[stream].state != kIdle && m_Streams[stream].state != kLayoutNeeded)
            m_Streams[stream].state = kBound;
}

void MetalBufferBindings::BindDrawCallInfo()
{
    Stream& stream = m_Streams[4];
    if (stream.state == kIdle || stream.state == kBound)
        return;
    // Unlike the other streams, this one is laid out even when nothing was written, so the shader
    // reads zeros instead of an unbound buffer.
    if (stream.state == kLayoutNeeded)
        LayOut(4);
    for (int index : {m_DrawCallInfo, m_EyeIndex})
        if (index >= 0)
            BindRegistration(m_Registrations[size_t(index)]);
    stream.state = kBound;
}

void MetalBufferBindings::WriteDrawCallInfo(int32_t instanceBase, int32_t instanceCount)
{
    if (m_DrawCallInfo < 0)
        return;
    // A draw without instancing may pass a count of 0, which is stored as 1. Repeating the same
    // values writes nothing and leaves a bound stream bound.
    const int32_t info[4] = {instanceBase, std::max(instanceCount, 1), 0, 0};
    WriteConstantBuffer(m_DrawCallInfo, 0, info, sizeof(info));
    BindDrawCallInfo();
}

// Only the registrations forget the slot, so later binds skip it; a buffer already recorded in the
// stage table stays there.
void MetalBufferBindings::UnbindSlot(int slot, int stageKind)
{
    const int stage = stageKind == 1 || stageKind == 2 ? stageKind : 0;
    for (Registration& registration : m_Registrations)
        if (registration.slots[stage] == slot)
            registration.slots[stage] = -1;
}

void MetalBufferBindings::BindPerDrawData(int stage, int slot, int streamIndex, uint32_t size, const MetalBufferAllocation& allocation, uint32_t offset)
{
    if (stage < 0 || stage >= kStageCount || streamIndex < 1 || streamIndex > 3)
        return;
    Registration* target = nullptr;
    for (Registration& registration : m_Registrations)
        if (registration.slots[stage] == slot)
        {
            // A registration of the same stream at this slot is reused, so repeated batches do not
            // lengthen the list. One of another stream gives the slot up, or its next bind would
            // overwrite this one.
            if (registration.stream == uint32_t(streamIndex))
                target = &registration;
            else
                registration.slots[stage] = -1;
            break;
        }
    if (target == nullptr)
    {
        // push_back may move the vector's storage, so the pointer is taken afterwards.
        m_Registrations.push_back(Registration{uint64_t(size) << 32, uint32_t(streamIndex), size, 0, {-1, -1, -1, -1, -1, -1}});
        target = &m_Registrations.back();
    }
    target->slots[stage] = slot;
    target->offset = offset;
    Stream& stream = m_Streams[streamIndex];
    stream.allocation = allocation;
    stream.writeOffset = stream.usedSize = 0;
    stream.blockSize = allocation.size;
    stream.state = kWritten;
}

void MetalBufferBindings::BindVertexConstantsForCompute()
{
    for (const Registration& registration : m_Registrations)
    {
        const Stream& stream = m_Streams[registration.stream];
        if (registration.slots[1] < 0 || stream.state == kIdle || stream.state == kLayoutNeeded || !stream.allocation.buffer)
            continue;
        // Records into the compute table without touching the stream's state, so the vertex
        // stage's own binding still takes place.
        SetStageBuffer(0, registration.slots[1], stream.allocation.buffer.get(), stream.allocation.offset + stream.writeOffset + registration.offset, false);
    }
}

const uint8_t* MetalBufferBindings::GetConstantBufferBytes(int index) const
{
    if (index < 0 || size_t(index) >= m_Registrations.size())
        return nullptr;
    const Registration& registration = m_Registrations[size_t(index)];
    const uint8_t* block = BlockBytes(m_Streams[registration.stream]);
    return block != nullptr ? block + registration.offset : nullptr;
}

void MetalBufferBindings::SaveBlocks()
{
    for (int index = 0; index < kStreamCount; ++index)
    {
        const Stream& stream = m_Streams[index];
        SavedBlock& saved = m_Saved[index];
        saved = SavedBlock();
        if (stream.state == kWritten || stream.state == kBound || stream.state == kRebind)
            saved = SavedBlock{stream.allocation.buffer, BlockBytes(stream), stream.blockSize};
    }
}

void MetalBufferBindings::RestoreBlocks()
{
    for (int index = 0; index < kStreamCount; ++index)
    {
        SavedBlock saved = std::move(m_Saved[index]);
        m_Saved[index] = SavedBlock();
        Stream& stream = m_Streams[index];
        // A stream that was written since it was registered again is past this state and keeps its
        // newer data.
        if (saved.bytes == nullptr || stream.state != kLayoutNeeded)
            continue;
        LayOut(index);
        uint8_t* block = BlockBytes(stream);
        // The kept bytes are laid out by the old offsets, so they are used only for a block of
        // equal size; otherwise the zeros from LayOut remain.
        if (block != nullptr && stream.blockSize == saved.size)
            std::memcpy(block, saved.bytes, saved.size);
    }
}

// ---------------------------------------------------------------- stage tables

void MetalBufferBindings::SetStageBuffer(int stage, int slot, MTLBuffer* buffer, uint32_t offset, bool flush)
{
    if (stage < 0 || stage >= kStageCount || slot < 0 || slot >= kSlotCount)
        return;
    StageTable& table = m_Stages[stage];
    // Buffers are compared by pointer and held without a reference, so a buffer has to live until
    // the flush that sends it.
    if (table.buffers[slot] == buffer)
    {
        if (table.offsets[slot] != offset)
        {
            table.offsets[slot] = offset;
            table.offsetRange.Mark(slot);
            // With no buffer change waiting, the new offset goes out at once and can use the
            // cheaper offset-only call. If one is waiting, both go together in the next flush.
            if (table.bufferRange.currentLo < 0 || flush)
                FlushStage(stage, false);
        }
        else if (flush)
        {
            FlushStage(stage, false);
        }
        return;
    }
    table.buffers[slot] = buffer;
    table.bufferRange.Mark(slot);
    table.offsets[slot] = offset;
    // A new buffer marks both ranges, so the offset range always covers the buffer range and
    // FlushStage needs only the former for its limits.
    table.offsetRange.Mark(slot);
    if (flush)
        FlushStage(stage, false);
}

void MetalBufferBindings::FlushStageBuffers(bool all, int firstStage, int lastStage)
{
    for (int stage = std::max(firstStage, 0); stage <= std::min(lastStage, kStageCount - 1); ++stage)
        FlushStage(stage, all);
}

void MetalBufferBindings::FlushStage(int stage, bool all)
{
    StageTable& table = m_Stages[stage];
    const int32_t lo = all ? table.offsetRange.lo : table.offsetRange.currentLo;
    const int32_t hi = all ? table.offsetRange.hi : table.offsetRange.currentHi;
    if (lo < 0 || lo == hi + 1)
        return;
    MTLRenderCommandEncoder* render = nullptr;
    MTLComputeCommandEncoder* compute = nullptr;
    if (stage == 0)
        compute = m_Encoders.compute != nullptr ? m_Encoders.compute(m_Encoders.device) : nullptr;
    else
        render = m_Encoders.render != nullptr ? m_Encoders.render(m_Encoders.device) : nullptr;
    // With no open encoder the marks are left in place, so the changes go out in a later flush.
    if (render == nullptr && compute == nullptr)
        return;
    // An offset-only call relies on the encoder already holding the slot's buffer, so a full
    // flush, which resends everything since the last reset, does not use it.
    const bool offsetOnly = !all && lo == hi && table.bufferRange.currentLo < 0;
    if (offsetOnly)
    {
        const NSUInteger offset = table.offsets[lo];
        if (stage == 0)
            compute->setBufferOffset(offset, NSUInteger(lo));
        else if (stage == 1)
            render->setVertexBufferOffset(offset, NSUInteger(lo));
        else
            render->setFragmentBufferOffset(offset, NSUInteger(lo));
    }
    else if (lo == hi)
    {
        if (stage == 0)
            compute->setBuffer(table.buffers[lo], table.offsets[lo], NSUInteger(lo));
        else if (stage == 1)
            render->setVertexBuffer(table.buffers[lo], table.offsets[lo], NSUInteger(lo));
        else
            render->setFragmentBuffer(table.buffers[lo], table.offsets[lo], NSUInteger(lo));
    }
    else
    {
        NSUInteger offsets[kSlotCount];
        // The call wants NSUInteger offsets counted from the first slot of the range. Slots
        // between two changed ones are sent again with their recorded values: changes at 2 and 5
        // give the range 2 with length 4.
        for (int32_t slot = lo; slot <= hi; ++slot)
            offsets[slot - lo] = table.offsets[slot];
        const MTLRange range{NSUInteger(lo), NSUInteger(hi - lo + 1)};
        if (stage == 0)
            compute->setBuffers(table.buffers + lo, offsets, range);
        else if (stage == 1)
            render->setVertexBuffers(table.buffers + lo, offsets, range);
        else
            render->setFragmentBuffers(table.buffers + lo, offsets, range);
    }
    table.bufferRange.ClearCurrent();
    table.offsetRange.ClearCurrent();
}

// ---------------------------------------------------------------- lifecycle

void MetalBufferBindings::ResetForEncoder()
{
    for (StageTable& table : m_Stages)
        table = StageTable();
    // A new encoder starts without bindings, but the data is still in memory: such a stream is
    // bound again without being written or copied.
    for (Stream& stream : m_Streams)
        if (stream.state == kWritten || stream.state == kBound)
            stream.state = kRebind;
}

void MetalBufferBindings::CloseForCommit()
{
    for (Stream& stream : m_Streams)
    {
        if (!stream.allocation.buffer)
            continue;
        stream.usedSize = std::min(stream.writeOffset + stream.blockSize, stream.allocation.size);
        // A size of 0 makes the next EnsureCapacity for a block fail its fit test and take new
        // memory. The buffer reference stays, so data already written can still be bound or
        // copied.
        stream.allocation.size = 0;
    }
}

void MetalBufferBindings::ResetForFrame()
{
    Stream& constants = m_Streams[0];
    constants.allocation = MetalBufferAllocation();
    constants.writeOffset = constants.blockSize = constants.usedSize = 0;
    if (m_Upload != nullptr)
        m_Upload->Allocate(kChunkGranularity, &constants.allocation, kBufferAlignment);
    for (int index : {1, 4})
    {
        Stream& stream = m_Streams[index];
        // These streams keep their allocation across frames and only move past the last block.
        // Zeroing blockSize stops LayOut from stepping over it a second time.
        stream.writeOffset += stream.blockSize;
        stream.blockSize = 0;
    }
    for (int index : {2, 3})
        m_Streams[index] = Stream();
    // Comes last, leaving all streams idle with no registrations: programs have to register their
    // buffers again before anything can be written.
    BeginProgramBindings();
}
