/*
 * Answers reflection queries over registered metadata, binds delegates, and reads or writes
 * members as boxed objects. Type names are split into a type part and an assembly part, then
 * resolved inside one image. Member searches start at the given class and climb the parents, so a
 * match nearer the class hides one further up. Lookups answer null or an empty Property when
 * nothing fits, whereas CreateDelegate, GetValueBoxed and SetValueBoxed raise script exceptions.
 * Field access goes through FieldAddress, which checks the target of an instance field before its
 * memory is touched.
 */
#include "Platform/Tarnix/Reflection.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/MetadataFlags.h"
#include "Platform/Tarnix/TypeRef.h"

#include <cstring>
#include <string>

namespace Tarnix
{
namespace
{
// Text of blanks only must return early, because substr would throw for a start of npos. For " a b
// " begin is 1 and end is 3, giving the three characters "a b".
std::string Trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Resolves one type name without its assembly. Game.Player+Stats[] first loses its brackets, then
// becomes Game.Player/Stats; the dot at 4 splits it into namespace Game and name Player/Stats, and
// the class found is exchanged for its array class.
Class* FindInImage(const Image* image, std::string typeName)
{
    bool array = false;
    if (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0)
    {
        array = true;
        typeName.resize(typeName.size() - 2);
    }
    // Only one [] has been removed, so jagged arrays, other ranks, pointers, by-ref types and
    // generic argument lists end here with null.
    if (typeName.empty() || typeName.find_first_of("[]*&, ") != std::string::npos)
        return nullptr;
    for (char& c : typeName)
        if (c == '+')
            c = '/';
    // The namespace is what precedes the last '.' of the outermost class's name.
    size_t outerEnd = typeName.find('/');
    // Searching backwards from the first slash keeps a dot inside a nested name out of the
    // namespace.
    size_t dot = typeName.rfind('.', outerEnd == std::string::npos ? std::string::npos : outerEnd);
    std::string nameSpace = dot == std::string::npos ? std::string() : typeName.substr(0, dot);
    std::string name = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("//") != std::string::npos)
        return nullptr;
    Class* klass = image->FindClass(nameSpace.c_str(), name.c_str());
    if (klass && array)
        return klass->IsGenericDefinition() ? nullptr : klass->GetArrayClass();
    return klass;
}

// Both groups must be asked for: a search with only Public finds nothing, because neither Static
// nor Instance is set. Each access level other than public counts as NonPublic.
bool IsVisible(const Method* method, const Class* searched, int32_t flags)
{
    const uint16_t methodFlags = method->GetFlags();
    const bool isStatic = (methodFlags & MethodAttributes::Static) != 0;
    if (!(flags & (isStatic ? BindingFlags::Static : BindingFlags::Instance)))
        return false;
    const uint16_t access = methodFlags & MethodAttributes::AccessMask;
    if (!(flags & (access == MethodAttributes::Public ? BindingFlags::Public : BindingFlags::NonPublic)))
        return false;
    // A parent's private method is not a member of the class.
    return method->GetClass() == searched || access != MethodAttributes::Private;
}

// Matches exactly, with no conversions: a parameter of a base class does not accept a derived one
// here, and by-ref parameters never match.
bool HasParameters(const Method* method, const Class* const* types, int32_t count)
{
    if (method->GetParameterCount() != count || method->IsGenericDefinition())
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const TypeRef* parameter = method->GetParameterType(i);
        if (parameter->byRef || parameter->klass != types[i])
            return false;
    }
    return true;
}

// A value of `from` may be passed where `to` is declared: the same class, or references that
// `to` accepts.
bool Fits(const TypeRef* to, const TypeRef* from)
{
    // By-ref passing shares the caller's storage, so there the classes must be identical.
    if (to->byRef != from->byRef)
        return false;
    if (to->klass == from->klass)
        return true;
    // Value types need an exact match, since raw value bytes and an object reference are not
    // interchangeable.
    return !to->byRef && !to->klass->IsValueType() && !from->klass->IsValueType() && to->klass->IsAssignableFrom(from->klass);
}

const Method* FindInvoke(const Class* delegateClass)
{
    for (const Class* klass = delegateClass; klass; klass = klass->GetParent())
        if (const Method* invoke = klass->FindOwnMethod("Invoke", -1))
            return invoke;
    return nullptr;
}

bool IsPublic(const Method* method)
{
    return (method->GetFlags() & MethodAttributes::AccessMask) == MethodAttributes::Public;
}

// A return type of value size 0 carries nothing to read, so such a method is no getter.
const Method* FindGetter(const Class* klass, const std::string& name)
{
    for (const Class* searched = klass; searched; searched = searched->GetParent())
        for (const Method* method : searched->GetMethods())
            if (IsPublic(method) && method->GetParameterCount() == 0 && !method->IsGenericDefinition() &&
                method->GetReturnType()->klass->GetValueSize() != 0 && name == method->GetName())
                return method;
    return nullptr;
}

// Starts again at klass, so the setter may be declared at a different level than the getter. It
// must agree with the getter in staticness and in the exact type.
const Method* FindSetter(const Class* klass, const std::string& name, const Method* getter)
{
    for (const Class* searched = klass; searched; searched = searched->GetParent())
        for (const Method* method : searched->GetMethods())
            if (IsPublic(method) && method->GetParameterCount() == 1 && method->IsStatic() == getter->IsStatic() &&
                !method->GetParameterType(0)->byRef && method->GetParameterType(0)->klass == getter->GetReturnType()->klass &&
                name == method->GetName())
                return method;
    return nullptr;
}

// The storage of the field on the target; raises for a missing or foreign target.
void* FieldAddress(const Field* field, Object* target)
{
    if (field->IsStatic())
    {
        // A static field may be read before anything else has touched its class, so the class is
        // initialised before its storage is handed out.
        field->GetParent()->EnsureInitialized();
        return field->GetStaticAddress();
    }
    // The offset is only meaningful inside an object of the declaring class or one derived from
    // it; without both checks the sum could point into unrelated memory.
    if (!target)
        RaiseNew(NullReferenceException::StaticClass(), "Non-static field requires a target.");
    if (!target->GetClass()->HasParent(field->GetParent()))
        RaiseNew(ArgumentException::StaticClass(),
                 (std::string("Field ") + field->GetName() + " defined on type " + field->GetParent()->GetFullName() +
                  " is not a field on the target object which is of type " + target->GetClass()->GetFullName() + ".")
                     .c_str());
    return reinterpret_cast<char*>(target) + field->GetOffset();
}

[[noreturn]] void RaiseMisfit()
{
    RaiseNew(ArgumentException::StaticClass(),
             "Cannot bind to the target method because its signature is not compatible with that of the delegate type.");
}
} // namespace

Class* FindTypeByQualifiedName(const char* name)
{
    if (!name)
        return nullptr;
    const std::string text(name);
    const size_t comma = text.find(',');
    // For "Game.Player, Scripts, Culture=neutral" the commas are at 11 and 20: the type is the
    // first 11 characters, the assembly the 8 between them, trimmed to Scripts. Whatever follows
    // the second comma is ignored. Without a comma only the core library is searched.
    const std::string typeName = Trimmed(text.substr(0, comma));
    if (comma == std::string::npos)
        return Image::GetCorlib() ? FindInImage(Image::GetCorlib(), typeName) : nullptr;
    const size_t next = text.find(',', comma + 1);
    const std::string assembly = Trimmed(text.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
    if (assembly.empty())
        return nullptr;
    const Image* image = Image::Find(assembly.c_str());
    return image ? FindInImage(image, typeName) : nullptr;
}

const Method* FindMethod(const Class* klass, const char* name, int32_t bindingFlags, const Class* const* parameterTypes,
                         int32_t parameterCount)
{
    if (!klass || !name || parameterCount < 0 || (parameterCount > 0 && !parameterTypes))
        return nullptr;
    for (const Class* searched = klass; searched; searched = searched->GetParent())
    {
        // IsVisible gets klass rather than searched, so it can tell inherited private methods
        // apart.
        for (const Method* method : searched->GetMethods())
            if (std::strcmp(method->GetName(), name) == 0 && IsVisible(method, klass, bindingFlags) &&
                HasParameters(method, parameterTypes, parameterCount))
                return method;
        if (bindingFlags & BindingFlags::DeclaredOnly)
            break;
    }
    return nullptr;
}

// DeclaredOnly matters because a parent's constructor does not construct klass; a non-public
// constructor is not found.
const Method* FindConstructor(const Class* klass, const Class* const* parameterTypes, int32_t parameterCount)
{
    return FindMethod(klass, ".ctor", BindingFlags::Instance | BindingFlags::Public | BindingFlags::DeclaredOnly, parameterTypes,
                      parameterCount);
}

Delegate* CreateDelegate(Class* delegateClass, Object* target, const Method* method)
{
    if (!delegateClass)
        Raise(ArgumentNullException::New("type"));
    if (!method)
        Raise(ArgumentNullException::New("method"));
    if (!delegateClass->HasParent(MulticastDelegate::StaticClass()) || delegateClass->IsAbstract())
        RaiseNew(ArgumentException::StaticClass(), "Type must derive from Delegate.");
    const Method* invoke = FindInvoke(delegateClass);
    if (!invoke || invoke->GetParameterCount() != method->GetParameterCount() || method->IsGenericDefinition())
        RaiseMisfit();
    // Arguments flow from delegate to method, so a method taking Object can serve a delegate that
    // passes String. The return value flows the other way, which is why the two Fits calls swap
    // their operands.
    for (int32_t i = 0; i < invoke->GetParameterCount(); ++i)
        if (!Fits(method->GetParameterType(i), invoke->GetParameterType(i)))
            RaiseMisfit();
    if (!Fits(invoke->GetReturnType(), method->GetReturnType()))
        RaiseMisfit();
    // An instance method needs a target of its class or a subclass; a static method must come with
    // none.
    if (method->IsInstance() ? (!target || !target->GetClass()->IsSubclassOf(method->GetClass(), true)) : target != nullptr)
        RaiseMisfit();
    Delegate* result = Delegate::Create(delegateClass, target, method);
    if (!result)
        Raise(GetOutOfMemoryException());
    return result;
}

// The nearest class that declares the name decides. If it has two overloads the answer is null,
// even when a parent declares just one, because the name alone cannot choose.
const Method* FindMethodByName(const Class* klass, const char* name)
{
    if (!klass || !name)
        return nullptr;
    for (const Class* searched = klass; searched; searched = searched->GetParent())
    {
        const Method* found = nullptr;
        int32_t declared = 0;
        for (const Method* method : searched->GetMethods())
            if (method->IsInstance() && !method->IsGenericDefinition() && !(method->GetFlags() & MethodAttributes::RTSpecialName) &&
                std::strcmp(method->GetName(), name) == 0)
            {
                found = method;
                ++declared;
            }
        if (declared > 0)
            return declared == 1 ? found : nullptr;
    }
    return nullptr;
}

bool Property::IsStatic() const
{
    return getter && getter->IsStatic();
}

const TypeRef* Property::GetType() const
{
    return getter ? getter->GetReturnType() : nullptr;
}

Property FindProperty(const Class* klass, const char* name)
{
    Property property;
    if (!klass || !name || !*name)
        return property;
    // The setter is sought only after a getter, since the getter supplies its type and staticness;
    // a write-only property comes back empty.
    property.getter = FindGetter(klass, std::string("get_") + name);
    if (property.getter)
        property.setter = FindSetter(klass, std::string("set_") + name, property.getter);
    return property;
}

const Field* FindPublicField(const Class* klass, const char* name)
{
    if (!klass || !name)
        return nullptr;
    for (const Class* searched = klass; searched; searched = searched->GetParent())
        for (const Field* field : searched->GetFields())
            if ((field->GetFlags() & FieldAttributes::AccessMask) == FieldAttributes::Public && std::strcmp(field->GetName(), name) == 0)
                return field;
    return nullptr;
}

Object* GetValueBoxed(const Field* field, Object* target)
{
    void* address = FieldAddress(field, target);
    Class* type = field->GetType()->klass;
    if (!type->IsValueType())
        return *static_cast<Object**>(address);
    Object* box = Box(type, address);
    if (!box)
        Raise(GetOutOfMemoryException());
    return box;
}

void SetValueBoxed(const Field* field, Object* target, Object* value)
{
    void* address = FieldAddress(field, target);
    Class* type = field->GetType()->klass;
    if (!type->IsValueType())
    {
        if (value && !type->IsAssignableFrom(value->GetClass()))
            RaiseNew(ArgumentException::StaticClass(), (std::string("Object of type '") + value->GetClass()->GetFullName() +
                                                        "' cannot be converted to type '" + type->GetFullName() + "'.")
                                                           .c_str());
        Collector::StoreReference(address, value);
        return;
    }
    if (value && !CanUnboxAs(value, type))
        RaiseNew(ArgumentException::StaticClass(), (std::string("Object of type '") + value->GetClass()->GetFullName() +
                                                    "' cannot be converted to type '" + type->GetFullName() + "'.")
                                                       .c_str());
    const size_t size = static_cast<size_t>(type->GetValueSize());
    // A null value resets the field to zeroes rather than raising.
    if (value)
        std::memcpy(address, Unbox(value), size);
    else
        std::memset(address, 0, size);
    // The words that may hold references go through the barrier.
    if (type->HasReferences())
        for (size_t offset = 0; offset + sizeof(Object*) <= size; offset += sizeof(Object*))
        {
            // The bytes are already in place, so each word is stored onto itself to pass through
            // the barrier. With 8-byte pointers a 24-byte value gives offsets 0, 8 and 16.
            void* slot = static_cast<char*>(address) + offset;
            Collector::StoreReference(slot, *static_cast<Object**>(slot));
        }
}

Object* GetValueBoxed(const Property& property, Object* target)
{
    if (!property.getter)
        RaiseNew(ArgumentException::StaticClass(), "Property get method not found.");
    return InvokeBoxed(property.getter, property.getter->IsStatic() ? nullptr : target, nullptr);
}

void SetValueBoxed(const Property& property, Object* target, Object* value)
{
    if (!property.setter)
        RaiseNew(ArgumentException::StaticClass(), "Property set method not found.");
    // InvokeBoxed takes its arguments as a script array; being collector memory, its slot is
    // filled through StoreReference.
    ArrayOf<Object*>* arguments = ArrayOf<Object*>::New(1);
    if (!arguments)
        Raise(GetOutOfMemoryException());
    Collector::StoreReference(arguments->Data(), value);
    InvokeBoxed(property.setter, property.setter->IsStatic() ? nullptr : target, arguments);
}
} // namespace Tarnix
