#pragma once
// TypeObject: System.Type, the managed object that stands for a class. One per class, made on
// first use (Class::GetTypeObject) and kept alive for the process by a strong handle.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class TypeObject final : public Object
{
    TARNIX_CLASS(TypeObject, Object)

public:
    Class* GetTypeClass() const { return m_Class; }
    String* ToString() override;

    Class* m_Class; // registered as "_impl" (IntPtr): the class record is not collector memory
};

// The class a type object stands for; null for null or for an object that is not a System.Type.
Class* GetClassFromTypeObject(Object* typeObject);
} // namespace Tarnix
