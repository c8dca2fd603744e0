#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

namespace GfxCommandStream
{
    namespace
    {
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
            const void* data = ReadValue<const void*>(stream);
            stream.Release();
            return data;
        }
        if (IsInline(stream, size))
        {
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
}
