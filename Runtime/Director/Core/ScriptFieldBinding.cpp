/*
 * Resolves a field path through class metadata once, so that later writes need only an offset and
 * a type code. Resolve takes the path one name at a time and lets FindInstanceField search the
 * class and its parents, adding up offsets as it goes. Write then stores the value at that offset
 * from the start of the object.
 */
#include "Runtime/Director/Core/ScriptFieldBinding.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace
{
constexpr int kObjectHeaderSize = 16;
constexpr uint16_t kFieldStatic = 0x10;

bool IsSearchStop(ScriptingClassPtr klass)
{
    const char* name = Scripting::GetClassName(klass);
    return std::strcmp(name, "PlayableBehaviour") == 0 || std::strcmp(name, "ScriptableObject") == 0;
}

ScriptingFieldPtr FindInstanceField(ScriptingClassPtr klass, const char* name, size_t length)
{
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    // Goes from the most derived class upwards, so a derived field hides a parent's field of the
    // same name.
    for (ScriptingClassPtr current = klass; current != nullptr && !IsSearchStop(current); current = Scripting::GetParentClass(current))
    {
        fields.clear();
        Scripting::GetFields(current, fields);
        for (ScriptingFieldPtr field : fields)
        {
            const char* fieldName = Scripting::GetFieldName(field);
            // The name may be followed by a dot and more path, so it is compared by length. Equal
            // lengths are required, or "pos" would match "position".
            if ((Scripting::GetFieldFlags(field) & kFieldStatic) == 0 && std::strlen(fieldName) == length &&
                std::strncmp(fieldName, name, length) == 0)
                return field;
        }
    }
    return nullptr;
}
} // namespace

bool ScriptFieldBinding::Resolve(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding)
{
    if (path == nullptr || object == nullptr)
        return false;
    ScriptingClassPtr klass = Scripting::GetObjectClass(object);
    int32_t offset = 0;
    bool first = true;
    const char* name = path;
    for (;;)
    {
        const char* dot = std::strchr(name, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
        ScriptingFieldPtr field = klass != nullptr ? FindInstanceField(klass, name, length) : nullptr;
        if (field == nullptr)
            return false;
        offset += Scripting::GetFieldOffset(field);
        // Offsets inside a value type count an object header that an embedded value lacks. With
        // position at 24 and its y at 20, the result is 24 + 20 - 16 = 28.
        if (!first)
            offset -= kObjectHeaderSize;
        ScriptingTypePtr type = Scripting::GetFieldType(field);
        if (dot == nullptr)
        {
            // Filled in before the type is judged, so an unsupported type returns false with its
            // code and offset set. A path that fails earlier leaves the binding untouched.
            binding.typeCode = Scripting::GetTypeKind(type);
            binding.offset = offset;
            binding.flag = 0;
            return binding.typeCode == kBoolean || binding.typeCode == kFloat || binding.typeCode == kDouble;
        }
        // A reference field holds a pointer, not the fields named after it.
        klass = Scripting::GetTypeClassOrElementClass(type);
        if (klass == nullptr || !Scripting::IsValueType(klass))
            return false;
        first = false;
        name = dot + 1;
    }
}

void ScriptFieldBinding::Write(const ScriptFieldBinding& binding, void* objectData, float value)
{
    char* target = static_cast<char*>(objectData) + binding.offset;
    switch (binding.typeCode)
    {
    case kFloat:
        std::memcpy(target, &value, sizeof(value));
        break;
    case kDouble:
    {
        const double wide = value;
        std::memcpy(target, &wide, sizeof(wide));
        break;
    }
    // 0.0005 stores 0 and -0.002 stores 1; a NaN fails both comparisons and stores 0.
    case kBoolean:
        *reinterpret_cast<uint8_t*>(target) = (value > 0.001f || value < -0.001f) ? 1 : 0;
        break;
    default:
        break;
    }
}
