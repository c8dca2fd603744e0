#pragma once
// Whether a T may be moved to another address by copying its bytes (no pointer into itself,
// nothing registered by address). dynamic_array then grows by reallocation. Trivially copyable
// types qualify; other types opt in by specialising this trait next to their definition.

#include <type_traits>

template<typename T>
struct IsBitwiseRelocatable : std::is_trivially_copyable<T> {};
