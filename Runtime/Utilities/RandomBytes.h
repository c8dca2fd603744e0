#pragma once
// Random bytes from the operating system. Any thread.

#include <cstddef>

// Fills buffer from "/dev/urandom", else from "/dev/random" (non-blocking); true only when all
// size bytes were read.
bool ReadRandomBytes(void* buffer, size_t size);
