/*
 * Keeps a bitset of runtime type indices for each attribute kind and threads the kinds onto one
 * intrusive list, newest first.
 */
#include "Runtime/BaseClasses/TypeAttributeRecord.h"

#include <cstring>

TypeAttributeRecord* TypeAttributeRecord::s_First = nullptr;

void TypeAttributeRecord::Link()
{
    if (m_Registered)
        return;
    m_Registered = true;
    m_Next = s_First;
    s_First = this;
}

bool TypeAttributeRecord::HasClass(uint32_t runtimeTypeIndex) const
{
    if (runtimeTypeIndex >= kClassCapacity)
        return false;
    // Index 37 lives in word 1, bit 5: 37 >> 5 is 1 and 37 & 31 is 5.
    return (m_ClassSet[runtimeTypeIndex >> 5] >> (runtimeTypeIndex & 31)) & 1u;
}

void TypeAttributeRecord::AddClass(uint32_t runtimeTypeIndex)
{
    if (runtimeTypeIndex < kClassCapacity)
        m_ClassSet[runtimeTypeIndex >> 5] |= 1u << (runtimeTypeIndex & 31);
}

void TypeAttributeRecord::ClearClasses()
{
    memset(m_ClassSet, 0, sizeof(m_ClassSet));
}
