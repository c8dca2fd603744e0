#pragma once
// The byte-wise comparison core::basic_string::Compare inlines at its callers for texts of up
// to 32 common bytes: the common prefix found a block at a time, and the clamped size
// difference. Longer texts go to CompareLongBytes, which takes 32 bytes a step where the
// processor can.

#include <atomic>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core
{
    namespace string_detail
    {
        // Bytes a and b share from the start, up to length. Blocks of 32 (of 16 below 32 bytes),
        // then eight and four bytes; a tail shorter than a block is compared as the last whole
        // block, which overlaps bytes already found equal. The lowest unequal byte of a block is the first
        // in memory on a little-endian host.
        template<typename TChar>
        inline size_t CommonPrefixLength(const TChar* a, const TChar* b, size_t length)
        {
            if constexpr (sizeof(TChar) == 1 && std::endian::native == std::endian::little)
            {
#if defined(__SSE2__)
                if (length >= 16)
                {
                    const auto unequalIn16 = [a, b](size_t at) {
                        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
                        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
                        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
                    };
                    // Up to 64 bytes: the first and the last 32 (below 32, 16) as one mask of
                    // positions, the last block's shifted to where it starts. Beyond: every
                    // whole block but the last, then the last 32 overlapping what is already
                    // known equal.
                    if (length >= 32 && length <= 64)
                    {
                        const size_t last = length - 32;
                        const uint64_t unequal = (unequalIn16(0) | unequalIn16(16) << 16)
                            | static_cast<uint64_t>(unequalIn16(last) | unequalIn16(last + 16) << 16) << last;
                        return unequal != 0 ? static_cast<size_t>(__builtin_ctzll(unequal)) : length;
                    }
                    if (length > 64)
                    {
                        size_t i = 0;
                        for (; i + 32 < length; i += 32)
                        {
                            if (const unsigned unequal = unequalIn16(i) | unequalIn16(i + 16) << 16)
                                return i + static_cast<size_t>(__builtin_ctz(unequal));
                        }
                        const size_t last = length - 32;
                        const unsigned unequal = unequalIn16(last) | unequalIn16(last + 16) << 16;
                        return unequal != 0 ? last + static_cast<size_t>(__builtin_ctz(unequal)) : length;
                    }
                    const size_t last = length - 16;
                    const unsigned unequal = unequalIn16(0) | unequalIn16(last) << last;
                    return unequal != 0 ? static_cast<size_t>(__builtin_ctz(unequal)) : length;
                }
#endif
                const auto firstUnequal = [a, b](auto word, size_t at, size_t& found) {
                    decltype(word) x;
                    decltype(word) y;
                    memcpy(&x, a + at, sizeof(x));
                    memcpy(&y, b + at, sizeof(y));
                    if (x == y)
                        return false;
                    found = at + static_cast<size_t>(__builtin_ctzll(static_cast<uint64_t>(x ^ y)) / 8);
                    return true;
                };
                size_t found = length;
                size_t i = 0;
                for (; i + 8 <= length; i += 8)
                {
                    if (firstUnequal(uint64_t(), i, found))
                        return found;
                }
                if (i != length && length >= 8)
                    return firstUnequal(uint64_t(), length - 8, found) ? found : length;
                if (length >= 4)
                {
                    if (firstUnequal(uint32_t(), 0, found) || firstUnequal(uint32_t(), length - 4, found))
                        return found;
                    return length;
                }
            }
            size_t i = 0;
            while (i < length && a[i] == b[i])
                ++i;
            return i;
        }

        // Compare's result for texts whose shorter length (shorter) exceeds 32, through the
        // compare chosen for this processor on the first call: one indirect call, no feature test
        // on every compare. Constant-initialised, so it works from any static constructor.
        using CompareLongFunction = int (*)(const char* a, const char* b, size_t shorter, size_t aSize, size_t bSize);
        extern std::atomic<CompareLongFunction> g_CompareLongBytes;
        inline int CompareLongBytes(const char* a, const char* b, size_t shorter, size_t aSize, size_t bSize)
        {
            return g_CompareLongBytes.load(std::memory_order_relaxed)(a, b, shorter, aSize, bSize);
        }

        // The size difference, clamped: sizes past INT_MAX must not wrap into the wrong sign.
        inline int SizeDifference(size_t a, size_t b)
        {
            const ptrdiff_t difference = ptrdiff_t(a) - ptrdiff_t(b);
            return difference > INT_MAX ? INT_MAX : difference < -INT_MAX ? -INT_MAX : int(difference);
        }
    }
}
