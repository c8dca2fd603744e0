#pragma once
// The record layout of the threaded device's commands, shared by the client's writes and the
// worker's reads. A command is its 32-bit id, then its values in order: a value of alignment 4
// or less starts at the current position, a value of alignment 8 (pointers, 64-bit integers,
// records holding them) at the next multiple of 8; every value occupies its size raised to a
// multiple of 4. A value never straddles the ring's end: ThreadedStreamBuffer moves it to offset
// 0 on both sides, which reserve the same (size, alignment) sequence and so wrap together.
//
// Bulk data travels inline (up to the stream's largest inline size, half the ring), streamed
// (a 32-bit count, then 4096-byte chunks) or by pointer (8-aligned; the memory outlives the
// worker's use). Writer and reader choose the same form from the size and the stream.

#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace GfxCommandStream
{
    constexpr uint32_t kChunkSize = 4096;
    constexpr uint32_t kChunkAlignment = 4;

    constexpr uint32_t RoundUp4(size_t size) { return uint32_t((size + 3) & ~size_t(3)); }

    // -- Writer ------------------------------------------------------------------------------
    // size bytes (raised to a multiple of 4) at the next position, 8-aligned when asked.
    inline void* ReserveBlock(ThreadedStreamBuffer& stream, size_t size, bool align8)
    {
        if (align8 && (stream.GetWriteOffset() & 7u) != 0)
            stream.Reserve(4);
        return stream.Reserve(RoundUp4(size));
    }

    template<class T> T* ReserveValue(ThreadedStreamBuffer& stream)
    {
        static_assert(std::is_trivially_copyable_v<T>, "stream values are copied as bytes");
        return static_cast<T*>(ReserveBlock(stream, sizeof(T), alignof(T) > 4));
    }

    template<class T> void WriteValue(ThreadedStreamBuffer& stream, const T& value)
    {
        memcpy(ReserveValue<T>(stream), &value, sizeof(T));
    }

    // The three forms of bulk data; by pointer, data must stay valid until the worker used it.
    void WriteBufferData(ThreadedStreamBuffer& stream, const void* data, size_t size, bool byPointer);

    // -- Reader ------------------------------------------------------------------------------
    inline const void* ObtainBlock(ThreadedStreamBuffer& stream, size_t size, bool align8)
    {
        if (align8 && (stream.GetReadOffset() & 7u) != 0)
            stream.Obtain(4);
        return stream.Obtain(RoundUp4(size));
    }

    // A value in place, valid until the reader next releases.
    template<class T> const T& ObtainValue(ThreadedStreamBuffer& stream)
    {
        static_assert(std::is_trivially_copyable_v<T>, "stream values are copied as bytes");
        return *static_cast<const T*>(ObtainBlock(stream, sizeof(T), alignof(T) > 4));
    }

    template<class T> T ReadValue(ThreadedStreamBuffer& stream)
    {
        T value;
        memcpy(&value, ObtainBlock(stream, sizeof(T), alignof(T) > 4), sizeof(T));
        return value;
    }

    // The reader of WriteBufferData with the same size and form: a pointer to the data, in the
    // stream (inline, valid until the next release), in temporary (streamed) or the writer's.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, size_t size, bool byPointer, dynamic_array<uint8_t>& temporary);
    // Hands the bytes read so far back and frees the temporary buffer's storage.
    void ReleaseTemporaryBuffer(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& temporary);
}
