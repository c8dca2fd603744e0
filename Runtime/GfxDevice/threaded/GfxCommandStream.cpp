/*
 * Moves bulk data between the client's writes and the worker's reads, inside the ring, in chunks
 * or as a bare pointer. No tag for the chosen form is stored: each side repeats the same size test
 * on the same stream, so a reader that passes another size or byPointer takes the wrong bytes.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxCommandStream"

namespace GfxCommandStream
{
    namespace
    {
        // The limit is inclusive: with a ring of 16384, 8192 bytes go inline and 8193 are
        // streamed.
        bool IsInline(const ThreadedStreamBuffer& stream, size_t size)
        {
            return size <= size_t(stream.GetMaxNonStallingSize());
        }
    }

    void WriteBufferData(ThreadedStreamBuffer& stream, const void* data, size_t size, bool byPointer)
    {
        if (byPointer)
        {
            WriteValue<const void*>(stream, data);
            return;
        }
        if (IsInline(stream, size))
        {
            // The reader may only release what precedes the data once it can see the data.
            stream.Submit();
            if (size != 0)
                memcpy(stream.Reserve(RoundUp4(size)), data, size);
            return;
        }
        stream.WriteStreamingData(data, uint32_t(size), false, kChunkAlignment, kChunkSize);
    }

    const void* ReadBufferData(ThreadedStreamBuffer& stream, size_t size, bool byPointer, dynamic_array<uint8_t>& temporary)
    {
        if (byPointer)
        {
            // Copied out before the release, because the writer may reuse the slot afterwards.
            const void* data = ReadValue<const void*>(stream);
            stream.Release();
            return data;
        }
        if (IsInline(stream, size))
        {
            // Releasing first gives the writer the room of the command's earlier values; the data
            // obtained next then stays in place until the following release.
            stream.Release();
            return size != 0 ? stream.Obtain(RoundUp4(size)) : nullptr;
        }
        if (temporary.capacity() < size)
            temporary.reserve(size);
        temporary.resize_uninitialized(size);
        stream.ReadStreamingData(temporary.data(), uint32_t(size), false, kChunkAlignment, kChunkSize);
        return temporary.data();
    }

    void ReleaseTemporaryBuffer(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& temporary)
    {
        stream.Release();
        temporary.clear_dealloc();
    }

    bool CheckCommandPayload(const char* command, uint64_t bytes)
    {
        if (bytes <= kMaxCommandPayload)
            return true;
        TRELM_ERROR("%s: %llu bytes in one command, more than the %llu one command carries; the command is dropped", command, (unsigned long long)bytes,
                    (unsigned long long)kMaxCommandPayload);
        return false;
    }

    void PayloadWriter::Write(const void* data, size_t size, bool align8)
    {
        if (size == 0)
            return;
        // Only an array that goes in place uses up budget, so a small one may still fit after a
        // large one was streamed.
        if (m_Budget.TakeInPlace(size, align8))
            memcpy(ReserveBlock(m_Stream, size, align8), data, size);
        else
            Stream(data, size);
    }

    void PayloadWriter::Stream(const void* data, size_t size)
    {
        m_Stream.WriteStreamingData(data, uint32_t(size), false, kChunkAlignment, kChunkSize);
    }
}
