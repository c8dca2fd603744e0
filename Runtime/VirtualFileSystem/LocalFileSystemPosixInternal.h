#pragma once
// An open entry's handle in the local file system.

#include <cstdint>

struct LocalFileHandle
{
    // -1 after a failed open, so Close succeeds on it.
    int fd = -1;
    // A positioned read moves no system offset (pread); the position it left is kept here
    // (-1: none) and set on the descriptor only before an operation that uses the offset.
    int64_t pendingPosition = -1;
};
