#pragma once
// Forward declaration of core::string for headers that only pass strings by reference.

namespace core
{
    template<typename TChar> class StringStorageDefault;
    template<typename TChar, typename TStorage = StringStorageDefault<TChar> > class basic_string;
    typedef basic_string<char> string;
}
