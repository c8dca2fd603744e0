#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Wire/NetDecimal.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "Scripts/Engine/Networking/Wire/WireTexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TrelmEngine
{
namespace Networking
{

NetDecimal NetDecimal::FromWords(int32_t low, int32_t middle, int32_t high, int32_t flags)
{
    if (!FlagsValid(flags))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), WireTexts::kDecimalFlags);
    return {low, middle, high, flags};
}

void MessageBuffer::Ctor()
{
    Ctor(Tarnix::ArrayOf<uint8_t>::New(kInitialSize));
}

void MessageBuffer::Ctor(Tarnix::ArrayOf<uint8_t>* bytes)
{
    Reset(bytes);
}

MessageBuffer* MessageBuffer::New()
{
    MessageBuffer* buffer = WireObjects::NewOf<MessageBuffer>();
    buffer->Ctor();
    return buffer;
}

MessageBuffer* MessageBuffer::New(Tarnix::ArrayOf<uint8_t>* bytes)
{
    MessageBuffer* buffer = WireObjects::NewOf<MessageBuffer>();
    buffer->Ctor(bytes);
    return buffer;
}

int32_t MessageBuffer::GetCapacity() const
{
    return m_Bytes->GetLength();
}

uint32_t MessageBuffer::GetReadEnd() const
{
    const uint32_t length = static_cast<uint32_t>(m_Bytes->GetLength());
    return m_ReadEnd >= 0 && static_cast<uint32_t>(m_ReadEnd) < length ? static_cast<uint32_t>(m_ReadEnd) : length;
}

uint32_t MessageBuffer::GetRemaining() const
{
    const uint32_t end = GetReadEnd();
    return m_Cursor < end ? end - m_Cursor : 0;
}

void MessageBuffer::BoundReads(uint32_t end)
{
    m_ReadEnd = static_cast<int32_t>(std::min<uint32_t>(end, static_cast<uint32_t>(m_Bytes->GetLength())));
}

std::string MessageBuffer::Describe() const
{
    return "MessageBuffer length " + std::to_string(m_Bytes->GetLength()) + " cursor " + std::to_string(m_Cursor);
}

Tarnix::String* MessageBuffer::ToString()
{
    return Tarnix::String::New(Describe().c_str());
}

void MessageBuffer::RaiseReadPastEnd(uint32_t count)
{
    if (count == 1)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), (WireTexts::kReadPastEnd + Describe()).c_str());
    Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(),
                     (WireTexts::kReadCountPastEnd + std::to_string(count) + WireTexts::kReadCountPastEndTail + Describe()).c_str());
}

uint8_t MessageBuffer::GetByte()
{
    if (m_Cursor >= GetReadEnd())
        RaiseReadPastEnd(1);
    return (*m_Bytes)[static_cast<int32_t>(m_Cursor++)];
}

void MessageBuffer::GetBytes(Tarnix::ArrayOf<uint8_t>* destination, uint32_t count)
{
    if (static_cast<uint64_t>(m_Cursor) + count > GetReadEnd())
        RaiseReadPastEnd(count);
    if (destination == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), WireTexts::kNullSource);
    const uint32_t fits = std::min<uint32_t>(count, static_cast<uint32_t>(destination->GetLength()));
    std::memcpy(destination->Data(), m_Bytes->Data() + m_Cursor, fits);
    if (fits < count)
        Tarnix::Array::RaiseIndexOutOfRange();
    m_Cursor += count;
}

void MessageBuffer::Grow(uint64_t needed)
{
    // The factor is applied in single precision from the signed length, as stored sizes were
    // computed; an empty array starts from the initial size (the factor cannot leave 0).
    const int32_t length = m_Bytes->GetLength();
    int64_t candidate = length > 0 ? static_cast<int64_t>(std::ceil(static_cast<float>(length) * 1.5f)) : kInitialSize;
    while (static_cast<uint64_t>(candidate) <= needed)
    {
        candidate = static_cast<int64_t>(std::ceil(static_cast<float>(candidate) * 1.5f));
        if (candidate > kLargeSize)
            Debug::LogWarning(Tarnix::String::New((WireTexts::kGrowthWarning + std::to_string(candidate) + WireTexts::kGrowthWarningTail).c_str()));
    }
    Tarnix::ArrayOf<uint8_t>* grown = candidate <= INT32_MAX ? Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(candidate)) : nullptr;
    if (grown == nullptr)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), WireTexts::kOutOfMemory);
    std::memcpy(grown->Data(), m_Bytes->Data(), static_cast<size_t>(length));
    Tarnix::Collector::Store(&m_Bytes, grown);
}

void MessageBuffer::EnsureRoom(uint16_t count)
{
    const uint64_t needed = static_cast<uint64_t>(m_Cursor) + count;
    if (needed < static_cast<uint64_t>(m_Bytes->GetLength()))
        return;
    Grow(needed);
}

// The room check, then the span [cursor, cursor + count) checked against the array once.
uint8_t* MessageBuffer::Reserve(uint32_t count)
{
    EnsureRoom(static_cast<uint16_t>(count));
    if (static_cast<uint64_t>(m_Cursor) + count > static_cast<uint64_t>(m_Bytes->GetLength()))
        Tarnix::Array::RaiseIndexOutOfRange();
    uint8_t* at = m_Bytes->Data() + m_Cursor;
    m_Cursor += count;
    return at;
}

void MessageBuffer::PutByte(uint8_t value)
{
    *Reserve(1) = value;
}

void MessageBuffer::PutBytes2(uint8_t b0, uint8_t b1)
{
    uint8_t* at = Reserve(2);
    at[0] = b0;
    at[1] = b1;
}

void MessageBuffer::PutBytes4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    uint8_t* at = Reserve(4);
    at[0] = b0;
    at[1] = b1;
    at[2] = b2;
    at[3] = b3;
}

void MessageBuffer::PutBytes8(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
{
    uint8_t* at = Reserve(8);
    const uint8_t bytes[8] = {b0, b1, b2, b3, b4, b5, b6, b7};
    std::memcpy(at, bytes, 8);
}

void MessageBuffer::PutSpan(const uint8_t* data, uint16_t count)
{
    std::memcpy(Reserve(count), data, count);
}

void MessageBuffer::PutBytes(Tarnix::ArrayOf<uint8_t>* source, uint16_t count)
{
    if (source == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), WireTexts::kNullSource);
    EnsureRoom(count);
    if (count == source->GetLength())
    {
        std::memcpy(m_Bytes->Data() + m_Cursor, source->Data(), count);
        m_Cursor += count;
        return;
    }
    // Byte by byte: a count past the source fails at the first missing byte, the cursor unmoved.
    for (uint32_t i = 0; i < count; ++i)
        (*m_Bytes)[static_cast<int32_t>(m_Cursor + i)] = (*source)[static_cast<int32_t>(i)];
    m_Cursor += count;
}

void MessageBuffer::PutBytesAt(Tarnix::ArrayOf<uint8_t>* source, uint16_t targetOffset, uint16_t count)
{
    if (source == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), WireTexts::kNullSource);
    const uint32_t end = static_cast<uint32_t>(targetOffset) + count;
    EnsureRoom(static_cast<uint16_t>(end));
    // Checked on both arrays: the room check above wraps near 65,535 and can leave the target
    // short, which fails here before any byte beyond the array.
    for (uint32_t i = 0; i < count; ++i)
        (*m_Bytes)[static_cast<int32_t>(targetOffset + i)] = (*source)[static_cast<int32_t>(i)];
    if (m_Cursor < end)
        m_Cursor = end;
}

void MessageBuffer::StampPayloadLength()
{
    const uint32_t length = m_Cursor - 4;
    (*m_Bytes)[0] = static_cast<uint8_t>(length & 0xFF);
    (*m_Bytes)[1] = static_cast<uint8_t>((length >> 8) & 0xFF);
}

void MessageBuffer::Reset(Tarnix::ArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), WireTexts::kNullSource);
    Tarnix::Collector::Store(&m_Bytes, bytes);
    m_Cursor = 0;
    m_ReadEnd = -1;
}

float FloatBits::ToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double FloatBits::ToDouble(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t FloatBits::FromFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t FloatBits::FromDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

NetDecimal FloatBits::ToDecimal(uint64_t first, uint64_t second)
{
    // A decimal's sixteen bytes here are its four words in wire order: low, middle, high, flags.
    return NetDecimal::FromWords(static_cast<int32_t>(first & 0xFFFFFFFFu), static_cast<int32_t>(first >> 32),
                                 static_cast<int32_t>(second & 0xFFFFFFFFu), static_cast<int32_t>(second >> 32));
}

void RegisterMessageBuffer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef MessageBuffer B;
    typedef ArrayOf<uint8_t> Bytes;
    ClassBuilder<B>(image, WireObjects::kNamespace, "MessageBuffer", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("bytes", &B::m_Bytes, FieldAttributes::Private)
        .Field("cursor", &B::m_Cursor, FieldAttributes::Private)
        .Method(".ctor", Member<B, void()>(&B::Ctor), kConstructor)
        .Method(".ctor", Member<B, void(Bytes*)>(&B::Ctor), kConstructor)
        .Method("get_cursor", &B::GetCursor, kAccessor)
        .Method("get_capacity", &B::GetCapacity, kAccessor)
        .Method("GetByte", &B::GetByte)
        .Method("GetBytes", Member<B, void(Bytes*, uint32_t)>(&B::GetBytes))
        .Method("PutByte", &B::PutByte)
        .Method("PutBytes2", &B::PutBytes2)
        .Method("PutBytes4", &B::PutBytes4)
        .Method("PutBytes8", &B::PutBytes8)
        .Method("PutBytes", &B::PutBytes)
        .Method("PutBytesAt", &B::PutBytesAt)
        .Method("EnsureRoom", &B::EnsureRoom)
        .Method("StampPayloadLength", &B::StampPayloadLength)
        .Method("Rewind", &B::Rewind)
        .Method("Reset", &B::Reset)
        .Method("ToString", &B::ToString, kOverride);
    ClassBuilder<FloatBits>(image, WireObjects::kNamespace, "FloatBits", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Method("ToFloat", &FloatBits::ToFloat)
        .Method("ToDouble", &FloatBits::ToDouble);
}
} // namespace Networking
} // namespace TrelmEngine
