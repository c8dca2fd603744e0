/*
 * Computes a 64-bit hash by choosing a routine for the length of the input. The routines for up to
 * 64 bytes read from the front and from the back, with overlapping loads in place of a loop for
 * leftover bytes. Longer input seeds its state from the last 64 bytes and then runs over whole
 * blocks from the start. The paths for 4 bytes and more all finish in HashLen16, which the seeded
 * form uses once more to mix in the seed. Results serve as keys, so any change to a constant, a
 * shift or the order of steps changes them.
 */
#include "Runtime/Utilities/CityHash.h"

#include <cstring>
#include <utility>

// Each length class has its own path: 0-16, 17-32, 33-64 and a 64-byte block loop above that.
// Loads are little-endian (every target of the engine is).
namespace
{
    // All four multipliers are odd, so multiplying by one of them modulo 2^64 loses no
    // information.
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    const uint64_t k1 = 0xb492b66fbe98f273ULL;
    const uint64_t k2 = 0x9ae16a3b2f90404fULL;
    const uint64_t kMul = 0x9ddfea08eb382d69ULL;

    typedef std::pair<uint64_t, uint64_t> Pair64;

    // Copying with memcpy allows any alignment, where a cast pointer would need an aligned
    // address.
    inline uint64_t Fetch64(const uint8_t* p)
    {
        uint64_t v;
        memcpy(&v, p, sizeof(v));
        return v;
    }

    inline uint32_t Fetch32(const uint8_t* p)
    {
        uint32_t v;
        memcpy(&v, p, sizeof(v));
        return v;
    }

    // Rotate right; shift is never 0 at the call sites.
    inline uint64_t Rotate(uint64_t value, int shift)
    {
        // A shift of 0 would also shift left by 64, which is undefined for a 64-bit value.
        return (value >> shift) | (value << (64 - shift));
    }

    inline uint64_t ShiftMix(uint64_t value)
    {
        return value ^ (value >> 47);
    }

    inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
    {
        // A multiplication carries changes only towards higher bits, so each one is followed by a
        // shift that brings the top bits back down.
        uint64_t a = (u ^ v) * mul;
        a ^= a >> 47;
        uint64_t b = (v ^ a) * mul;
        b ^= b >> 47;
        return b * mul;
    }

    // The 128-to-64-bit mix.
    inline uint64_t HashLen16(uint64_t u, uint64_t v)
    {
        return HashLen16(u, v, kMul);
    }

    uint64_t HashLen0to16(const uint8_t* s, size_t len)
    {
        if (len >= 8)
        {
            // Adding twice the length keeps the multiplier odd and makes it differ between
            // lengths.
            const uint64_t mul = k2 + len * 2;
            const uint64_t a = Fetch64(s) + k2;
            // The two loads overlap below 16 bytes: for a length of 10 they cover bytes 0-7 and
            // 2-9, and for 8 they are the same.
            const uint64_t b = Fetch64(s + len - 8);
            const uint64_t c = Rotate(b, 37) * mul + a;
            const uint64_t d = (Rotate(a, 25) + b) * mul;
            return HashLen16(c, d, mul);
        }
        if (len >= 4)
        {
            const uint64_t mul = k2 + len * 2;
            const uint64_t a = Fetch32(s);
            return HashLen16(len + (a << 3), Fetch32(s + len - 4), mul);
        }
        if (len > 0)
        {
            const uint8_t a = s[0];
            // The three picks cover every byte of a short input: indices 0, 0, 0 for one byte, 0,
            // 1, 1 for two and 0, 1, 2 for three.
            const uint8_t b = s[len >> 1];
            const uint8_t c = s[len - 1];
            const uint32_t y = uint32_t(a) + (uint32_t(b) << 8);
            const uint32_t z = uint32_t(len) + (uint32_t(c) << 2);
            return ShiftMix(y * k2 ^ z * k0) * k2;
        }
        // Empty input reads nothing, so the data pointer may be null here.
        return k2;
    }

    uint64_t HashLen17to32(const uint8_t* s, size_t len)
    {
        // Reads the first 16 and the last 16 bytes. At length 17 they share 15 bytes, and at 32
        // they just meet.
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Fetch64(s) * k1;
        const uint64_t b = Fetch64(s + 8);
        const uint64_t c = Fetch64(s + len - 8) * mul;
        const uint64_t d = Fetch64(s + len - 16) * k2;
        return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
    }

    Pair64 WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b)
    {
        a += w;
        b = Rotate(b + a + z, 21);
        // Keeps a as it was before x and y are added, because the second result needs that earlier
        // value.
        const uint64_t c = a;
        a += x;
        a += y;
        b += Rotate(a, 44);
        return Pair64(a + z, b + c);
    }

    Pair64 WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
    {
        return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
    }

    uint64_t HashLen33to64(const uint8_t* s, size_t len)
    {
        // The loads cover the first 32 and the last 32 bytes, so no byte is missed up to 64. The
        // byte swaps below move the high bytes, which the multiplications mix best, to the low
        // end.
        const uint64_t mul = k2 + len * 2;
        uint64_t a = Fetch64(s) * k2;
        uint64_t b = Fetch64(s + 8);
        const uint64_t c = Fetch64(s + len - 24);
        const uint64_t d = Fetch64(s + len - 32);
        const uint64_t e = Fetch64(s + 16) * k2;
        const uint64_t f = Fetch64(s + 24) * 9;
        const uint64_t g = Fetch64(s + len - 8);
        const uint64_t h = Fetch64(s + len - 16) * mul;
        const uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
        const uint64_t v = ((a + g) ^ d) + f + 1;
        const uint64_t w = __builtin_bswap64((u + v) * mul) + h;
        const uint64_t x = Rotate(e + f, 42) + c;
        const uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
        const uint64_t z = e + f + c;
        a = __builtin_bswap64((x + z) * mul + y) + b;
        b = ShiftMix((z + a) * mul + d + h) * mul;
        return b + x;
    }
}

uint64_t CityHash64(const void* data, size_t len)
{
    const uint8_t* s = static_cast<const uint8_t*>(data);
    if (len <= 16)
        return HashLen0to16(s, len);
    if (len <= 32)
        return HashLen17to32(s, len);
    if (len <= 64)
        return HashLen33to64(s, len);

    // Hash the end first, then keep 56 bytes of state (v, w, x, y, z) over 64-byte blocks.
    uint64_t x = Fetch64(s + len - 40);
    uint64_t y = Fetch64(s + len - 16) + Fetch64(s + len - 56);
    uint64_t z = HashLen16(Fetch64(s + len - 48) + len, Fetch64(s + len - 24));
    Pair64 v = WeakHashLen32WithSeeds(s + len - 64, len, z);
    Pair64 w = WeakHashLen32WithSeeds(s + len - 32, y + k1, x);
    // Must follow the line above, which takes x before the first word of the input is mixed in.
    x = x * k1 + Fetch64(s);

    // Rounds down to a multiple of 64, but below len itself: 65 and 128 both give 64, and 129
    // gives 128. The bytes after the last block were already taken in by the loads from the end.
    len = (len - 1) & ~size_t(63);
    do
    {
        x = Rotate(x + y + v.first + Fetch64(s + 8), 37) * k1;
        y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Fetch64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        // The order matters: v is rebuilt with the old w.first, and only then is w replaced. Both
        // calls also need x, y and z as the lines above left them, before the swap.
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        // The count is a multiple of 64 and at least 64, so it reaches exactly 0.
        len -= 64;
    }
    while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}

uint64_t CityHash64WithSeed(const void* data, size_t length, uint64_t seed)
{
    // Empty input hashes to k2, so the difference is 0 and the result depends on the seed alone.
    return HashLen16(CityHash64(data, length) - k2, seed);
}
