#include "Runtime/BaseClasses/ObjectName.h"

#include "Runtime/Containers/CommonStringTable.h"

#include <cstdint>
#include <cstring>

namespace
{
    // Below 16 bytes, every byte loaded before any is stored (from may overlap to): two
    // overlapping words instead of a library call for each name read.
    void CopyShortText(char* to, const char* from, size_t length)
    {
        if (length >= 8)
        {
            uint64_t head, tail;
            memcpy(&head, from, 8);
            memcpy(&tail, from + length - 8, 8);
            memcpy(to, &head, 8);
            memcpy(to + length - 8, &tail, 8);
        }
        else if (length >= 4)
        {
            uint32_t head, tail;
            memcpy(&head, from, 4);
            memcpy(&tail, from + length - 4, 4);
            memcpy(to, &head, 4);
            memcpy(to + length - 4, &tail, 4);
        }
        else if (length != 0)
        {
            const char first = from[0], middle = from[length / 2], last = from[length - 1];
            to[0] = first;
            to[length / 2] = middle;
            to[length - 1] = last;
        }
    }
}

void ObjectName::Assign(const char* text, size_t length, MemLabelId label)
{
    // A common text stays the block's own (one address for equal names).
    const CommonStringTable* table = CommonStringTable::Get();
    if (const char* common = table != nullptr ? table->Find(text, length) : nullptr)
    {
        m_Text.Assign(common, length, label);
        return;
    }
    if (length < sizeof(m_Short))
    {
        CopyShortText(m_Short, text, length);
        m_Short[length] = 0;
        m_Text.Release();
        return;
    }
    m_Text.Assign(text, length, label);
}

void ObjectName::Copy(const ObjectName& source)
{
    if (&source == this)
        return;
    if (source.m_Text.c_str() == nullptr)
    {
        memcpy(m_Short, source.m_Short, sizeof(m_Short));
        m_Text.Release();
        return;
    }
    m_Text.Copy(source.m_Text);
}
