#pragma once
// 128 bits of seed material for the random generators. Any thread.

#include <cstdint>

// 16 bytes from "/dev/urandom" (or "/dev/random", non-blocking, when the first cannot be
// opened); when 16 bytes cannot be read, GenerateFallbackRandomSeed128.
void GenerateRandomSeed128(uint8_t out[16]);

// SpookyHash (seeds 0) of a 48-byte record of wall-clock time, monotonic ticks, the build
// identifier, a process-wide call counter, the process id and the device identifier. The
// counter makes concurrent or back-to-back calls differ.
void GenerateFallbackRandomSeed128(uint8_t out[16]);
