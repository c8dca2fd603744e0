#include "Platform/Tarnix/Class.h"

#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/Object.h"
#include "Platform/Tarnix/TypeObject.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace Tarnix
{
static_assert(std::is_standard_layout_v<Class>, "the user-data offset is read with offsetof");

// Null for a class that is not registered yet (registration reports it).
const TypeRef* GetClassType(const Class* klass)
{
    return klass ? klass->GetType() : nullptr;
}

const TypeRef* GetClassByRefType(const Class* klass)
{
    return klass ? klass->GetByRefType() : nullptr;
}

bool Class::IsAbstract() const
{
    return (m_Flags & TypeAttributes::Abstract) != 0;
}

Field* Class::FindField(const char* name) const
{
    for (const Class* klass = this; klass; klass = klass->m_Parent)
        for (Field* field : klass->m_Fields)
            if (std::strcmp(field->GetName(), name) == 0)
                return field;
    return nullptr;
}

Method* Class::FindOwnMethod(const char* name, int parameterCount) const
{
    for (Method* method : m_Methods)
        if (std::strcmp(method->GetName(), name) == 0 && (parameterCount < 0 || method->GetParameterCount() == parameterCount))
            return method;
    return nullptr;
}

bool Class::HasParent(const Class* ancestor) const
{
    return ancestor && ancestor->m_Depth <= m_Depth && m_Supertypes[ancestor->m_Depth] == ancestor;
}

bool Class::Implements(const Class* interfaceClass) const
{
    for (const Class* klass = this; klass; klass = klass->m_Parent)
        for (const Class* implemented : klass->m_Interfaces)
            if (implemented == interfaceClass || implemented->Implements(interfaceClass))
                return true;
    return false;
}

bool Class::IsSubclassOf(const Class* candidate, bool checkInterfaces) const
{
    if (HasParent(candidate))
        return true;
    return checkInterfaces && candidate && candidate->IsInterface() && Implements(candidate);
}

bool Class::IsAssignableFrom(const Class* source) const
{
    if (!source)
        return false;
    if (m_Type.kind == ElementType::Object || source->IsSubclassOf(this, true))
        return true;
    // Reference arrays are covariant: a string[] is an object[].
    return IsArray() && source->IsArray() && !source->m_ElementClass->IsValueType() && m_ElementClass->IsAssignableFrom(source->m_ElementClass);
}

bool Class::HasAttribute(const Class* attributeClass) const
{
    return m_Attributes && m_Attributes->Contains(attributeClass);
}

Class* Class::GetArrayClass(EmplaceFunction emplace)
{
    Class* arrayClass = m_ArrayClass.load(std::memory_order_acquire);
    if (arrayClass && (arrayClass->m_Emplace || !emplace))
        return arrayClass;
    return ClassFactory::GetOrCreateArrayClass(this, emplace);
}

Object* Class::NewObject()
{
    bool instantiable = m_Emplace && !IsAbstract() &&
                        (IsValueType() || (m_Kind == ClassKind::Reference && m_Type.kind != ElementType::String));
    if (!instantiable)
    {
        TARNIX_LOG_ERROR("Tarnix: cannot create an instance of %s", m_FullName);
        return nullptr;
    }
    size_t size = static_cast<size_t>(std::max(m_InstanceSize, m_NativeSize));
    // Ordinary objects are always traced, so a monitor record hung on them stays visible.
    void* memory = (IsValueType() && !m_HasReferences) ? AllocateAtomic(size) : AllocateScanned(size);
    if (!memory)
        return nullptr;
    m_Emplace(memory);
    if (m_ClassFieldOffset != 0)
        *reinterpret_cast<Class**>(static_cast<unsigned char*>(memory) + m_ClassFieldOffset) = this;
    Object* object = static_cast<Object*>(memory);
    if (m_Finalizer)
        Finalizers::Register(object);
    return object;
}

bool Class::RunDefaultConstructor(Object* object) const
{
    for (const Class* klass = this; klass; klass = klass->m_Parent)
    {
        if (klass->m_DefaultConstructor)
        {
            klass->m_DefaultConstructor(object);
            return true;
        }
    }
    return false;
}

TypeObject* Class::GetTypeObject()
{
    if (TypeObject* existing = m_TypeObject.load(std::memory_order_acquire))
        return existing;
    static std::mutex s_TypeObjectLock;
    std::lock_guard<std::mutex> lock(s_TypeObjectLock);
    if (TypeObject* existing = m_TypeObject.load(std::memory_order_acquire))
        return existing;
    TypeObject* typeObject = static_cast<TypeObject*>(TypeObject::StaticClass()->NewObject());
    if (!typeObject)
        return nullptr;
    typeObject->m_Class = this;
    // The record is not collector memory: a strong handle keeps the type object alive.
    m_TypeObjectHandle = GCHandle::NewStrong(typeObject);
    m_TypeObject.store(typeObject, std::memory_order_release);
    return typeObject;
}

uint32_t Class::GetUserDataOffset()
{
    return offsetof(Class, m_UserData);
}
} // namespace Tarnix
