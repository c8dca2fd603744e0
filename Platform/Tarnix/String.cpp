#include "Platform/Tarnix/String.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Utf8.h"
#include "Platform/Fnv1a/Fnv1a.h"

#include <cstring>
#include <new>


namespace Tarnix
{
namespace
{
constexpr size_t kCharsOffset = 20;

String* Allocate(size_t length)
{
    if (length > 0x3FFFFFDF)
    {
        TARNIX_LOG_ERROR("Tarnix: a string of %zu units is too long", length);
        return nullptr;
    }
    // Header, length, units and the terminating zero unit; atomic: strings hold no references.
    size_t size = kCharsOffset + (length + 1) * sizeof(char16_t);
    void* memory = AllocateAtomic(size < sizeof(String) ? sizeof(String) : size);
    if (!memory)
        return nullptr;
    String* text = ::new (memory) String();
    text->m_Length = static_cast<int32_t>(length);
    return text;
}

String* s_Empty = nullptr; // static storage: a collector root
} // namespace

String* String::New(const char* utf8)
{
    return utf8 ? NewWithLength(utf8, std::strlen(utf8)) : nullptr;
}

String* String::NewWithLength(const char* utf8, size_t byteCount)
{
    if (!utf8)
        return nullptr;
    String* text = Allocate(Utf16LengthOfUtf8(utf8, byteCount));
    if (text)
        DecodeUtf8(utf8, byteCount, text->GetChars());
    return text;
}

String* String::NewUtf16(const char16_t* units, int32_t length)
{
    if (length < 0 || (!units && length > 0))
        return nullptr;
    String* text = Allocate(static_cast<size_t>(length));
    if (text && length > 0)
        std::memcpy(text->GetChars(), units, static_cast<size_t>(length) * sizeof(char16_t));
    return text;
}

String* String::Empty()
{
    if (!s_Empty)
        s_Empty = Allocate(0);
    return s_Empty;
}

size_t String::GetUtf8Length() const
{
    return Utf8LengthOfUtf16(GetChars(), static_cast<size_t>(m_Length));
}

size_t String::ToUtf8(char* buffer, size_t capacity) const
{
    if (capacity == 0)
        return 0;
    size_t written = EncodeUtf8(GetChars(), static_cast<size_t>(m_Length), buffer, capacity - 1);
    buffer[written] = '\0';
    return written;
}

bool String::EqualsUtf16(const char16_t* units, int32_t length) const
{
    return length == m_Length && std::memcmp(GetChars(), units, static_cast<size_t>(length) * sizeof(char16_t)) == 0;
}

bool String::Equals(Object* other)
{
    if (other == this)
        return true;
    if (!other || other->GetClass() != StaticClass())
        return false;
    String* text = static_cast<String*>(other);
    return EqualsUtf16(text->GetChars(), text->m_Length);
}

int32_t String::GetHashCode()
{
    return static_cast<int32_t>(Fnv1a::Hash32Units(GetChars(), size_t(m_Length)));
}
std::string Utf8Of(const String* text)
{
    if (text == nullptr)
        return std::string();
    std::string utf8(text->GetUtf8Length() + 1, '\0');
    utf8.resize(text->ToUtf8(utf8.data(), utf8.size()));
    return utf8;
}
} // namespace Tarnix
