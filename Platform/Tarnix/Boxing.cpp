#include "Platform/Tarnix/Boxing.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Fnv1a/Fnv1a.h"

#include <cstring>

namespace Tarnix
{
Object* Box(Class* valueClass, const void* value)
{
    if (!valueClass || !valueClass->IsValueType())
    {
        TARNIX_LOG_ERROR("Tarnix: cannot box a value of %s", valueClass ? valueClass->GetFullName() : "null");
        return nullptr;
    }
    Object* box = valueClass->NewObject();
    if (box)
        std::memcpy(Unbox(box), value, static_cast<size_t>(valueClass->GetValueSize()));
    return box;
}

void* Unbox(Object* box)
{
    return reinterpret_cast<char*>(box) + sizeof(Object);
}

bool CanUnboxAs(const Object* box, const Class* valueClass)
{
    const Class* boxClass = box->GetClass();
    if (boxClass == valueClass)
        return true;
    // An enum unboxes as its underlying integer and back.
    return boxClass->GetUnderlyingClass() == valueClass->GetUnderlyingClass() && (boxClass->IsEnum() || valueClass->IsEnum());
}

void* UnboxChecked(Object* box, Class* valueClass)
{
    if (!box)
        RaiseNew(NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    if (!CanUnboxAs(box, valueClass))
        RaiseNew(InvalidCastException::StaticClass(), "Specified cast is not valid.");
    return Unbox(box);
}

int32_t HashBytes(const void* data, size_t size)
{
    return static_cast<int32_t>(Fnv1a::Hash32(data, size));
}
} // namespace Tarnix
