/*
 * Makes generic instances at run time by reusing a registered instance whose arguments are
 * placeholders. MakeGenericInstance validates the arguments, looks for an existing instance, then
 * asks FindSharedBody for one that can serve, and Substitute rewrites the placeholder types.
 * Substitute can call back into MakeGenericInstance for nested generic types, which is why the
 * lock is recursive. RegisterCanonClasses has to fill the placeholder tables before any shared
 * body can be recognised.
 */
#include "Platform/Tarnix/SharedGenerics.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Hooks.h"

#include <mutex>

namespace Tarnix
{
namespace
{
// Serialises making instances: one instance per argument list, also under races.
std::recursive_mutex s_MakeLock;

Class* s_CanonClasses[4] = {};
Class* s_EnumCanonClasses[4] = {};

template<int N>
void RegisterEnumCanon(Image* corlib, const char* name)
{
    s_EnumCanonClasses[N] = ClassBuilder<EnumCanon<N>>(corlib, "System", name, TypeAttributes::Public | TypeAttributes::Sealed);
}

bool Is32BitEnum(const Class* klass)
{
    if (!klass->IsEnum())
        return false;
    // Signed and unsigned 32-bit enumerations both qualify; one over uint8_t does not, since the
    // shared body stores its values as int32_t.
    const ElementType kind = klass->GetUnderlyingClass()->GetType()->kind;
    return kind == ElementType::I4 || kind == ElementType::U4;
}

void RegisterCanon(Image* corlib, int32_t position, const char* name)
{
    ClassDesc desc;
    desc.image = corlib;
    desc.nameSpace = "System";
    desc.name = name;
    desc.parent = Object::StaticClass();
    desc.flags = TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed;
    // A placeholder adds no fields, so it has the size of a bare Object.
    desc.instanceSize = desc.nativeSize = static_cast<int32_t>(sizeof(Object));
    desc.runtimeLayout = true;
    s_CanonClasses[position] = ClassFactory::Create(desc);
}

// A registered instance that runs for these arguments: a placeholder where the argument is a
// reference class, the argument itself elsewhere.
Class* FindSharedBody(Class* definition, Class* const* arguments, int32_t count)
{
    // The definition's own instances, in the order they were made: the first that serves wins.
    for (Class* instance : ClassFactory::GetGenericInstances(definition))
    {
        const MetaVector<Class*>& own = instance->GetGenericArguments();
        bool serves = static_cast<int32_t>(own.size()) == count;
        bool shared = false;
        for (int32_t i = 0; i < count && serves; ++i)
        {
            int32_t position = -1;
            if (IsCanonClass(own[i], &position))
            {
                const bool enumPlaceholder = own[i]->IsEnum();
                // Placeholder k serves only argument k. A body over (Canon0, Canon1) fits (Object,
                // String); one over (int, Canon1) fits (int, String) but not (double, String),
                // because other arguments must match exactly.
                serves = position == i && (enumPlaceholder ? Is32BitEnum(arguments[i]) : !arguments[i]->IsValueType());
                shared = true;
            }
            else
                serves = own[i] == arguments[i];
        }
        // An instance without placeholders is not a shared body. If it matched exactly, the
        // caller's lookup would have been the one to find it.
        if (serves && shared)
            return instance;
    }
    return nullptr;
}

// The type with each placeholder of the shared body replaced by its argument.
Class* Substitute(Class* type, const Class* shared, Class* const* arguments)
{
    // For a Pair body whose parent is Holder<Canon1>, the arguments (Object, String) turn that
    // parent into Holder<String>. A position beyond the body's argument count gives null, which
    // fails the whole substitution.
    int32_t position = -1;
    if (IsCanonClass(type, &position))
        return position < static_cast<int32_t>(shared->GetGenericArguments().size()) ? arguments[position] : nullptr;
    if (type->IsArray())
    {
        Class* element = Substitute(type->GetElementClass(), shared, arguments);
        // Three outcomes: an unchanged element keeps the same array class, a replaced one gives
        // the array of the new element, and a null one passes the failure up.
        return element == type->GetElementClass() ? type : element ? element->GetArrayClass() : nullptr;
    }
    if (!type->IsGenericInstance())
        return type;
    const MetaVector<Class*>& own = type->GetGenericArguments();
    MetaVector<Class*> replaced;
    bool changed = false;
    for (Class* argument : own)
    {
        replaced.push_back(Substitute(argument, shared, arguments));
        if (!replaced.back())
            return nullptr;
        changed = changed || replaced.back() != argument;
    }
    // An unchanged type is returned as is, which avoids a needless lookup. Otherwise the instance
    // is found or made under the lock this thread may already hold.
    return changed ? MakeGenericInstance(type->GetGenericDefinition(), replaced.data(), static_cast<int32_t>(replaced.size())) : type;
}
} // namespace

void RegisterCanonClasses(Image* corlib)
{
    RegisterCanon(corlib, 0, "__Canon0");
    RegisterCanon(corlib, 1, "__Canon1");
    RegisterCanon(corlib, 2, "__Canon2");
    RegisterCanon(corlib, 3, "__Canon3");
    RegisterEnumCanon<0>(corlib, "__EnumCanon0");
    RegisterEnumCanon<1>(corlib, "__EnumCanon1");
    RegisterEnumCanon<2>(corlib, "__EnumCanon2");
    RegisterEnumCanon<3>(corlib, "__EnumCanon3");
}

Class* GetCanonClass(int32_t position)
{
    return position >= 0 && position < 4 ? s_CanonClasses[position] : nullptr;
}

bool IsCanonClass(const Class* klass, int32_t* position)
{
    // The null test matters: until registration the table entries are null as well, and a null
    // class would match them.
    for (int32_t i = 0; i < 4; ++i)
        if (klass && (klass == s_CanonClasses[i] || klass == s_EnumCanonClasses[i]))
        {
            if (position)
                *position = i;
            return true;
        }
    return false;
}

Class* MakeGenericInstance(Class* definition, Class* const* arguments, int32_t count)
{
    if (!definition || !definition->IsGenericDefinition() || count != definition->GetGenericArity())
    {
        TARNIX_LOG_ERROR("Tarnix: %s is no generic definition of %d type arguments", definition ? definition->GetFullName() : "null", count);
        return nullptr;
    }
    // An open definition is refused as an argument, since an instance must be built over closed
    // types.
    for (int32_t i = 0; i < count; ++i)
        if (!arguments[i] || arguments[i]->IsGenericDefinition())
        {
            TARNIX_LOG_ERROR("Tarnix: %s: type argument %d is missing or open", definition->GetFullName(), i);
            return nullptr;
        }
    // Held from the lookup to the creation, so of two threads asking for the same arguments the
    // second finds the first one's instance.
    std::lock_guard<std::recursive_mutex> lock(s_MakeLock);
    if (Class* existing = ClassFactory::FindGenericInstance(definition, arguments, count))
        return existing;
    Class* shared = FindSharedBody(definition, arguments, count);
    if (!shared)
    {
        TARNIX_LOG_ERROR("Tarnix: %s has no registered instance that serves these type arguments", definition->GetFullName());
        return nullptr;
    }
    // The parent is resolved before the instance is created, so a parent that can't be made leaves
    // no half-built instance behind.
    Class* parent = shared->GetParent() ? Substitute(shared->GetParent(), shared, arguments) : nullptr;
    if (shared->GetParent() && !parent)
        return nullptr;
    // Substitute is handed on as the callback for replacing placeholders in the types of the
    // members.
    return ClassFactory::CreateSharedInstance(shared, arguments, count, parent, &Substitute);
}
} // namespace Tarnix
