#pragma once
// A stored "bool" is a byte of any value (damaged data holds 2 or 101 as well as 0 and 1); a C++
// bool may only hold 0 or 1. Readers call this on what they read into bools: any non-zero byte
// becomes true.

#include <cstddef>
#include <type_traits>

// Any non-zero byte becomes 1.
inline void NormalizeStoredBoolBytes(unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
}

template<class T>
inline void NormalizeStoredBools(T* values, size_t count)
{
    // Through the bytes: reading such a bool as a bool is undefined.
    if constexpr (std::is_same_v<T, bool>)
        NormalizeStoredBoolBytes(reinterpret_cast<unsigned char*>(values), count);
}
