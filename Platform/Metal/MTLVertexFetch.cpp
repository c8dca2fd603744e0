/*
 * Turns a vertex format code into an element size or into four floats, both by way of one table
 * indexed by the code. Find is the gate: the two public functions go through it first, so a code
 * outside the table or on an empty row gives 0 or false before any byte is read. Packed formats
 * are handled apart from those with one value per component, since their components share a single
 * 32-bit word.
 */
#include "Platform/Metal/MTLVertexFetch.h"

#include "Platform/Metal/MTLPixelFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
    enum class Type : uint8_t { kNone, kU8, kS8, kU8N, kS8N, kU16, kS16, kU16N, kS16N, kHalf, kFloat, kS32, kU32, kS1010102N, kU1010102N, kU8NBGRA };
    struct Format
    {
        Type type;
        // Values decoded, not bytes: the packed formats have 4 here but take 4 bytes in all.
        uint8_t components;
    };

    // By the interface's codes 0 (invalid) to 53 (half).
    constexpr Format kFormats[54] = {
        {Type::kNone, 0},
        {Type::kU8, 2}, {Type::kU8, 3}, {Type::kU8, 4}, {Type::kS8, 2}, {Type::kS8, 3}, {Type::kS8, 4},
        {Type::kU8N, 2}, {Type::kU8N, 3}, {Type::kU8N, 4}, {Type::kS8N, 2}, {Type::kS8N, 3}, {Type::kS8N, 4},
        {Type::kU16, 2}, {Type::kU16, 3}, {Type::kU16, 4}, {Type::kS16, 2}, {Type::kS16, 3}, {Type::kS16, 4},
        {Type::kU16N, 2}, {Type::kU16N, 3}, {Type::kU16N, 4}, {Type::kS16N, 2}, {Type::kS16N, 3}, {Type::kS16N, 4},
        {Type::kHalf, 2}, {Type::kHalf, 3}, {Type::kHalf, 4},
        {Type::kFloat, 1}, {Type::kFloat, 2}, {Type::kFloat, 3}, {Type::kFloat, 4},
        {Type::kS32, 1}, {Type::kS32, 2}, {Type::kS32, 3}, {Type::kS32, 4},
        {Type::kU32, 1}, {Type::kU32, 2}, {Type::kU32, 3}, {Type::kU32, 4},
        {Type::kS1010102N, 4}, {Type::kU1010102N, 4}, {Type::kU8NBGRA, 4},
        {Type::kNone, 0}, {Type::kNone, 0},
        {Type::kU8, 1}, {Type::kS8, 1}, {Type::kU8N, 1}, {Type::kS8N, 1},
        {Type::kU16, 1}, {Type::kS16, 1}, {Type::kU16N, 1}, {Type::kS16N, 1}, {Type::kHalf, 1},
    };

    // The default covers floats and 32-bit integers. Packed types fall into it too, so callers
    // must deal with them first.
    NSUInteger ComponentBytes(Type type)
    {
        switch (type)
        {
            case Type::kU8: case Type::kS8: case Type::kU8N: case Type::kS8N: return 1;
            case Type::kU16: case Type::kS16: case Type::kU16N: case Type::kS16N: case Type::kHalf: return 2;
            default: return 4;
        }
    }

    // index counts values of T, not bytes. The memcpy allows any alignment, as vertex offsets need
    // not suit T.
    template<typename T> T Read(const uint8_t* bytes, int index)
    {
        T v;
        std::memcpy(&v, bytes + index * int(sizeof(T)), sizeof(T));
        return v;
    }

    // The range test must come before the lookup. Codes 43 and 44 are in range but have empty
    // rows, so they give null like code 0.
    const Format* Find(MTLVertexFormat format) { return format < 54 && kFormats[format].type != Type::kNone ? &kFormats[format] : nullptr; }
}

NSUInteger MTLStandInVertexFormatSize(MTLVertexFormat format)
{
    const Format* f = Find(format);
    if (f == nullptr)
        return 0;
    // Without this case four components at 4 bytes each would make 16.
    if (f->type == Type::kS1010102N || f->type == Type::kU1010102N || f->type == Type::kU8NBGRA)
        return 4;
    // No padding is added: three halves take 6 bytes.
    return f->components * ComponentBytes(f->type);
}

bool MTLStandInDecodeVertexFormat(MTLVertexFormat format, const uint8_t* bytes, float out[4])
{
    const Format* f = Find(format);
    if (f == nullptr)
        return false;
    // Set before decoding so that components the format lacks keep these values; a one-float
    // format yields (x, 0, 0, 1).
    out[0] = out[1] = out[2] = 0, out[3] = 1;
    if (f->type == Type::kS1010102N || f->type == Type::kU1010102N)
    {
        const uint32_t v = Read<uint32_t>(bytes, 0);
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t c = (v >> (10 * i)) & 1023u;
            // For signed fields, the shift by 22 puts bit 9 in the sign bit and the shift back
            // extends it: 0x200 becomes -512, and -512 / 511 is clamped to -1.
            out[i] = f->type == Type::kU1010102N ? float(c) / 1023.0f : std::max(-1.0f, float(int32_t(c << 22) >> 22) / 511.0f);
        }
        // The signed two-bit field holds -2 to 1, so it needs no divisor, just the clamp that
        // takes -2 to -1.
        out[3] = f->type == Type::kU1010102N ? float(v >> 30) / 3.0f : std::max(-1.0f, float(int32_t(v) >> 30));
        return true;
    }
    if (f->type == Type::kU8NBGRA)
    {
        out[0] = bytes[2] / 255.0f, out[1] = bytes[1] / 255.0f, out[2] = bytes[0] / 255.0f, out[3] = bytes[3] / 255.0f;
        return true;
    }
    for (int i = 0; i < f->components; ++i)
        switch (f->type)
        {
            case Type::kU8: out[i] = float(Read<uint8_t>(bytes, i)); break;
            case Type::kS8: out[i] = float(Read<int8_t>(bytes, i)); break;
            case Type::kU8N: out[i] = float(Read<uint8_t>(bytes, i)) / 255.0f; break;
            // -128 / 127 falls just below -1, hence the clamp; -127 and -128 both decode to -1.
            case Type::kS8N: out[i] = std::max(-1.0f, float(Read<int8_t>(bytes, i)) / 127.0f); break;
            case Type::kU16: out[i] = float(Read<uint16_t>(bytes, i)); break;
            case Type::kS16: out[i] = float(Read<int16_t>(bytes, i)); break;
            case Type::kU16N: out[i] = float(Read<uint16_t>(bytes, i)) / 65535.0f; break;
            case Type::kS16N: out[i] = std::max(-1.0f, float(Read<int16_t>(bytes, i)) / 32767.0f); break;
            case Type::kHalf: out[i] = MTLHalfToFloat(Read<uint16_t>(bytes, i)); break;
            case Type::kFloat: out[i] = Read<float>(bytes, i); break;
            case Type::kS32: out[i] = float(Read<int32_t>(bytes, i)); break;
            // A float holds integers exactly up to 2^24; beyond that they round, so 16777217 reads
            // as 16777216.
            case Type::kU32: out[i] = float(Read<uint32_t>(bytes, i)); break;
            default: break;
        }
    return true;
}
