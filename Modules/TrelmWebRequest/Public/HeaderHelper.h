#pragma once
// An ordered list of HTTP headers, (name, value) pairs whose names are unique without regard to
// ASCII letter case (A-Z equal a-z; every other byte compares exactly), under the web-request
// label. A request keeps one for its headers, each response record one for the response's.
// No lock: one writer at a time (see the request's states).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <string_view>

class HeaderHelper
{
public:
    struct Header
    {
        core::string name;
        core::string value;
    };

    HeaderHelper();

    // The value of the first header of that name, null when none.
    const core::string* Find(std::string_view name) const;
    // No header of that name: a copy is appended. Else replace assigns the value, and without
    // replace "," and the new value are appended to the old one (no space).
    void Set(std::string_view name, std::string_view value, bool replace);
    void Clear() { m_Headers.clear(); }

    size_t size() const { return m_Headers.size(); }
    const Header& operator[](size_t index) const { return m_Headers[index]; }
    const Header* begin() const { return m_Headers.begin(); }
    const Header* end() const { return m_Headers.end(); }

    // A and a compare equal, as do the other letters; all other bytes exactly.
    static bool NamesMatch(std::string_view a, std::string_view b);

private:
    dynamic_array<Header> m_Headers;
};
