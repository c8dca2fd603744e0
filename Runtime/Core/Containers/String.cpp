#include "Runtime/Core/Containers/String.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cctype>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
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

    namespace string_detail
    {
        namespace
        {
            int DifferenceAt(const char* a, const char* b, size_t at)
            {
                return static_cast<int>(static_cast<unsigned char>(a[at])) - static_cast<int>(static_cast<unsigned char>(b[at]));
            }

            int CompareLongPortable(const char* a, const char* b, size_t shorter, size_t aSize, size_t bSize)
            {
                const size_t i = CommonPrefixLength(a, b, shorter);
                return i < shorter ? DifferenceAt(a, b, i) : SizeDifference(aSize, bSize);
            }

#if defined(__x86_64__)
            // One bit for each of the 32 bytes at at that differ.
            __attribute__((target("avx2"), always_inline)) inline uint32_t UnequalIn32(const char* a, const char* b, size_t at)
            {
                const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
                const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
                return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)));
            }

            // Up to 64 bytes the first and the last 32 as one mask of positions (the last block's
            // shifted to where it starts; where they overlap both say the same), straight through
            // to the found byte. Beyond, whole blocks of 32 but the last, then the last 32
            // overlapping what is known equal. BMI2's shift takes its count in any register, so
            // the arguments stay where the call put them. On a line of its own, as glibc's memcmp,
            // so its few cycles do not depend on where the linker puts it.
            __attribute__((target("avx2,bmi2"), aligned(64))) int CompareLongAvx2(const char* a, const char* b, size_t shorter, size_t aSize, size_t bSize)
            {
                if (__builtin_expect(shorter <= 64, 1))
                {
                    const size_t last = shorter - 32;
                    const uint64_t unequal = UnequalIn32(a, b, 0) | static_cast<uint64_t>(UnequalIn32(a, b, last)) << last;
                    if (__builtin_expect(unequal != 0, 1))
                        return DifferenceAt(a, b, static_cast<size_t>(__builtin_ctzll(unequal)));
                    return SizeDifference(aSize, bSize);
                }
                size_t at = 0;
                while (shorter - at > 32)
                {
                    if (const uint32_t unequal = UnequalIn32(a, b, at))
                        return DifferenceAt(a, b, at + static_cast<size_t>(__builtin_ctz(unequal)));
                    at += 32;
                }
                at = shorter - 32;
                if (const uint32_t unequal = UnequalIn32(a, b, at))
                    return DifferenceAt(a, b, at + static_cast<size_t>(__builtin_ctz(unequal)));
                return SizeDifference(aSize, bSize);
            }
#endif

            // The first call picks the compare for this processor and keeps it for every later one.
            int ChooseCompareLong(const char* a, const char* b, size_t shorter, size_t aSize, size_t bSize)
            {
                CompareLongFunction chosen = &CompareLongPortable;
#if defined(__x86_64__)
                // libgcc reads the feature word in a constructor; this may run before it.
                __builtin_cpu_init();
                if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"))
                    chosen = &CompareLongAvx2;
#endif
                g_CompareLongBytes.store(chosen, std::memory_order_relaxed);
                return chosen(a, b, shorter, aSize, bSize);
            }
        }

        constinit std::atomic<CompareLongFunction> g_CompareLongBytes{&ChooseCompareLong};
    }

    // Out of line: its calls would make the byte-wise compare save registers on every call.
    template<typename TChar, typename TStorage>
    __attribute__((noinline)) int basic_string<TChar, TStorage>::CompareIgnoringCase(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b)
    {
        const size_t shorter = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < shorter; ++i)
        {
            const int x = tolower(static_cast<unsigned char>(a[i]));
            const int y = tolower(static_cast<unsigned char>(b[i]));
            if (x != y)
                return x - y;
        }
        return string_detail::SizeDifference(a.size(), b.size());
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
