/*
 * Hashes a byte range to 128 bits in one call, keeping no state between calls. Hash128 sends
 * inputs under 192 bytes to Short, which works on four 64-bit words; longer inputs run through Mix
 * in 96-byte blocks over twelve words and finish in End. On both paths hash1 and hash2 are read as
 * seeds first and overwritten last, so the caller must set them before each call. The order of the
 * mixing steps and their rotation counts define the result, so changing one changes the hashes.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>

namespace
{
    const size_t kNumVars = 12;
    const size_t kBlockSize = kNumVars * 8;   // bytes per Mix
    const size_t kBufSize = 2 * kBlockSize;   // below this the short path runs
    const uint64_t kConst = 0xdeadbeefdeadbeefULL;

    // k must lie in 1..63: a k of 0 would shift right by 64, which is undefined for a 64-bit
    // value. The constants used here run from 5 to 63.
    inline uint64_t Rot64(uint64_t x, int k)
    {
        return (x << k) | (x >> (64 - k));
    }

    // memcpy allows p to have any alignment. The bytes are taken in the machine's own order, so
    // the hash depends on endianness.
    inline uint64_t Load64(const uint8_t* p)
    {
        uint64_t v;
        memcpy(&v, p, sizeof(v));
        return v;
    }

    inline uint32_t Load32(const uint8_t* p)
    {
        uint32_t v;
        memcpy(&v, p, sizeof(v));
        return v;
    }

    struct LongState
    {
        uint64_t h[kNumVars];
    };

    // One step of the block mix: h[i] += data[i], then the published xor/rotate/add pattern
    // with rotations r[i].
    void Mix(const uint8_t* data, LongState& st)
    {
        static const int r[kNumVars] = { 11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46 };
        uint64_t* h = st.h;
#pragma GCC unroll 12
        for (size_t i = 0; i < kNumVars; ++i)
        {
            // Indices wrap around the twelve words: at i = 0 the step touches h[0], h[1], h[2],
            // h[10] and h[11], at i = 11 it touches h[11], h[0], h[1], h[9] and h[10]. Each step
            // reads words changed by earlier ones, so the steps can't be reordered.
            h[i] += Load64(data + i * 8);
            h[(i + 2) % kNumVars] ^= h[(i + 10) % kNumVars];
            h[(i + 11) % kNumVars] ^= h[i];
            h[i] = Rot64(h[i], r[i]);
            h[(i + 11) % kNumVars] += h[(i + 1) % kNumVars];
        }
    }

    void EndPartial(LongState& st)
    {
        static const int r[kNumVars] = { 44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54 };
        uint64_t* h = st.h;
#pragma GCC unroll 12
        for (size_t i = 0; i < kNumVars; ++i)
        {
            h[(i + 11) % kNumVars] += h[(i + 1) % kNumVars];
            h[(i + 2) % kNumVars] ^= h[(i + 11) % kNumVars];
            h[(i + 1) % kNumVars] = Rot64(h[(i + 1) % kNumVars], r[i]);
        }
    }

    void End(const uint8_t* data, LongState& st)
    {
        // The final block is added in one go, without Mix; the three passes then spread it through
        // the state, since no later data will.
        for (size_t i = 0; i < kNumVars; ++i)
            st.h[i] += Load64(data + i * 8);
        EndPartial(st);
        EndPartial(st);
        EndPartial(st);
    }

    // Twelve rotate, add and xor steps, each using the result of the one before. It runs after
    // every 16 bytes loaded into c and d.
    inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
    {
        h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
        h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
        h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
    }

    inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
    {
        h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
        h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
        h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
        h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
        h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
    }
}

void SpookyHash::Short(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;

    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            // Half of each 32-byte group goes in before the mix and half after it. The second half
            // is therefore stirred by the next ShortMix or, at the end of the input, by ShortEnd.
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        // For 31 bytes the loop above doesn't run; this step takes 16 and leaves 15 for the
        // switch.
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0..15 bytes and the length.
    d += uint64_t(length) << 56;
    // The shift by 56 keeps only the low byte of the length, in d's top byte. Tail bytes 8 to 14
    // fill the bits below it: with 11 left, p[10], p[9] and p[8] go to bits 16, 8 and 0 of d, then
    // case 8 loads the first eight bytes into c.
    switch (remainder)
    {
        case 15: d += uint64_t(p[14]) << 48; [[fallthrough]];
        case 14: d += uint64_t(p[13]) << 40; [[fallthrough]];
        case 13: d += uint64_t(p[12]) << 32; [[fallthrough]];
        case 12: d += Load32(p + 8); c += Load64(p); break;
        case 11: d += uint64_t(p[10]) << 16; [[fallthrough]];
        case 10: d += uint64_t(p[9]) << 8; [[fallthrough]];
        case 9: d += uint64_t(p[8]); [[fallthrough]];
        case 8: c += Load64(p); break;
        case 7: c += uint64_t(p[6]) << 48; [[fallthrough]];
        case 6: c += uint64_t(p[5]) << 40; [[fallthrough]];
        case 5: c += uint64_t(p[4]) << 32; [[fallthrough]];
        case 4: c += Load32(p); break;
        case 3: c += uint64_t(p[2]) << 16; [[fallthrough]];
        case 2: c += uint64_t(p[1]) << 8; [[fallthrough]];
        case 1: c += uint64_t(p[0]); break;
        case 0: c += kConst; d += kConst; break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    if (length < kBufSize)
    {
        Short(data, length, hash1, hash2);
        return;
    }

    const uint8_t* p = static_cast<const uint8_t*>(data);
    LongState st;
    // The two seeds and the constant repeat through the twelve words, so both seeds affect the
    // state from the first block on.
    st.h[0] = st.h[3] = st.h[6] = st.h[9] = *hash1;
    st.h[1] = st.h[4] = st.h[7] = st.h[10] = *hash2;
    st.h[2] = st.h[5] = st.h[8] = st.h[11] = kConst;

    // 1000 bytes give ten whole blocks, 960 bytes, and a remainder of 40.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, st);

    // The last partial block, zero-padded, its length in the final byte.
    const size_t remainder = length - size_t(end - static_cast<const uint8_t*>(data));
    uint8_t buf[kBlockSize];
    memcpy(buf, end, remainder);
    memset(buf + remainder, 0, kBlockSize - remainder);
    // The remainder is at most 95, so this byte never holds input. It tells a short tail from the
    // same tail followed by zero bytes. With no remainder an all-zero block is still passed to
    // End.
    buf[kBlockSize - 1] = uint8_t(remainder);

    End(buf, st);
    *hash1 = st.h[0];
    *hash2 = st.h[1];
}
