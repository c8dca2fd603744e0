/*
 * Tests a field's flag bits and looks up its attributes; a field without an attribute set answers
 * false.
 */
#include "Platform/Tarnix/Field.h"

#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/MetadataFlags.h"

namespace Tarnix
{
bool Field::IsStatic() const
{
    return (m_Flags & FieldAttributes::Static) != 0;
}

bool Field::HasAttribute(const Class* attributeClass) const
{
    return m_Attributes && m_Attributes->Contains(attributeClass);
}
} // namespace Tarnix
