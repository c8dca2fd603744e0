#pragma once
// String: an immutable script string. Layout: header (16), signed 32-bit length in UTF-16 code
// units at 16, the units from 20, then one zero unit. Strings hold no references and are
// allocated atomic.
#include "Platform/Tarnix/Object.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tarnix
{
class String final : public Object
{
    TARNIX_CLASS(String, Object)

public:
    // From UTF-8; every ill-formed sequence becomes U+FFFD. Null for null text or when the
    // collector is out of memory.
    static String* New(const char* utf8);
    static String* NewWithLength(const char* utf8, size_t byteCount);
    static String* NewUtf16(const char16_t* units, int32_t length);
    // The shared empty string.
    static String* Empty();

    int32_t GetLength() const { return m_Length; }
    const char16_t* GetChars() const { return &m_FirstChar; }
    char16_t* GetChars() { return &m_FirstChar; }

    // Bytes of the UTF-8 form (no terminator); unpaired surrogates count as U+FFFD.
    size_t GetUtf8Length() const;
    // Writes the UTF-8 form and a terminator into `buffer` (`capacity` bytes, at least
    // GetUtf8Length() + 1 for the whole text); never splits a sequence. Answers bytes written.
    size_t ToUtf8(char* buffer, size_t capacity) const;

    bool Equals(Object* other) override;
    // Depends on the text only.
    int32_t GetHashCode() override;
    String* ToString() override { return this; }
    bool EqualsUtf16(const char16_t* units, int32_t length) const;

    // Layout fields, registered as "m_stringLength" and "m_firstChar"; use the accessors.
    int32_t m_Length;
    char16_t m_FirstChar;
};
// The UTF-8 form of text; "" for null.
std::string Utf8Of(const String* text);
// Whether text is null or holds no characters.
inline bool IsNullOrEmpty(const String* text) { return text == nullptr || text->GetLength() == 0; }
} // namespace Tarnix
