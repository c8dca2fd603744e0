// The start-up metadata check (VerifyMetadata) and the constructor check of registration.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tarnix
{
namespace
{
int32_t AlignUp(int32_t value, int32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// End of the last instance field of a class (header included); the next field starts here.
int32_t FieldsEnd(const Class* klass)
{
    if (!klass->GetParent() || klass->IsValueType())
        return static_cast<int32_t>(sizeof(Object));
    if (ClassFactory::HasRuntimeLayout(klass))
        return ClassFactory::GetNativeSize(klass);
    int32_t end = FieldsEnd(klass->GetParent());
    for (const Field* field : klass->GetFields())
        if (!field->IsStatic())
            end = field->GetOffset() + field->GetNativeSize();
    return end;
}
} // namespace

bool VerifyClass(const Class* klass)
{
    if (ClassFactory::HasRuntimeLayout(klass) || klass->IsInterface() || klass->IsGenericDefinition())
        return true;
    bool valid = true;
    int32_t end = klass->IsValueType() || !klass->GetParent() ? static_cast<int32_t>(sizeof(Object)) : FieldsEnd(klass->GetParent());
    for (const Field* field : klass->GetFields())
    {
        const TypeRef* type = field->GetType();
        if (type->klass->GetValueSize() != field->GetNativeSize())
        {
            ClassFactory::ReportError("Tarnix: %s.%s is registered as %s (%d bytes) but its member has %d bytes", klass->GetFullName(),
                                      field->GetName(), type->klass->GetFullName(), type->klass->GetValueSize(), field->GetNativeSize());
            valid = false;
        }
        if (field->IsStatic())
            continue;
        int32_t expected = AlignUp(end, field->GetNativeAlignment());
        if (field->GetOffset() != expected)
        {
            ClassFactory::ReportError("Tarnix: %s.%s lies at %d, expected %d: a member is unregistered or out of declaration order",
                                      klass->GetFullName(), field->GetName(), field->GetOffset(), expected);
            valid = false;
        }
        end = field->GetOffset() + field->GetNativeSize();
    }
    // The registered fields must reach the end of the C++ type (up to its tail padding).
    int32_t alignment = ClassFactory::GetNativeAlignment(klass);
    int32_t header = klass->IsValueType() ? static_cast<int32_t>(sizeof(Object)) : 0;
    int32_t size = klass->IsValueType() ? klass->GetValueSize() : ClassFactory::GetNativeSize(klass);
    // A value type without fields occupies one byte, in C++ as in the class library.
    const bool emptyValue = klass->IsValueType() && end == header && size == 1;
    if (!emptyValue && AlignUp(end - header, alignment) != size)
    {
        ClassFactory::ReportError("Tarnix: %s has %d bytes but its registered fields end at %d: a member is unregistered",
                                  klass->GetFullName(), size, end - header);
        valid = false;
    }
    return valid;
}

bool BuilderDetail::ConstructorLeavesFields(void (*construct)(void*), size_t size, size_t skippedPrefix)
{
    // The pattern goes in through an opaque call, so the compiler cannot treat it as dead.
    static void* (*volatile s_Fill)(void*, int, size_t) = &std::memset;
    unsigned char* storage = static_cast<unsigned char*>(MetaAllocate(size, 16, __FILE__, __LINE__));
    s_Fill(storage, 0xA5, size);
    construct(storage);
    bool untouched = true;
    const volatile unsigned char* bytes = storage;
    for (size_t i = skippedPrefix; i < size && untouched; ++i)
        untouched = bytes[i] == 0xA5;
    MetaFree(storage, __FILE__, __LINE__);
    return untouched;
}

bool VerifyMetadata()
{
    bool valid = true;
    int32_t count = GetAllClassCount();
    for (int32_t i = 0; i < count; ++i)
        valid = VerifyClass(GetAllClass(i)) && valid;
    return valid && ClassFactory::GetErrorCount() == 0;
}

void RequireVerifiedMetadata(const char* what)
{
    if (VerifyMetadata())
        return;
    std::fprintf(stderr, "%s failed the metadata check\n", what);
    std::abort();
}
} // namespace Tarnix
