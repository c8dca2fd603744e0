#include "Platform/Tarnix/Corlib.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"

namespace Tarnix
{
int32_t Attribute::GetHashCode()
{
    // As the class library: the first instance field (the class's own first, then its bases')
    // holding a non-null value that is not an array gives the hash; without one, the class's.
    // The class goes by its full name, so equal attributes hash alike in every run.
    for (Class* klass = GetClass(); klass != nullptr && klass != Attribute::StaticClass(); klass = klass->GetParent())
        for (Field* field : klass->GetFields())
        {
            if (field->IsStatic())
                continue;
            Object* value = GetValueBoxed(field, this);
            if (value != nullptr && !value->GetClass()->IsArray())
                return value->GetHashCode();
        }
    return String::New(GetClass()->GetFullName())->GetHashCode();
}
} // namespace Tarnix
