#pragma once
// Byte-order reversal for data stored in the other byte order: in place over width bytes, or
// of one value (integers of 2, 4 or 8 bytes; a 1-byte value comes back as it is).

#include <cstddef>
#include <cstdint>
#include <utility>

inline void SwapEndianBytes(void* data, size_t width)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < width / 2; ++i)
        std::swap(bytes[i], bytes[width - 1 - i]);
}

template<class T>
T SwapEndianBytes(T value)
{
    SwapEndianBytes(&value, sizeof(T));
    return value;
}
