#include "Runtime/Utilities/CityHash.h"

#include "Runtime/Utilities/HashTestData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    struct CityCase
    {
        size_t length;
        uint64_t hash;
        uint64_t seeded;   // seed 12345
    };

    // One or more lengths in every length class (0-16, 17-32, 33-64, over 64) and at the
    // class borders.
    const CityCase kCityCases[] =
    {
        { 0, 0x9ae16a3b2f90404fULL, 0x46e6a80a993c964fULL },
        { 3, 0xbeedf37b20babe01ULL, 0xcccb54bed23c6f8aULL },
        { 4, 0x78e5c39592d63067ULL, 0xfeea1ea2e3312939ULL },
        { 8, 0xc19f34cbc54f4865ULL, 0x5703fcda2c42a6fdULL },
        { 16, 0x08b48f7ec30e084eULL, 0xacfd72ed5075002fULL },
        { 17, 0xe8255d05f537d5f5ULL, 0x44e9a44e600746b0ULL },
        { 32, 0xeff8e4a51615d6dfULL, 0xf617aa79c2229afdULL },
        { 33, 0xae01ad7aafc8f9d0ULL, 0x207729ebc10a44a0ULL },
        { 64, 0x4bc22968f81c207eULL, 0xb4afb9c4641134c7ULL },
        { 65, 0xa85db1d278c7ac66ULL, 0xbd21379e4e9b2deaULL },
        { 128, 0xaad7cf44dc004b0cULL, 0x8cf81b24901ed6a5ULL },
        { 129, 0x9e58deaaa50a6a1aULL, 0x74c795f895c94171ULL },
        { 1000, 0x984a7e937a0d04f5ULL, 0xca116cf5d480a72aULL },
    };
}

namespace
{
    // The data generator of the published CityHash v1.1 test program: row i of its table hashes
    // the i bytes at offset i * i, with the seeded form under seed 1234567.
    std::vector<uint8_t> MakePublishedTestData(size_t size)
    {
        const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
        std::vector<uint8_t> data(size);
        uint64_t a = 9, b = 777;
        for (size_t i = 0; i < size; ++i)
        {
            a += b;
            b += a;
            a = (a ^ (a >> 41)) * k0;
            b = (b ^ (b >> 41)) * k0 + i;
            data[i] = uint8_t(b >> 37);
        }
        return data;
    }

    struct PublishedRow
    {
        uint64_t hash;
        uint64_t seeded;
    };

    // Rows of the published table, its first two columns (CityHash64, CityHash64WithSeed). Only
    // rows copied from the published program belong here; so far that is row 0.
    const PublishedRow kPublishedRows[] =
    {
        { 0x9ae16a3b2f90404fULL, 0x75106db890237a4aULL },
    };
}

TEST(CityHashTests, MatchesThePublishedTestTable)
{
    const std::vector<uint8_t> data = MakePublishedTestData(1 << 16);
    for (size_t row = 0; row < sizeof(kPublishedRows) / sizeof(kPublishedRows[0]); ++row)
    {
        SCOPED_TRACE(row);
        const uint8_t* bytes = data.data() + row * row;
        EXPECT_EQ(kPublishedRows[row].hash, CityHash64(bytes, row));
        EXPECT_EQ(kPublishedRows[row].seeded, CityHash64WithSeed(bytes, row, 1234567));
    }
}

TEST(CityHashTests, MatchesReferenceInEveryLengthClass)
{
    const std::vector<uint8_t> data = MakeHashTestData(1000);
    for (const CityCase& c : kCityCases)
    {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(c.hash, CityHash64(data.data(), c.length));
        EXPECT_EQ(c.seeded, CityHash64WithSeed(data.data(), c.length, 12345));
    }
}

TEST(CityHashTests, UnalignedInputGivesSameResult)
{
    const std::vector<uint8_t> data = MakeHashTestData(1000);
    std::vector<uint8_t> shifted(1001);
    memcpy(shifted.data() + 1, data.data(), 1000);
    for (const CityCase& c : kCityCases)
        EXPECT_EQ(c.hash, CityHash64(shifted.data() + 1, c.length)) << c.length;
}
