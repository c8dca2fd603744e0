#pragma once
// A stored "bool" is a byte of any value (damaged data holds 2 or 101 as well as 0 and 1); a C++
// bool may only hold 0 or 1. Readers call this on what they read into bools: any non-zero byte
// becomes true.

#include <cstddef>
#include <type_traits>

template<class T>
inline void NormalizeStoredBools(T* values, size_t count)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        // Through the bytes: reading such a bool as a bool is undefined.
        unsigned char* bytes = reinterpret_cast<unsigned char*>(values);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = bytes[i] != 0 ? 1 : 0;
    }
}
