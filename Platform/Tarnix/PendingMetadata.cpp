/*
 * Registers classes and methods that have names but no implementation. A class description is
 * filled in and handed to ClassFactory::Create; methods are then added to the returned class.
 * Methods of a non-interface class share a single invoker that raises, and that invoker's address
 * is also the mark by which a placeholder is recognised later.
 */
#include "Platform/Tarnix/PendingMetadata.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/MetadataFlags.h"
#include "Platform/Tarnix/Method.h"

#include <cstring>
#include <string>

namespace Tarnix
{
namespace
{
// Target and arguments go unused: the method alone gives the message, such as "Game.Player::Jump
// is not implemented yet".
Object* InvokePendingMethod(const Method* method, void*, void* const*)
{
    std::string name = std::string(method->GetClass()->GetFullName()) + "::" + method->GetName();
    RaiseNotImplemented(name.c_str());
}
} // namespace

void RaiseNotImplemented(const char* name)
{
    std::string message = std::string(name) + " is not implemented yet";
    RaiseNew(NotImplementedException::StaticClass(), message.c_str());
}

Class* RegisterPendingClass(Image* image, const char* nameSpace, const char* name, Class* parent, PendingKind kind)
{
    ClassDesc desc;
    desc.image = image;
    desc.nameSpace = nameSpace;
    desc.name = name;
    // The last slash splits the name, so deeper nesting works: Outer/Inner/Deep looks up
    // Outer/Inner and registers Deep. The outer class must therefore be registered first.
    if (const char* slash = strrchr(name, '/'))
    {
        std::string outer(name, static_cast<size_t>(slash - name));
        desc.declaringClass = image != nullptr ? image->FindClass(nameSpace, outer.c_str()) : nullptr;
        if (desc.declaringClass == nullptr)
        {
            ClassFactory::ReportError("Tarnix: register %s.%s before its nested class %s", nameSpace, outer.c_str(), slash + 1);
            return nullptr;
        }
        desc.nameSpace = "";
        desc.name = slash + 1;
        desc.flags = TypeAttributes::NestedPublic;
    }
    // The parent's layout: a pending class declares no fields of its own.
    desc.instanceSize = desc.nativeSize = parent != nullptr ? parent->GetInstanceSize() : static_cast<int32_t>(sizeof(Object));
    // An interface leaves desc.parent unset; a class takes its parent inside the else-if
    // condition, which also refuses null.
    if (kind == PendingKind::Interface)
    {
        desc.kind = ClassKind::Interface;
        desc.flags |= TypeAttributes::Interface | TypeAttributes::Abstract;
        desc.runtimeLayout = true;
    }
    else if ((desc.parent = parent) == nullptr)
    {
        ClassFactory::ReportError("Tarnix: the pending class %s.%s needs a parent", nameSpace, name);
        return nullptr;
    }
    return ClassFactory::Create(desc);
}

Method* RegisterPendingMethod(Class* klass, const char* name)
{
    // Lets the result of a refused class registration be passed straight in.
    if (klass == nullptr)
        return nullptr;
    // An array cannot have zero elements, so one null entry stands here while the count passed is
    // 0.
    const TypeRef* const noParameters[] = {nullptr};
    const TypeRef* result = GetClassType(ClassOf<void>());
    if (klass->IsInterface())
        return ClassFactory::AddMethod(klass, name, MethodAttributes::Public | MethodAttributes::Virtual | MethodAttributes::Abstract, result,
                                       noParameters, 0);
    Method* method = ClassFactory::AddMethod(klass, name, MethodAttributes::Public | MethodAttributes::Static, result, noParameters, 0);
    const void* noFunction = nullptr;
    ClassFactory::SetInvoker(method, &InvokePendingMethod, &noFunction, sizeof(noFunction));
    return method;
}

bool IsPlaceholderMethod(const Method* method)
{
    return method != nullptr && method->GetInvoker() == &InvokePendingMethod;
}
} // namespace Tarnix
