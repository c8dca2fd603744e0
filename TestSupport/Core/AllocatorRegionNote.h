#pragma once
// The default allocators' note about heap addresses outside their bitmap regions can come with any
// allocation on a 64-bit host (once per allocator); it is no test's subject, so captures drop it.

#include <string_view>

inline bool IsAllocatorRegionNote(std::string_view text)
{
    return text.find("Using memoryadresses from more than 16GB of memory") != std::string_view::npos;
}
