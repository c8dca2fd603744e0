#include "Runtime/Core/Containers/String.h"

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

    template<typename TChar, typename TStorage>
    bool basic_string<TChar, TStorage>::operator==(const basic_string& other) const
    {
        size_type n = this->size();
        return n == other.size() && (n == 0 || memcmp(this->c_str(), other.c_str(), n * sizeof(TChar)) == 0);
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
