#pragma once
// Integer lists from configuration: take the non-zero entries of a list, keeping what is there
// when the list holds only zeros.

#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;

// Looks at the first maximum entries of source. On the first non-zero one destination is
// cleared; every non-zero entry is then appended in order. True when anything was copied.
bool CopyNonZero(const dynamic_array<int32_t>& source, size_t maximum, dynamic_array<int32_t>& destination);
