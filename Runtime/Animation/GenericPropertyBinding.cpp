/*
 * Keeps a small table of float properties keyed by the CRC-32 of their path, and reads or writes
 * them through plain function pointers. GenerateBinding turns a path into a hash, BindValue turns
 * that hash into a table index stored in the bound curve, and the value calls then use the index
 * without searching again.
 */
#include "Runtime/Animation/GenericPropertyBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace
{
    // Hashes the characters without the terminating null, so the result depends on the path text
    // alone.
    uint32_t PathHash(const char* path) { return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), path, std::strlen(path))); }
    int IndexOf(const BoundCurve& bound) { return int(reinterpret_cast<intptr_t>(bound.targetPtr)); }
}

bool GenericPropertyBindingBase::AddPropertyEntry(const char* path, const TypeRecord* valueType, Getter getter, Setter setter, bool isInteger)
{
    TRELM_ASSERT_MSG(m_Count < m_Capacity, "A generic property binding holds no more properties");
    if (m_Count >= m_Capacity)
        return false;
    // Entries are only appended, so an index already held by a bound curve keeps naming the same
    // property.
    m_Properties[m_Count++] = Property{PathHash(path), getter, setter, valueType, isInteger};
    return true;
}

int GenericPropertyBindingBase::FindProperty(uint32_t pathHash) const
{
    // The first match wins: if two entries shared a hash, the later one would never be found.
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Properties[i].pathHash == pathHash)
            return int(i);
    return -1;
}

float GenericPropertyBindingBase::GetFloatValue(const BoundCurve& bound) const
{
    // No range check here: the curve must have been filled by a BindValue call on this same
    // binding that returned a type.
    return m_Properties[IndexOf(bound)].getter(*bound.targetObject);
}

void GenericPropertyBindingBase::SetFloatValue(const BoundCurve& bound, float value) const
{
    m_Properties[IndexOf(bound)].setter(*bound.targetObject, value);
}

bool GenericPropertyBindingBase::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    const uint32_t hash = PathHash(attribute);
    const int index = FindProperty(hash);
    if (isPPtrCurve || index < 0)
        return false;
    binding.attribute = hash;
    binding.isDiscreteCurve = m_Properties[index].isInteger ? 1 : 0;
    return true;
}

const TypeRecord* GenericPropertyBindingBase::BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    // Object-reference curves are turned away before the lookup, as in GenerateBinding, and bound
    // is left untouched on failure.
    const int index = binding.isPPtrCurve ? -1 : FindProperty(binding.attribute);
    if (index < 0)
        return nullptr;
    // The pointer is a number in disguise and must not be followed; the first property gives a
    // null pointer, so null here doesn't mean unbound.
    bound.targetPtr = reinterpret_cast<void*>(intptr_t(index));
    bound.targetObject = &target;
    return m_Properties[index].valueType;
}
