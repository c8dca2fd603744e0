/*
 * Creates arrays from their class: New checks the request, sizes and allocates the block,
 * constructs the C++ face in it and records the length last. The typed ArrayOf::New and the
 * untyped NewOfElement both end there. Requests that New refuses are logged and answer null.
 */
#include "Platform/Tarnix/Array.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Exception.h"

namespace Tarnix
{
Class* GetArrayClassFor(Class* elementClass, void (*emplace)(void* memory))
{
    return elementClass ? elementClass->GetArrayClass(emplace) : nullptr; // an unregistered element class
}

Array* Array::New(Class* arrayClass, int32_t length)
{
    if (!arrayClass || !arrayClass->IsArray())
    {
        TARNIX_LOG_ERROR("Tarnix: %s is not an array class", arrayClass ? arrayClass->GetFullName() : "null");
        return nullptr;
    }
    if (length < 0)
    {
        TARNIX_LOG_ERROR("Tarnix: array length %d is negative", length);
        return nullptr;
    }
    int32_t elementSize = arrayClass->GetElementClass()->GetValueSize();
    if (elementSize <= 0)
    {
        TARNIX_LOG_ERROR("Tarnix: %s has elements without a size", arrayClass->GetFullName());
        return nullptr;
    }
    Class::EmplaceFunction emplace = ClassFactory::GetEmplace(arrayClass);
    if (!emplace)
    {
        TARNIX_LOG_ERROR("Tarnix: no C++ array type is compiled for %s", arrayClass->GetFullName());
        return nullptr;
    }
    // length < 2^31 and elementSize < 2^31: the product cannot overflow 64 bits.
    size_t size = kElementsOffset + static_cast<size_t>(length) * static_cast<size_t>(elementSize);
    // Five elements of 8 bytes need 32 + 40 = 72 bytes. Memory for elements with references must
    // be scanned, or objects held only by the array would be collected.
    void* memory = arrayClass->HasReferences() ? AllocateScanned(size) : AllocateAtomic(size);
    if (!memory)
        return nullptr;
    emplace(memory);
    Array* array = static_cast<Array*>(memory);
    // Set after emplace, whose value-initialising placement new clears the length field.
    array->m_Length = static_cast<uintptr_t>(length);
    return array;
}

Array* Array::NewOfElement(Class* elementClass, int32_t length)
{
    // No installer is supplied here, so New refuses the array if its class has none yet.
    return elementClass ? New(elementClass->GetArrayClass(), length) : nullptr;
}

void Array::RaiseIndexOutOfRange()
{
    RaiseNew(IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array.");
}
} // namespace Tarnix
