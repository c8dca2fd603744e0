#pragma once
// CityHash64, version 1.1 (64-bit results). Any alignment, no allocation, any thread.
// Used for 64-bit cache keys: hash the raw bytes of a value, chain further parts with the
// seeded form (the previous result as seed).

#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const void* data, size_t length);
// The published seeded form: Hash128to64(CityHash64 - k2, seed) with k2 = 0x9ae16a3b2f90404f.
uint64_t CityHash64WithSeed(const void* data, size_t length, uint64_t seed);
