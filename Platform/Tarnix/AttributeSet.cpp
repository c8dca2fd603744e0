#include "Platform/Tarnix/AttributeSet.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"

namespace Tarnix
{
namespace
{
Object* Build(Class* klass, AttributeSet::CreateFunction create)
{
    if (create)
        return create();
    Object* attribute = klass->NewObject();
    if (attribute)
        klass->RunDefaultConstructor(attribute);
    return attribute;
}
} // namespace

bool AttributeSet::Contains(const Class* attributeClass) const
{
    for (const Entry& entry : m_Entries)
        if (entry.klass->HasParent(attributeClass))
            return true;
    return false;
}

Object* AttributeSet::Construct(const Class* attributeClass) const
{
    for (const Entry& entry : m_Entries)
        if (entry.klass->HasParent(attributeClass))
            return Build(entry.klass, entry.create);
    return nullptr;
}

ArrayOf<Object*>* AttributeSet::ConstructAll() const
{
    ArrayOf<Object*>* attributes = ArrayOf<Object*>::New(GetCount());
    if (!attributes)
        return nullptr;
    for (int32_t i = 0; i < GetCount(); ++i)
        attributes->Data()[i] = Build(m_Entries[i].klass, m_Entries[i].create);
    return attributes;
}
} // namespace Tarnix
