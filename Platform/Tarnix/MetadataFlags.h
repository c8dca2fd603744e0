#pragma once
// Metadata codes and flag words with their ECMA-335 values, as the engine reads them.
#include <cstdint>

namespace Tarnix
{
// Element-type codes of a type reference (one byte).
enum class ElementType : uint8_t
{
    End = 0x00,
    Void = 0x01,
    Boolean = 0x02,
    Char = 0x03,
    I1 = 0x04,
    U1 = 0x05,
    I2 = 0x06,
    U2 = 0x07,
    I4 = 0x08,
    U4 = 0x09,
    I8 = 0x0a,
    U8 = 0x0b,
    R4 = 0x0c,
    R8 = 0x0d,
    String = 0x0e,
    Ptr = 0x0f,
    ValueType = 0x11,
    Class = 0x12,
    GenericInst = 0x15,
    I = 0x18,
    U = 0x19,
    Object = 0x1c,
    SzArray = 0x1d,
};

// Type-attribute word of a class.
namespace TypeAttributes
{
constexpr uint32_t NotPublic = 0x0;
constexpr uint32_t Public = 0x1;
constexpr uint32_t NestedPublic = 0x2;
constexpr uint32_t NestedPrivate = 0x3;
constexpr uint32_t VisibilityMask = 0x7;
constexpr uint32_t SequentialLayout = 0x8;
constexpr uint32_t Interface = 0x20;
constexpr uint32_t Abstract = 0x80;
constexpr uint32_t Sealed = 0x100;
constexpr uint32_t Serializable = 0x2000;
} // namespace TypeAttributes

// Field-attribute word (16 bits).
namespace FieldAttributes
{
constexpr uint16_t Private = 0x1;
constexpr uint16_t Family = 0x4;
constexpr uint16_t Public = 0x6;
constexpr uint16_t AccessMask = 0x7;
constexpr uint16_t Static = 0x10;
constexpr uint16_t InitOnly = 0x20;
constexpr uint16_t Literal = 0x40;
constexpr uint16_t NotSerialized = 0x80;
constexpr uint16_t SpecialName = 0x200;
constexpr uint16_t RTSpecialName = 0x400;
} // namespace FieldAttributes

// Method-attribute word (16 bits).
namespace MethodAttributes
{
constexpr uint16_t Private = 0x1;
constexpr uint16_t Family = 0x4;
constexpr uint16_t Public = 0x6;
constexpr uint16_t AccessMask = 0x7;
constexpr uint16_t Static = 0x10;
constexpr uint16_t Final = 0x20;
constexpr uint16_t Virtual = 0x40;
constexpr uint16_t Abstract = 0x400;
constexpr uint16_t SpecialName = 0x800;
constexpr uint16_t RTSpecialName = 0x1000;
} // namespace MethodAttributes

// Parameter-attribute word, carried by a parameter's type reference.
namespace ParamAttributes
{
constexpr uint16_t In = 0x1;
constexpr uint16_t Out = 0x2;
} // namespace ParamAttributes
} // namespace Tarnix
