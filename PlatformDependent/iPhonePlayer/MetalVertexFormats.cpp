#include "PlatformDependent/iPhonePlayer/MetalVertexFormats.h"

namespace
{
    // Rows by engine vertex format, columns by dimension 1-4.
    constexpr MTLVertexFormat kChannelFormats[12][4] = {
        {28, 29, 30, 31}, // float32
        {0, 25, 26, 27},  // float16
        {0, 7, 8, 9},     // unsigned normalised 8-bit
        {0, 10, 11, 12},  // signed normalised 8-bit
        {0, 19, 20, 21},  // unsigned normalised 16-bit
        {0, 22, 23, 24},  // signed normalised 16-bit
        {0, 1, 2, 3},     // unsigned 8-bit integer
        {0, 4, 5, 6},     // signed 8-bit integer
        {0, 13, 14, 15},  // unsigned 16-bit integer
        {0, 16, 17, 18},  // signed 16-bit integer
        {36, 37, 38, 39}, // unsigned 32-bit integer
        {32, 33, 34, 35}, // signed 32-bit integer
    };

    struct DataTypeShape
    {
        uint32_t componentSize, columns, rows;
        MTLVertexFormat format;
    };

    // Types 3 (Float) to 56 (Bool4).
    constexpr DataTypeShape kDataTypes[] = {
        {4, 1, 1, 28}, {4, 2, 1, 29}, {4, 3, 1, 30}, {4, 4, 1, 31},                       // Float .. Float4
        {4, 2, 2, 0}, {4, 3, 2, 0}, {4, 4, 2, 0}, {4, 2, 3, 0}, {4, 3, 3, 0},             // Float2x2 .. Float3x3
        {4, 4, 3, 0}, {4, 2, 4, 0}, {4, 3, 4, 0}, {4, 4, 4, 0},                           // Float3x4 .. Float4x4
        {2, 1, 1, 53}, {2, 2, 1, 25}, {2, 3, 1, 26}, {2, 4, 1, 27},                       // Half .. Half4
        {2, 2, 2, 0}, {2, 3, 2, 0}, {2, 4, 2, 0}, {2, 2, 3, 0}, {2, 3, 3, 0},             // Half2x2 .. Half3x3
        {2, 4, 3, 0}, {2, 2, 4, 0}, {2, 3, 4, 0}, {2, 4, 4, 0},                           // Half3x4 .. Half4x4
        {4, 1, 1, 32}, {4, 2, 1, 33}, {4, 3, 1, 34}, {4, 4, 1, 35},                       // Int .. Int4
        {4, 1, 1, 36}, {4, 2, 1, 37}, {4, 3, 1, 38}, {4, 4, 1, 39},                       // UInt .. UInt4
        {2, 1, 1, 50}, {2, 2, 1, 16}, {2, 3, 1, 17}, {2, 4, 1, 18},                       // Short .. Short4
        {2, 1, 1, 49}, {2, 2, 1, 13}, {2, 3, 1, 14}, {2, 4, 1, 15},                       // UShort .. UShort4
        {1, 1, 1, 46}, {1, 2, 1, 4}, {1, 3, 1, 5}, {1, 4, 1, 6},                          // Char .. Char4
        {1, 1, 1, 45}, {1, 2, 1, 1}, {1, 3, 1, 2}, {1, 4, 1, 3},                          // UChar .. UChar4
        {1, 1, 1, 0}, {1, 2, 1, 0}, {1, 3, 1, 0}, {1, 4, 1, 0},                           // Bool .. Bool4
    };
    constexpr MTLDataType kFirstDataType = 3;
    constexpr MTLDataType kLastDataType = kFirstDataType + sizeof(kDataTypes) / sizeof(kDataTypes[0]) - 1;
    static_assert(kLastDataType == 56, "the shapes run from Float (3) to Bool4 (56)");

    // The types whose vertex format a vertex fetch of that type may use.
    bool HasFetchFormat(MTLDataType type)
    {
        return (type >= 3 && type <= 6) || (type >= 17 && type <= 19) || (type >= 29 && type <= 36) || (type >= 42 && type <= 44) || (type >= 50 && type <= 52);
    }

    uint32_t NextPowerOfTwo(uint32_t value)
    {
        uint32_t power = 1;
        while (power < value)
            power <<= 1;
        return power;
    }
}

MTLVertexFormat MetalVertexFormatForChannel(const VertexChannelDesc& channel)
{
    const uint32_t format = channel.format;
    const uint32_t dimension = channel.dimension & 0xF;
    if (format >= 12 || dimension < 1 || dimension > 4)
        return 0;
    return kChannelFormats[format][dimension - 1];
}

MTLVertexFormat MetalVertexFormatForDataType(MTLDataType type)
{
    return HasFetchFormat(type) ? kDataTypes[type - kFirstDataType].format : 0;
}

uint32_t MetalDataTypeSize(MTLDataType type, MTLVertexFormat* format)
{
    const DataTypeShape unknown {255, 1, 1, 0};
    const DataTypeShape& shape = type >= kFirstDataType && type <= kLastDataType ? kDataTypes[type - kFirstDataType] : unknown;
    if (format != nullptr)
        *format = shape.format;
    return NextPowerOfTwo(shape.componentSize * shape.columns * shape.rows);
}
