/*
 * Answers whether a method is static or has an attribute; a method without an attribute set has
 * none.
 */
#include "Platform/Tarnix/Method.h"

#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/MetadataFlags.h"

namespace Tarnix
{
bool Method::IsStatic() const
{
    return (m_Flags & MethodAttributes::Static) != 0;
}

bool Method::HasAttribute(const Class* attributeClass) const
{
    return m_Attributes && m_Attributes->Contains(attributeClass);
}
} // namespace Tarnix
