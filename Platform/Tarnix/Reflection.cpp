#include "Platform/Tarnix/Reflection.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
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
std::string Trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

Class* FindInImage(const Image* image, std::string typeName)
{
    bool array = false;
    if (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0)
    {
        array = true;
        typeName.resize(typeName.size() - 2);
    }
    if (typeName.empty() || typeName.find_first_of("[]*&, ") != std::string::npos)
        return nullptr;
    for (char& c : typeName)
        if (c == '+')
            c = '/';
    // The namespace is what precedes the last '.' of the outermost class's name.
    size_t outerEnd = typeName.find('/');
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
    if (to->byRef != from->byRef)
        return false;
    if (to->klass == from->klass)
        return true;
    return !to->byRef && !to->klass->IsValueType() && !from->klass->IsValueType() && to->klass->IsAssignableFrom(from->klass);
}

const Method* FindInvoke(const Class* delegateClass)
{
    for (const Class* klass = delegateClass; klass; klass = klass->GetParent())
        if (const Method* invoke = klass->FindOwnMethod("Invoke", -1))
            return invoke;
    return nullptr;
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
        for (const Method* method : searched->GetMethods())
            if (std::strcmp(method->GetName(), name) == 0 && IsVisible(method, klass, bindingFlags) &&
                HasParameters(method, parameterTypes, parameterCount))
                return method;
        if (bindingFlags & BindingFlags::DeclaredOnly)
            break;
    }
    return nullptr;
}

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
    for (int32_t i = 0; i < invoke->GetParameterCount(); ++i)
        if (!Fits(method->GetParameterType(i), invoke->GetParameterType(i)))
            RaiseMisfit();
    if (!Fits(invoke->GetReturnType(), method->GetReturnType()))
        RaiseMisfit();
    if (method->IsInstance() ? (!target || !target->GetClass()->IsSubclassOf(method->GetClass(), true)) : target != nullptr)
        RaiseMisfit();
    Delegate* result = Delegate::Create(delegateClass, target, method);
    if (!result)
        Raise(GetOutOfMemoryException());
    return result;
}
} // namespace Tarnix
