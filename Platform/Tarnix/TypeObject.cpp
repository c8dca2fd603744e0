/*
 * Gives a type object its text, the full name of its class, and leads from such an object back to
 * the class.
 */
#include "Platform/Tarnix/TypeObject.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"

namespace Tarnix
{
String* TypeObject::ToString()
{
    return String::New(m_Class->GetFullName());
}

Class* GetClassFromTypeObject(Object* typeObject)
{
    if (!typeObject || !typeObject->GetClass()->HasParent(TypeObject::StaticClass()))
        return nullptr;
    return static_cast<TypeObject*>(typeObject)->m_Class;
}
} // namespace Tarnix
