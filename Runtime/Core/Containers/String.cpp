#include "Runtime/Core/Containers/String.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core
{
    template<typename TChar, typename TStorage>
    basic_string<TChar, TStorage> basic_string<TChar, TStorage>::CopyWithLabel(const basic_string& source, MemLabelId label)
    {
        basic_string result(label);
        result = source;
        return result;
    }

    template<typename TChar, typename TStorage>
    basic_string<TChar, TStorage> basic_string<TChar, TStorage>::CreateBorrowed(const TChar* text, size_type length, MemLabelId label)
    {
        basic_string result(label);
        result.assign_external(text, length);
        return result;
    }

    template<typename TChar, typename TStorage>
    bool basic_string<TChar, TStorage>::EqualsCString(const TChar* text) const
    {
        const TChar* own = this->c_str();
        size_type n = this->size();
        for (size_type i = 0; i < n; ++i)
        {
            if (own[i] == 0 || own[i] != text[i])
                return false;
        }
        return text[n] == 0;
    }

    template<typename TChar, typename TStorage>
    typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::find_last_of(const TChar* set, size_type pos) const
    {
        size_type n = this->size();
        if (n == 0 || set == nullptr || set[0] == 0)
            return npos;
        if (pos > n - 1)
            pos = n - 1;
        const TChar* own = this->c_str();
        for (size_type i = pos + 1; i-- > 0;)
        {
            for (const TChar* s = set; *s != 0; ++s)
            {
                if (*s == own[i])
                    return i;
            }
        }
        return npos;
    }

    template<typename TChar, typename TStorage>
    typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::rfind(const TChar* pattern, size_type pos, size_type length) const
    {
        const size_type n = this->size();
        if (length == 0)
            return pos < n ? pos : n;
        if (length > n)
            return npos;
        const TChar* own = this->c_str();
        for (size_type i = (pos < n - length ? pos : n - length) + 1; i-- > 0;)
        {
            if (memcmp(own + i, pattern, length * sizeof(TChar)) == 0)
                return i;
        }
        return npos;
    }

    namespace
    {
        // Where a replacement text that lies inside the string is kept while the string moves.
        class ReplacementCopy
        {
        public:
            static constexpr size_t kStackLimit = 2000;

            ReplacementCopy(const char* text, size_t length)
            {
                if (length >= kStackLimit)
                {
                    m_Heap = static_cast<char*>(AllocateLabelled(length, 1, kMemTempAlloc, kAllocateOptionNone, "./Runtime/Core/Containers/StringStorageDefault.h", 192));
                    if (m_Heap == nullptr)
                        return;   // refused: the stack buffer is too small to stand in
                }
                m_Held = true;
                if (length > 0)
                    memcpy(Data(), text, length);
            }
            ~ReplacementCopy() { FreeLabelledNoThrow(m_Heap, kMemTempAlloc); }
            ReplacementCopy(const ReplacementCopy&) = delete;
            ReplacementCopy& operator=(const ReplacementCopy&) = delete;

            const char* Data() const { return m_Heap != nullptr ? m_Heap : m_Stack; }
            char* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }
            bool Held() const { return m_Held; }

        private:
            char* m_Heap = nullptr;
            bool m_Held = false;
            alignas(16) char m_Stack[kStackLimit];
        };
    }

    namespace
    {
        // Steps of a replace whose text does not lie in the string's own characters.
        template<typename TString, typename TChar>
        void ReplaceUnaliased(TString& string, size_t position, size_t count, const TChar* text, size_t length)
        {
            const size_t size = string.size();
            const size_t tail = size - position - count;
            // A size that overflows asks for SIZE_MAX, which the memory manager refuses.
            size_t newSize;
            if (__builtin_add_overflow(size - count, length, &newSize))
                newSize = SIZE_MAX;
            if (length < count)
                memmove(string.data() + position + length, string.data() + position + count, tail * sizeof(TChar));
            // Grows by doubling; the storage may move here.
            string.resize(newSize, true);
            if (string.size() != newSize)
                return;   // the storage was refused; the string is unchanged
            if (length > count)
                memmove(string.data() + position + length, string.data() + position + count, tail * sizeof(TChar));
            if (text != nullptr && length > 0)
                memcpy(string.data() + position, text, length * sizeof(TChar));
        }
    }

    template<typename TChar, typename TStorage>
    void basic_string<TChar, TStorage>::replace(size_type position, size_type count, const TChar* text, size_type length)
    {
        // A borrowed string takes its own copy first; the borrowed text itself stays as it was.
        const TChar* own = this->mutable_data();
        const size_type size = this->size();
        TRELM_ASSERT_MSG(position <= size, "core::basic_string::replace: position past the end");
        if (position > size)
            position = size;
        if (count > size - position)
            count = size - position;

        // A text from this string's own characters would move or be overwritten: copy it first.
        if (text != nullptr && length > 0 && text >= own && text <= own + size)
        {
            ReplacementCopy copy(text, length);
            // A refused copy leaves the string as it was, as refused storage does.
            if (copy.Held())
                ReplaceUnaliased(*this, position, count, copy.Data(), length);
            return;
        }
        ReplaceUnaliased(*this, position, count, text, length);
    }

    template<typename TChar, typename TStorage>
    void basic_string<TChar, TStorage>::erase(size_type position, size_type count)
    {
        const size_type size = this->size();
        if (position >= size || count == 0)
            return;
        if (count > size - position)
            count = size - position;
        TChar* own = this->mutable_data();
        memmove(own + position, own + position + count, (size - position - count) * sizeof(TChar));
        this->resize(size - count, false);
    }

    namespace
    {
        // Bytes a and b share from the start, up to length. Blocks of 32 (of 16 below 32 bytes),
        // then eight and four bytes; a tail shorter than a block is compared as the last whole
        // block, which overlaps bytes already found equal. The lowest unequal byte of a block is the first
        // in memory on a little-endian host.
        template<typename TChar>
        size_t CommonPrefixLength(const TChar* a, const TChar* b, size_t length)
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
    }

    namespace
    {
        // The size difference, clamped: sizes past INT_MAX must not wrap into the wrong sign.
        int SizeDifference(size_t a, size_t b)
        {
            const ptrdiff_t difference = ptrdiff_t(a) - ptrdiff_t(b);
            return difference > INT_MAX ? INT_MAX : difference < -INT_MAX ? -INT_MAX : int(difference);
        }

        // Out of line: its calls would make the byte-wise compare save registers on every call.
        template<typename TChar>
        __attribute__((noinline)) int CompareIgnoringCase(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b)
        {
            const size_t shorter = a.size() < b.size() ? a.size() : b.size();
            for (size_t i = 0; i < shorter; ++i)
            {
                const int x = tolower(static_cast<unsigned char>(a[i]));
                const int y = tolower(static_cast<unsigned char>(b[i]));
                if (x != y)
                    return x - y;
            }
            return SizeDifference(a.size(), b.size());
        }
    }

    template<typename TChar, typename TStorage>
    int basic_string<TChar, TStorage>::Compare(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b, bool ignoreCase)
    {
        if (ignoreCase)
            return CompareIgnoringCase(a, b);
        const size_type shorter = a.size() < b.size() ? a.size() : b.size();
        const size_type i = CommonPrefixLength(a.data(), b.data(), shorter);
        if (i < shorter)
            return static_cast<int>(static_cast<unsigned char>(a[i])) - static_cast<int>(static_cast<unsigned char>(b[i]));
        return SizeDifference(a.size(), b.size());
    }

    template class basic_string<char>;

    string Concat(const string& lhs, const string& rhs)
    {
        string result(lhs.get_memory_label());
        result.reserve(lhs.size() + rhs.size());
        result.append(lhs.c_str(), lhs.size());
        result.append(rhs.c_str(), rhs.size());
        return result;
    }

    string ConcatCString(const string& lhs, const char* rhs)
    {
        size_t rhsLength = strlen(rhs);
        string result(lhs.get_memory_label());
        result.reserve(lhs.size() + rhsLength);
        result.append(lhs.c_str(), lhs.size());
        result.append(rhs, rhsLength);
        return result;
    }

    string ConcatCStringFirst(const char* lhs, const string& rhs)
    {
        size_t lhsLength = strlen(lhs);
        string result(rhs.get_memory_label());
        result.reserve(lhsLength + rhs.size());
        result.append(lhs, lhsLength);
        result.append(rhs.c_str(), rhs.size());
        return result;
    }
}
