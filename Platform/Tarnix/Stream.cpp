#include "Platform/Tarnix/Stream.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tarnix
{
namespace
{
[[noreturn]] void RaiseUnsupported(const char* what)
{
    RaiseNew(NotSupportedException::StaticClass(), what);
}
} // namespace

int64_t Stream::GetLength()
{
    RaiseUnsupported("Stream does not support seeking.");
}

int32_t Stream::Read(ArrayOf<uint8_t>*, int32_t, int32_t)
{
    RaiseUnsupported("Stream does not support reading.");
}

int64_t Stream::Seek(int64_t, SeekOrigin)
{
    RaiseUnsupported("Stream does not support seeking.");
}

void Stream::CheckReadRange(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    if (!buffer)
        Raise(ArgumentNullException::New("buffer"));
    if (offset < 0)
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "Non-negative number required.", "offset");
    if (count < 0)
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "Non-negative number required.", "count");
    if (buffer->GetLength() - offset < count)
        RaiseNew(ArgumentException::StaticClass(), "Offset and length were out of bounds for the array or count is greater "
                                                   "than the number of elements from index to the end of the source collection.");
}

MemoryStream* MemoryStream::New(ArrayOf<uint8_t>* buffer)
{
    auto* stream = static_cast<MemoryStream*>(StaticClass()->NewObject());
    if (stream)
        stream->Ctor(buffer);
    return stream;
}

void MemoryStream::Ctor(ArrayOf<uint8_t>* buffer)
{
    if (!buffer)
        Raise(ArgumentNullException::New("buffer"));
    Collector::StoreReference(&m_Buffer, buffer);
    m_Position = 0;
}

int64_t MemoryStream::GetLength()
{
    return m_Buffer->GetLength();
}

int32_t MemoryStream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckReadRange(buffer, offset, count);
    const int64_t left = std::max<int64_t>(0, GetLength() - m_Position);
    const int32_t read = static_cast<int32_t>(std::min<int64_t>(count, left));
    if (read > 0)
        std::memmove(buffer->Data() + offset, m_Buffer->Data() + m_Position, static_cast<size_t>(read));
    m_Position += read;
    return read;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = 0;
    switch (origin)
    {
        case SeekOrigin::Begin: base = 0; break;
        case SeekOrigin::Current: base = m_Position; break;
        case SeekOrigin::End: base = GetLength(); break;
        default: RaiseNew(ArgumentException::StaticClass(), "Invalid seek origin.");
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target > std::numeric_limits<int32_t>::max())
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "Stream length must be non-negative and less than 2^31 - 1 - origin.",
                           "offset");
    if (target < 0)
        RaiseNew(IOException::StaticClass(), "An attempt was made to move the position before the beginning of the stream.");
    m_Position = target;
    return m_Position;
}

void RegisterStreams(Image* corlib)
{
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    ClassBuilder<SeekOrigin>(corlib, "System.IO", "SeekOrigin");
    ClassBuilder<Stream>(corlib, "System.IO", "Stream", TypeAttributes::Public | TypeAttributes::Abstract)
        .Method("get_CanRead", &Stream::GetCanRead, kVirtual)
        .Method("get_CanSeek", &Stream::GetCanSeek, kVirtual)
        .Method("get_Length", &Stream::GetLength, kVirtual)
        .Method("Read", &Stream::Read, kVirtual)
        .Method("Seek", &Stream::Seek, kVirtual);
    ClassBuilder<MemoryStream>(corlib, "System.IO", "MemoryStream")
        .Field("_buffer", &MemoryStream::m_Buffer, FieldAttributes::Private)
        .Field("_position", &MemoryStream::m_Position, FieldAttributes::Private)
        .Method(".ctor", &MemoryStream::Ctor, kConstructor)
        .Method("get_CanRead", &MemoryStream::GetCanRead, kVirtual)
        .Method("get_CanSeek", &MemoryStream::GetCanSeek, kVirtual)
        .Method("get_Length", &MemoryStream::GetLength, kVirtual)
        .Method("Read", &MemoryStream::Read, kVirtual)
        .Method("Seek", &MemoryStream::Seek, kVirtual);
}
} // namespace Tarnix
