#pragma once
// System.Guid: 16 bytes laid out as the class library does (one 32-bit, two 16-bit and eight
// 8-bit parts). Its text is the "D" form: 32 lower-case hex digits grouped 8-4-4-4-12. Parse takes
// the "D" form, the "N" form (the digits alone) and the "B" and "P" forms (the "D" form in braces
// or parentheses), with white space around; anything else raises FormatException.
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;

struct Guid
{
    TARNIX_VALUE_TYPE(Guid)

    static Guid GetEmpty() { return Guid{}; }
    // A null text raises ArgumentNullException naming "input".
    static Guid Parse(String* input);
    // The "D" form.
    String* ToString() const;
    std::string ToText() const;
    bool Equals(const Guid& other) const;
    // Only a box of Guid with the same bytes.
    bool Equals(Object* other) const;
    int32_t GetHashCode() const;
    static bool op_Equality(Guid a, Guid b) { return a.Equals(b); }
    static bool op_Inequality(Guid a, Guid b) { return !a.Equals(b); }

    int32_t m_A;
    int16_t m_B;
    int16_t m_C;
    uint8_t m_D;
    uint8_t m_E;
    uint8_t m_F;
    uint8_t m_G;
    uint8_t m_H;
    uint8_t m_I;
    uint8_t m_J;
    uint8_t m_K;
};
static_assert(sizeof(Guid) == 16);

void RegisterGuid(Image* corlib);
} // namespace Tarnix
