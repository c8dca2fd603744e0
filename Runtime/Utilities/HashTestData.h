#pragma once
// Shared input of the hash tests: byte i is (i * 131 + 7) mod 256. The reference values in the
// tests were produced from this input by independent implementations of each algorithm.

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> MakeHashTestData(size_t length)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = uint8_t(i * 131 + 7);
    return data;
}
