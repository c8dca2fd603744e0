#include "Runtime/BaseClasses/ObjectFactory.h"

TypeRegistration MakeTypeRegistration(TypeRecord* storage, const TypeRecord* base, TypeFactory factory, const char* className,
    const char* classNamespace, const char* module, int32_t classID, int32_t size, uint32_t flags)
{
    TypeRegistration registration = {};
    registration.record = TypeRecord{ base, factory, className, classNamespace, module, classID, size, TypeRecord::kUnnumbered, 0,
        (flags & kTypeIsAbstract) != 0, (flags & kTypeIsSealed) != 0, false, false, nullptr, 0 };
    registration.storage = storage;
    return registration;
}
