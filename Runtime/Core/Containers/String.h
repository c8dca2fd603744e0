#pragma once
// core::string: the engine's byte string (UTF-8 by convention). Up to 15 bytes live inside the
// object; longer text lives on the heap under the string's label (default "String"); text that
// outlives the string (literals, tables) can be borrowed without a copy. Not thread safe.
//
// Growth: assign allocates exactly and never shrinks an owned buffer; append and resize(n, true)
// double the capacity (starting from 15) so repeated appends are amortised.
// Copies of a borrowed string keep borrowing; any mutable access first takes a private copy.

#include "Runtime/Core/Containers/StringCompare.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Core/Containers/StringStorageDefault.h"
#include "Runtime/Utilities/BitwiseRelocatable.h"

#include <cstring>
#include <string_view>

namespace core
{
    template<typename TChar, typename TStorage>
    class basic_string : public TStorage
    {
    public:
        typedef TChar value_type;
        typedef size_t size_type;
        typedef const TChar* const_iterator;
        typedef TChar* iterator;
        static constexpr size_type npos = static_cast<size_type>(-1);

        basic_string() : TStorage(kMemString) {}
        explicit basic_string(MemLabelId label) : TStorage(label) {}
        basic_string(const TChar* text, MemLabelId label = kMemString) : TStorage(label) { this->assign(text, strlen(text)); }
        basic_string(const TChar* text, size_type length, MemLabelId label = kMemString) : TStorage(label) { this->assign(text, length); }
        basic_string(std::basic_string_view<TChar> view, MemLabelId label) : TStorage(label) { this->assign(view.data(), view.size()); }
        basic_string(const basic_string& other) : TStorage(other.get_memory_label()) { TStorage::assign(other); }
        basic_string(basic_string&& other) noexcept : TStorage(other.get_memory_label()) { this->assign_move(other); }

        // A copy of source under another label (a borrowed source stays borrowed).
        static basic_string CopyWithLabel(const basic_string& source, MemLabelId label);
        // An owned (or inline) copy of view under label.
        static basic_string FromStringRef(std::basic_string_view<TChar> view, MemLabelId label) { return basic_string(view, label); }
        // Borrows text, which must be NUL-terminated at length and outlive every string sharing it.
        static basic_string CreateBorrowed(const TChar* text, size_type length, MemLabelId label = kMemString);

        basic_string& operator=(const basic_string& other) { TStorage::assign(other); return *this; }
        basic_string& operator=(basic_string&& other) noexcept { this->assign_move(other); return *this; }
        basic_string& operator=(const TChar* text) { this->assign(text, strlen(text)); return *this; }

        using TStorage::assign;
        void assign(const TChar* text) { this->assign(text, strlen(text)); }
        using TStorage::append;
        void append(const TChar* text) { this->append(text, strlen(text)); }
        void append(const basic_string& other) { this->append(other.c_str(), other.size()); }
        void push_back(TChar c) { this->append(&c, 1); }
        basic_string& operator+=(const basic_string& other) { append(other); return *this; }
        basic_string& operator+=(const TChar* text) { append(text); return *this; }
        basic_string& operator+=(TChar c) { push_back(c); return *this; }
        using TStorage::resize;
        void resize(size_type n) { this->resize(n, false); }
        // Replaces the count characters at position (cut at the end) by text[0, length); text
        // may point into this string. A null text leaves the length characters at position for
        // the caller to write (a gap). position must not exceed size().
        void replace(size_type position, size_type count, const TChar* text, size_type length);
        // Removes min(count, size() - position) characters; a position past the end removes none.
        void erase(size_type position, size_type count = npos);

        const TChar* data() const { return this->c_str(); }
        TChar* data() { return this->mutable_data(); }
        const_iterator begin() const { return this->c_str(); }
        const_iterator end() const { return this->c_str() + this->size(); }
        iterator begin() { return this->mutable_data(); }
        iterator end() { return this->mutable_data() + this->size(); }
        size_type length() const { return this->size(); }
        const TChar& operator[](size_type i) const { return this->c_str()[i]; }
        TChar& operator[](size_type i) { return this->mutable_data()[i]; }
        operator std::basic_string_view<TChar>() const { return std::basic_string_view<TChar>(this->c_str(), this->size()); }

        // Equal to a NUL-terminated text; a string holding a NUL byte never is.
        bool EqualsCString(const TChar* text) const;
        // Last index <= pos (clamped to size - 1) whose character is in the NUL-terminated set; npos if none.
        size_type find_last_of(const TChar* set, size_type pos = npos) const;
        // Start of the last occurrence of pattern[0, length) that starts at or before
        // min(pos, size() - length); npos if none. An empty pattern gives min(pos, size()).
        size_type rfind(const TChar* pattern, size_type pos, size_type length) const;
        size_type rfind(const basic_string& pattern, size_type pos = npos) const { return rfind(pattern.c_str(), pos, pattern.size()); }

        bool operator==(const basic_string& other) const
        {
            return this->size() == other.size() && memcmp(this->c_str(), other.c_str(), this->size() * sizeof(TChar)) == 0;
        }

        // Byte-wise over the shorter length (ignoreCase: both bytes through tolower): the first
        // difference of the unsigned bytes, else size(a) - size(b).
        // Inline up to 32 common bytes: a call costs as much as comparing a short name.
        static int Compare(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b, bool ignoreCase)
        {
            if (ignoreCase)
                return CompareIgnoringCase(a, b);
            const size_type shorter = a.size() < b.size() ? a.size() : b.size();
            if constexpr (sizeof(TChar) == 1)
            {
                if (shorter > 32)
                    return string_detail::CompareLongBytes(a.data(), b.data(), shorter, a.size(), b.size());
            }
            const size_type i = string_detail::CommonPrefixLength(a.data(), b.data(), shorter);
            if (i < shorter)
                return static_cast<int>(static_cast<unsigned char>(a[i])) - static_cast<int>(static_cast<unsigned char>(b[i]));
            return string_detail::SizeDifference(a.size(), b.size());
        }
        bool operator!=(const basic_string& other) const { return !(*this == other); }

    private:
        static int CompareIgnoringCase(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b);
    };

    extern template class basic_string<char>;

    // Each result is reserved to the total length first.
    string Concat(const string& lhs, const string& rhs);                      // under lhs's label
    string ConcatCString(const string& lhs, const char* rhs);                 // under lhs's label
    string ConcatCStringFirst(const char* lhs, const string& rhs);            // under rhs's label
}

// No member points into the string object, so arrays of strings grow by reallocation.
template<typename TChar, typename TStorage>
struct IsBitwiseRelocatable<core::basic_string<TChar, TStorage> > : std::true_type {};
