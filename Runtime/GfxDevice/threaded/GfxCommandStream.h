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

    // -- Caller-sized arrays ------------------------------------------------------------------
    // A command's caller-sized arrays travel in place while the command's in-place bytes stay
    // within the stream's largest inline size (half the ring); the others are streamed (a count,
    // then chunks), so no command needs more of the ring than half of it and a payload larger
    // than the ring passes through it. Writer and reader make the same choices from the same
    // sizes in the same order. A command never carries more than kMaxCommandPayload bytes.
    constexpr uint64_t kMaxCommandPayload = 0x40000000;

    // False, with an error naming the command and the size, when bytes is more than one command
    // carries; the caller then writes nothing.
    bool CheckCommandPayload(const char* command, uint64_t bytes);

    class PayloadBudget
    {
    public:
        explicit PayloadBudget(const ThreadedStreamBuffer& stream) : m_Left(uint64_t(stream.GetMaxNonStallingSize())) {}
        // True (and the bytes counted) when an array of size bytes goes in place.
        bool TakeInPlace(size_t size, bool align8)
        {
            const uint64_t needed = uint64_t(RoundUp4(size)) + (align8 ? 4u : 0u);
            if (needed > m_Left)
                return false;
            m_Left -= needed;
            return true;
        }

    private:
        uint64_t m_Left;
    };

    class PayloadWriter
    {
    public:
        explicit PayloadWriter(ThreadedStreamBuffer& stream) : m_Stream(stream), m_Budget(stream) {}
        // size bytes of data (nothing when size is 0).
        void Write(const void* data, size_t size, bool align8);
        // size bytes that fill writes at the pointer it is given.
        template<class Fill> void WriteWith(size_t size, bool align8, Fill fill)
        {
            if (size == 0)
                return;
            if (m_Budget.TakeInPlace(size, align8))
            {
                fill(static_cast<uint8_t*>(ReserveBlock(m_Stream, size, align8)));
                return;
            }
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.resize_uninitialized(size);
            fill(bytes.data());
            Stream(bytes.data(), size);
        }

    private:
        void Stream(const void* data, size_t size);
        ThreadedStreamBuffer& m_Stream;
        PayloadBudget m_Budget;
    };

    // The reader of up to N arrays written by one PayloadWriter; what the command read before
    // them must be copies (ReadValue). Before streaming, and before a large array in place, the
    // reader hands the ring read so far back (the consumed commands behind it must not hold the
    // space the writer needs), so arrays read in place before are copied first: take the
    // pointers with Data once every array of the command has been read.
    template<int N> class PayloadReader
    {
    public:
        explicit PayloadReader(ThreadedStreamBuffer& stream) : m_Stream(stream), m_Budget(stream) {}
        // The index of the next array (size bytes; null data when size is 0).
        int Read(size_t size, bool align8);
        const void* Data(int index) const { return m_Data[index]; }
        template<class T> const T* Array(int index) const { return static_cast<const T*>(m_Data[index]); }

    private:
        ThreadedStreamBuffer& m_Stream;
        PayloadBudget m_Budget;
        int m_Count = 0;
        const void* m_Data[N] = {};
        size_t m_Sizes[N] = {};
        dynamic_array<uint8_t> m_Storage[N];
    };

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

    template<int N> int PayloadReader<N>::Read(size_t size, bool align8)
    {
        const int index = m_Count++;
        m_Sizes[index] = size;
        if (size == 0)
            return index;
        const bool inPlace = m_Budget.TakeInPlace(size, align8);
        if (!inPlace || size > kChunkSize)
        {
            for (int earlier = 0; earlier < index; ++earlier)
                if (m_Data[earlier] != nullptr && m_Storage[earlier].empty())
                {
                    m_Storage[earlier].resize_uninitialized(m_Sizes[earlier]);
                    memcpy(m_Storage[earlier].data(), m_Data[earlier], m_Sizes[earlier]);
                    m_Data[earlier] = m_Storage[earlier].data();
                }
            m_Stream.Release();
        }
        if (inPlace)
        {
            m_Data[index] = ObtainBlock(m_Stream, size, align8);
            return index;
        }
        m_Storage[index].resize_uninitialized(size);
        m_Stream.ReadStreamingData(m_Storage[index].data(), uint32_t(size), false, kChunkAlignment, kChunkSize);
        m_Data[index] = m_Storage[index].data();
        return index;
    }

    // The reader of the client's WriteName: the name in place in the stream (or the payload's
    // copy), valid while payload lives; "" for a name that does not end in its terminator.
    inline const char* ReadName(ThreadedStreamBuffer& stream, PayloadReader<1>& payload)
    {
        const uint32_t length = ReadValue<uint32_t>(stream);
        const char* name = static_cast<const char*>(payload.Data(payload.Read(length, false)));
        return length != 0 && name[length - 1] == '\0' ? name : "";
    }
}
