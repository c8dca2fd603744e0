/*
 * Looks headers up by a linear scan from the front; Find and Set both compare through NamesMatch,
 * and Set's update-or-append is what keeps each name in the list once.
 */
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"

#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

HeaderHelper::HeaderHelper()
    : m_Headers(kMemWebRequest)
{
}

bool HeaderHelper::NamesMatch(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

const core::string* HeaderHelper::Find(std::string_view name) const
{
    // The result points into the list, so don't hold it across a Set or Clear.
    for (const Header& header : m_Headers)
        if (NamesMatch(std::string_view(header.name.c_str(), header.name.size()), name))
            return &header.value;
    return nullptr;
}

void HeaderHelper::Set(std::string_view name, std::string_view value, bool replace)
{
    for (Header& header : m_Headers)
    {
        if (!NamesMatch(std::string_view(header.name.c_str(), header.name.size()), name))
            continue;
        if (replace)
            header.value.assign(value.data(), value.size());
        else
        {
            // "a" then "b" under one name gives "a,b". The name keeps the letter case it was first
            // stored with.
            header.value.push_back(',');
            header.value.append(value.data(), value.size());
        }
        return;
    }
    m_Headers.push_back(Header{core::string(name, kMemWebRequest), core::string(value, kMemWebRequest)});
}
