#pragma once
// The .cpp side of an Object-derived class (see ObjectDefines.h): its type record, its factory
// and its registration with the type manager.
//
//     TRELM_IMPLEMENT_OBJECT_CLASS(TimeManager)           // in TimeManager.cpp
//     TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GameManager)  // factory gives null
//
//     // in the module's registration routine:
//     GetTypeManager().RegisterType(MakeObjectTypeRegistration<TimeManager>("TimeManager", "", "Core", 5));

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeManager.h"

#define TRELM_IMPLEMENT_OBJECT_CLASS(ClassName) \
    TypeRecord ClassName::s_TypeRecord = TRELM_UNREGISTERED_TYPE_RECORD; \
    Object* ClassName::Produce(MemLabelId label, int) { return TRELM_NEW(ClassName, label)(label); }

#define TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(ClassName) \
    TypeRecord ClassName::s_TypeRecord = TRELM_UNREGISTERED_TYPE_RECORD; \
    Object* ClassName::Produce(MemLabelId, int) { return nullptr; }

enum TypeRegistrationFlags : uint32_t
{
    kTypeIsAbstract = 1u << 0,
    kTypeIsSealed = 1u << 1
};

// The static part of a registration; the routine may set callbacks and attributes after.
TypeRegistration MakeTypeRegistration(TypeRecord* storage, const TypeRecord* base, TypeFactory factory, const char* className,
    const char* classNamespace, const char* module, int32_t classID, int32_t size, uint32_t flags);

template<class T>
TypeRegistration MakeObjectTypeRegistration(const char* className, const char* classNamespace, const char* module, int32_t classID, uint32_t flags = 0)
{
    return MakeTypeRegistration(&T::s_TypeRecord, T::Super::GetTypeStatic(), &T::Produce, className, classNamespace, module, classID, int32_t(sizeof(T)), flags);
}
