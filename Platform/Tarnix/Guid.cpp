/*
 * Parses, prints, compares and hashes a 128-bit identifier held as one 32-bit, two 16-bit and
 * eight 8-bit fields, and registers it as a script value type. Parsing trims blanks, strips one
 * pair of braces or parentheses, reduces the text to 32 digits, packs them into 16 bytes and
 * spreads those over the fields. Printing gives the lower-case dashed form, which parsing accepts
 * again.
 */
#include "Platform/Tarnix/Guid.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

#include <cctype>
#include <cstdio>

namespace Tarnix
{
namespace
{
constexpr const char* kUnrecognised = "Unrecognized Guid format.";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lets the caller tell a bad character from the digit 0.
    return -1;
}

// The 32 digits of the "N" form, or of the "D" form with its dashes at 8, 13, 18 and 23; empty
// when the text is neither.
std::string DigitsOf(const std::string& text)
{
    // Only the length is checked: 32 letters "z" pass here and are refused by HexDigit in Parse.
    if (text.size() == 32)
        return text;
    // 36 is 32 digits plus 4 dashes. The size is tested first so that the four positions exist.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return {};
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23)
            digits += text[i];
    return digits;
}
} // namespace

Guid Guid::Parse(String* input)
{
    if (input == nullptr)
        Raise(ArgumentNullException::New("input"));
    std::string text = Utf8Of(input);
    // isspace is undefined for negative values other than EOF, which UTF-8 bytes above 127 become
    // where char is signed.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    text.erase(0, start);
    // 38 is the dashed form plus one enclosing pair. A mixed pair such as "{" with ")" clears the
    // text, which then fails the digit count below; so do 32 plain digits in braces, being 34
    // long.
    if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, 36);
    else if (text.size() == 38)
        text.clear();
    const std::string digits = DigitsOf(text);
    if (digits.size() != 32)
        RaiseNew(FormatException::StaticClass(), kUnrecognised);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
    {
        const int high = HexDigit(digits[2 * i]);
        const int low = HexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            RaiseNew(FormatException::StaticClass(), kUnrecognised);
        // "a7" gives 10 * 16 + 7 = 167.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    // The digits read as the text shows them: the first three parts big-endian.
    Guid guid{};
    // Widened to unsigned before the shift, so a first byte of 0x80 or more does not shift into
    // the sign of an int. Text starting "00112233" gives 0x00112233 on any host byte order.
    guid.m_A = static_cast<int32_t>(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]);
    guid.m_B = static_cast<int16_t>(bytes[4] << 8 | bytes[5]);
    guid.m_C = static_cast<int16_t>(bytes[6] << 8 | bytes[7]);
    // Fills m_D to m_K through one pointer, which needs them declared next to each other in this
    // order.
    uint8_t* tail = &guid.m_D;
    for (int i = 0; i < 8; ++i)
        tail[i] = bytes[8 + i];
    return guid;
}

std::string Guid::ToText() const
{
    char text[37];
    // The unsigned casts keep each part at its width: an m_B of -1 would otherwise be promoted to
    // int and print as ffffffff instead of ffff.
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<uint32_t>(m_A), static_cast<uint16_t>(m_B),
                  static_cast<uint16_t>(m_C), m_D, m_E, m_F, m_G, m_H, m_I, m_J, m_K);
    return text;
}

String* Guid::ToString() const
{
    String* text = String::New(ToText().c_str());
    if (text == nullptr)
        Raise(GetOutOfMemoryException());
    return text;
}

bool Guid::Equals(const Guid& other) const
{
    return m_A == other.m_A && m_B == other.m_B && m_C == other.m_C && m_D == other.m_D && m_E == other.m_E && m_F == other.m_F &&
           m_G == other.m_G && m_H == other.m_H && m_I == other.m_I && m_J == other.m_J && m_K == other.m_K;
}

bool Guid::Equals(Object* other) const
{
    // The class is compared before unboxing, so null and boxes of other types answer false.
    return other != nullptr && other->GetClass() == StaticClass() && Equals(UnboxAs<Guid>(other));
}

int32_t Guid::GetHashCode() const
{
    // The cast of m_C stops its sign from flooding the upper half: m_B = 1 and m_C = -1 combine to
    // 0x0001ffff. Every field mixed in is also compared by Equals, so equal values hash alike.
    return m_A ^ ((int32_t{m_B} << 16) | static_cast<uint16_t>(m_C)) ^ ((int32_t{m_F} << 24) | m_K);
}

void RegisterGuid(Image* corlib)
{
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    // The casts further down choose between the two Equals overloads, whose bare name would be
    // ambiguous.
    ClassBuilder<Guid>(corlib, "System", "Guid", TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::SequentialLayout)
        .Field("_a", &Guid::m_A, kPrivate)
        .Field("_b", &Guid::m_B, kPrivate)
        .Field("_c", &Guid::m_C, kPrivate)
        .Field("_d", &Guid::m_D, kPrivate)
        .Field("_e", &Guid::m_E, kPrivate)
        .Field("_f", &Guid::m_F, kPrivate)
        .Field("_g", &Guid::m_G, kPrivate)
        .Field("_h", &Guid::m_H, kPrivate)
        .Field("_i", &Guid::m_I, kPrivate)
        .Field("_j", &Guid::m_J, kPrivate)
        .Field("_k", &Guid::m_K, kPrivate)
        .Method("Parse", &Guid::Parse)
        .Method("ToString", &Guid::ToString, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Equals", static_cast<bool (Guid::*)(Object*) const>(&Guid::Equals), MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Equals", static_cast<bool (Guid::*)(const Guid&) const>(&Guid::Equals))
        .Method("GetHashCode", &Guid::GetHashCode, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("op_Equality", &Guid::op_Equality)
        .Method("op_Inequality", &Guid::op_Inequality);
}
} // namespace Tarnix
