#pragma once
// A range of items by start and count (NSRange), shared by the stand-ins that take one.

#include <cstddef>

struct NSRange
{
    size_t location = 0;
    size_t length = 0;
};
