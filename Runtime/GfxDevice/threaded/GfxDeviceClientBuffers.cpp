// The client's buffer operations: writes staged in client memory (or mapped directly by the
// real device when it can from this thread) and shipped when they end, whole updates, range
// updates packed into one block, deletion.
// The worker's reads are in GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstring>

using namespace GfxCommandStream;

namespace
{
    // Tested as a bit of the caller's flags. When it is set, WriteBufferData is told so through
    // its last argument, and UpdateBufferRanges skips its packing.
    constexpr uint32_t kBufferDataByPointer = 1;
    // Largest packed length, in bytes, that UpdateBufferRanges builds in its local array; a length
    // of 2000 already goes to the temporary allocator.
    constexpr size_t kPackedRangesOnStack = 1999;
    // A marker in place of a staging address, with every bit set. It is not an allocation, so code
    // that frees or ships staging has to compare against it first.
    void* const kDirectMapping = reinterpret_cast<void*>(~uintptr_t(0));
    const char* const kClientSource = "Runtime/GfxDevice/threaded/GfxDeviceClient";
}

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    // A context-bound back end makes its buffer objects on its own thread: under a hand-over.
    ForwardScope forward(*this);
    GfxBuffer* buffer = m_RealDevice->CreateBuffer(desc);
    // The entry is made in every threading mode, so DeleteBuffer has to erase it on its direct
    // path too. A failed creation leaves no entry behind.
    if (buffer != nullptr)
        m_ClientWriteStaging[buffer] = ClientBufferWriteStaging();
    return buffer;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    // A deletion cannot be replayed: it goes past an open recording, whose draws of the buffer
    // are dropped from then on.
    if (m_RecordingDepth > 0)
    {
        GfxRecordingContext& recording = m_Contexts[1];
        if (std::find(recording.drawnBuffers.begin(), recording.drawnBuffers.end(), buffer) != recording.drawnBuffers.end())
            recording.deletedBuffers.push_back(buffer);
    }
    OutsideRecording outside(*this);
    const auto found = m_ClientWriteStaging.find(buffer);
    if (found != m_ClientWriteStaging.end())
    {
        // Memory still held here belongs to a write that was begun and not ended; its bytes are
        // dropped with the buffer.
        if (found->second.memory != nullptr && found->second.memory != kDirectMapping)
            FreeLabelled(found->second.memory, kMemGfxThread);
        m_ClientWriteStaging.erase(found);
    }
    if (!m_Serialize)
    {
        // The display lists are told first, while the pointer still names a live buffer.
        ThreadedDisplayList::OnBufferDeleted(buffer);
        return m_RealDevice->DeleteBuffer(buffer);
    }
    // The deletion takes its place in the stream behind the updates already written for this
    // buffer, so those still find it alive.
    WriteCommand(kGfxCmd_DeleteBuffer);
    WriteValue(Stream(), buffer);
    Stream().Submit();
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    ClientBufferWriteStaging& staging = m_ClientWriteStaging[buffer];
    // A null return means the device cannot map from this thread, and the write falls back to
    // staging.
    if (void* mapped = static_cast<GfxThreadableDevice*>(m_RealDevice)->BeginBufferWriteThreaded(buffer, offset, size))
    {
        staging.memory = kDirectMapping;
        return mapped;
    }
    // Only the pair (0, 0) stands for the whole buffer; a size of 0 at another offset stays 0.
    if (offset == 0 && size == 0)
        size = buffer->GetSize();
    // A second begin without an end between them discards the first staging, and its bytes are not
    // shipped.
    if (staging.memory != nullptr && staging.memory != kDirectMapping)
        FreeLabelled(staging.memory, kMemGfxThread);
    staging.memory = AllocateLabelled(size, 32, kMemGfxThread, kAllocateOptionNone, kClientSource, 1367);
    // The returned memory starts at the offset: byte 0 of the staging is meant for byte offset of
    // the buffer. The offset is kept because EndBufferWrite has to send it along.
    staging.offset = offset;
    staging.size = size;
    return staging.memory;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (!m_Serialize)
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    ClientBufferWriteStaging& staging = m_ClientWriteStaging[buffer];
    if (staging.memory == kDirectMapping)
    {
        static_cast<GfxThreadableDevice*>(m_RealDevice)->EndBufferWriteThreaded(buffer, bytesWritten);
    }
    else if (staging.memory != nullptr)
    {
        // Never more than was staged.
        const size_t shipped = bytesWritten < staging.size ? bytesWritten : size_t(staging.size);
        // With 64 bytes staged, ending after 10 ships 10 and ending after 100 ships 64. Ending
        // after 0 writes no command, but the staging is still freed below.
        if (shipped != 0)
        {
            WriteCommand(kGfxCmd_EndBufferWrite);
            WriteValue(Stream(), GfxEndBufferWriteCommand{buffer, staging.offset, uint64_t(shipped)});
            // WriteBufferData has to be finished with the staging when it returns, as the memory
            // is freed a few lines down.
            WriteBufferData(Stream(), staging.memory, shipped, false);
            Stream().Submit();
        }
        FreeLabelled(staging.memory, kMemGfxThread);
    }
    // Clearing the entry makes a second end without a begin find null memory and do nothing, after
    // a direct mapping as well.
    staging = ClientBufferWriteStaging();
}

// The shared tail of UpdateBuffer and UpdateBufferContents, called once the command and its header
// are written. The header already says whether data follows, so null data adds nothing here. No
// length is sent: it is the buffer's own size, which the data must cover.
void GfxDeviceClient::WriteWholeBufferData(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (data != nullptr)
        WriteBufferData(Stream(), data, buffer->GetSize(), (flags & kBufferDataByPointer) != 0);
    Stream().Submit();
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBuffer(buffer, data, flags);
    WriteCommand(kGfxCmd_UpdateBuffer);
    WriteValue(Stream(), buffer);
    *static_cast<uint8_t*>(ReserveBlock(Stream(), 1, false)) = data != nullptr ? 1 : 0;
    WriteValue<uint32_t>(Stream(), flags);
    WriteWholeBufferData(buffer, data, flags);
}

void GfxDeviceClient::UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferContents(buffer, data, flags);
    WriteCommand(kGfxCmd_UpdateBufferContents);
    WriteValue(Stream(), GfxUpdateBufferContentsCommand{buffer, flags, data != nullptr ? 1u : 0u});
    WriteWholeBufferData(buffer, data, flags);
}

void GfxDeviceClient::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRegion* regions, int count, size_t begin, size_t end, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferRanges(buffer, regions, count, begin, end, flags);
    // A negative count is treated as 0, which keeps the unsigned sizes below from becoming huge.
    const uint32_t n = count > 0 ? uint32_t(count) : 0;
    WriteCommand(kGfxCmd_UpdateBufferRanges);
    WriteValue(Stream(), GfxUpdateBufferRangesCommand{buffer, flags, n, uint64_t(begin), uint64_t(end)});
    if (n == 0)
    {
        Stream().Submit();
        return;
    }
    if ((flags & kBufferDataByPointer) != 0)
    {
        // The region array goes as it stands: the bytes behind the source pointers are not
        // gathered, and no length is written ahead of it.
        WriteBufferData(Stream(), regions, size_t(n) * sizeof(GfxBufferRegion), true);
        Stream().Submit();
        return;
    }
    // Pairs (offset, size) first, then every region's bytes in order.
    size_t length = size_t(n) * 8;
    // Two regions of 100 and 20 bytes make 16 + 120 = 136, which fits the local array.
    for (uint32_t i = 0; i < n; ++i)
        length += regions[i].size;
    uint8_t onStack[kPackedRangesOnStack];
    uint8_t* packed = length <= kPackedRangesOnStack ? onStack : static_cast<uint8_t*>(AllocateLabelled(length, 1, kMemTempAlloc, kAllocateOptionNone, kClientSource, 1332));
    uint8_t* bytes = packed + size_t(n) * 8;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t pair[2] = {regions[i].offset, regions[i].size};
        memcpy(packed + i * 8, pair, 8);
        // An empty region keeps its pair, so the pairs still number n, but its source may be null
        // and must not reach memcpy.
        if (regions[i].size != 0)
            memcpy(bytes, regions[i].source, regions[i].size);
        bytes += regions[i].size;
    }
    // The length goes ahead of the block so that the block's size is known before its pairs are
    // read.
    WriteValue<uint64_t>(Stream(), uint64_t(length));
    WriteBufferData(Stream(), packed, length, false);
    Stream().Submit();
    if (packed != onStack)
        FreeLabelled(packed, kMemTempAlloc);
}
