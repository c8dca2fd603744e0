#pragma once
// The arrays the kinds hand to plug-ins to fill: resized to what the plug-in asked for (its
// count bounded by the caller) and zeroed whole, what they held before included.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <type_traits>

template<class T>
T* XRResizeAllZeroed(dynamic_array<T>& array, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>, "plug-in records are plain bytes");
    array.resize_uninitialized(count);
    if (count != 0)
        memset(array.data(), 0, count * sizeof(T));
    return array.data();
}
