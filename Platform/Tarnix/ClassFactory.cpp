/*
 * Creates the runtime's class records and fills them in step by step as registration code adds
 * fields, methods, interfaces and attributes. A class description goes through Create, which takes
 * the lock, to CreateLocked, which allocates the record, inherits state from the parent and links
 * the record where lookups find it; array classes enter CreateLocked directly because they already
 * hold the lock. Parents must be complete before their children are created, since inherited
 * values are copied once and not refreshed. One mutex guards the shared lists, while the member
 * setters run without it. Failures are logged and counted instead of thrown, and most setters
 * accept a null class so that a chain of registration lines can run on after a failed one.
 */
#include "Platform/Tarnix/ClassFactory.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/MetaAllocator.h"
#include "Platform/Tarnix/Method.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Tarnix
{
namespace
{
// Guards publication: image lists, nested and instance lists, array classes, the class list.
std::mutex s_Lock;
// Grows by one record per successful CreateLocked, in creation order, and nothing here removes or
// reorders entries, so an index stays valid once handed out.
MetaVector<Class*> s_AllClasses;
// Atomic because ReportError runs both with and without s_Lock held.
std::atomic<int32_t> s_ErrorCount{0};

// The C++ name of a type, without the pointer that stands for a reference.
std::string ReadableName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below, which also accepts the
    // null of a failed call. On failure the mangled name is used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Strips trailing stars and spaces, so "Game::Player*" is reported as "Game::Player".
    while (!name.empty() && (name.back() == '*' || name.back() == ' '))
        name.pop_back();
    return name;
}

// The order of the cases matters: a nested generic instance has both a definition and a declaring
// class, and its definition's full name already contains the "Outer/" part. Two arguments give
// "Name`2<System.Int32,System.String>", with no space after the comma. The text is copied into
// metadata memory because the record keeps only a pointer.
const char* ComposeFullName(const ClassDesc& desc, const char* nameSpace, const char* name)
{
    std::string text;
    if (desc.kind == ClassKind::Array)
        text = std::string(desc.elementClass->GetFullName()) + "[]";
    else if (desc.genericDefinition)
    {
        text = desc.genericDefinition->GetFullName();
        text += '<';
        for (int32_t i = 0; i < desc.genericArgumentCount; ++i)
        {
            if (i > 0)
                text += ',';
            text += desc.genericArguments[i]->GetFullName();
        }
        text += '>';
    }
    else if (desc.declaringClass)
        text = std::string(desc.declaringClass->GetFullName()) + "/" + name;
    else if (*nameSpace)
        text = std::string(nameSpace) + "." + name;
    else
        text = name;
    return MetaCopyString(text.data(), text.size());
}

// A generic definition's description; where it is declared is the caller's.
ClassDesc GenericDefinitionDesc(const char* name, int32_t arity, uint32_t flags)
{
    ClassDesc desc;
    desc.name = name;
    desc.flags = flags;
    desc.kind = ClassKind::GenericDefinition;
    desc.genericArity = arity;
    desc.valueSize = -1;
    desc.runtimeLayout = true;
    return desc;
}
} // namespace

// Entry point for callers that do not hold s_Lock; the mutex is not recursive, so code that holds
// it must call CreateLocked. Null type arguments are refused before anything is allocated, because
// ComposeFullName dereferences each of them.
Class* ClassFactory::Create(const ClassDesc& desc)
{
    for (int32_t i = 0; i < desc.genericArgumentCount; ++i)
        if (!desc.genericArguments[i])
        {
            ReportError("Tarnix: %s: register its type arguments before the instance is used", desc.genericDefinition->GetFullName());
            return nullptr;
        }
    std::lock_guard<std::mutex> lock(s_Lock);
    return CreateLocked(desc);
}

// Requires s_Lock. Returns null only when no image can be determined, and then nothing has been
// allocated or linked.
Class* ClassFactory::CreateLocked(const ClassDesc& desc)
{
    Image* image = desc.image;
    const char* nameSpace = desc.nameSpace;
    const char* name = desc.name;
    // An instance shares the definition's image, namespace and short name; only its full name and
    // argument list tell it apart from its siblings.
    if (desc.genericDefinition)
    {
        image = desc.genericDefinition->m_Image;
        nameSpace = desc.genericDefinition->m_Namespace;
        name = desc.genericDefinition->m_Name;
    }
    else if (desc.declaringClass)
    {
        image = desc.declaringClass->m_Image;
        nameSpace = ""; // nested classes carry no namespace of their own
    }
    if (!image)
    {
        ReportError("Tarnix: class %s.%s has no image", desc.nameSpace, desc.name);
        return nullptr;
    }

    Class* klass = TARNIX_META_NEW(Class);
    // Name and namespace are stored as pointers, not copied, so the strings must live as long as
    // the record.
    klass->m_Name = name;
    klass->m_Namespace = nameSpace;
    klass->m_FullName = ComposeFullName(desc, nameSpace, name);
    klass->m_Image = image;
    klass->m_Parent = desc.parent;
    klass->m_DeclaringClass = desc.declaringClass;
    klass->m_ElementClass = desc.elementClass;
    klass->m_GenericDefinition = desc.genericDefinition;
    klass->m_Flags = desc.flags;
    klass->m_Kind = desc.kind;
    klass->m_GenericArity = desc.genericArity;
    klass->m_InstanceSize = desc.instanceSize;
    klass->m_ValueSize = desc.valueSize;
    klass->m_NativeSize = desc.nativeSize;
    klass->m_NativeAlignment = desc.nativeAlignment;
    klass->m_RuntimeLayout = desc.runtimeLayout;
    klass->m_Emplace = desc.emplace;
    klass->m_ElementArrayEmplace = desc.elementArrayEmplace;
    // These three values are snapshots of the parent. A field, finaliser or class field added to
    // the parent later does not reach a child that already exists.
    klass->m_HasReferences = desc.parent && desc.parent->m_HasReferences;
    klass->m_Finalizer = desc.parent ? desc.parent->m_Finalizer : nullptr;
    klass->m_ClassFieldOffset = desc.parent ? desc.parent->m_ClassFieldOffset : 0;
    klass->m_GenericArguments.assign(desc.genericArguments, desc.genericArguments + desc.genericArgumentCount);
    klass->m_Type = TypeRef{klass, desc.typeKind, false, 0};
    klass->m_ByRefType = TypeRef{klass, desc.typeKind, true, 0};
    klass->m_OutType = TypeRef{klass, desc.typeKind, true, ParamAttributes::Out};

    // The table holds the path from the root: for Object, A, B it is [Object, A, B] in B, whose
    // depth is 2. A class X is B or an ancestor of B exactly when X's depth is at most 2 and the
    // entry at that depth is X, so no walk up the parents is needed.
    klass->m_Depth = desc.parent ? desc.parent->m_Depth + 1 : 0;
    klass->m_Supertypes = static_cast<Class**>(MetaAllocate(sizeof(Class*) * (klass->m_Depth + 1), alignof(Class*), __FILE__, __LINE__));
    for (int32_t i = 0; i < klass->m_Depth; ++i)
        klass->m_Supertypes[i] = desc.parent->m_Supertypes[i];
    klass->m_Supertypes[klass->m_Depth] = klass;

    // Each record is linked in one place: instances under their definition, nested classes under
    // the outer class, top-level classes in the image. Array classes are in none of these and are
    // reached through their element class.
    if (desc.genericDefinition)
        desc.genericDefinition->m_GenericInstances.push_back(klass);
    else if (desc.declaringClass)
    {
        if (!desc.declaringClass->IsGenericInstance()) // instances list no nested classes
            desc.declaringClass->m_NestedClasses.push_back(klass);
    }
    else if (desc.kind != ClassKind::Array)
    {
        // Looked up before the class is added, or it would find itself. A duplicate is reported
        // but still added and returned.
        if (image->FindClass(nameSpace, name))
            ReportError("Tarnix: %s defines %s twice", image->GetFileName(), klass->m_FullName);
        image->AddClass(klass);
    }
    s_AllClasses.push_back(klass);
    return klass;
}

Class* ClassFactory::CreateGenericDefinition(Image* image, const char* nameSpace, const char* name, int32_t arity, uint32_t flags)
{
    ClassDesc desc = GenericDefinitionDesc(name, arity, flags);
    desc.image = image;
    desc.nameSpace = nameSpace;
    return Create(desc);
}

// The image comes from the outer class and the namespace is left empty, both in CreateLocked.
Class* ClassFactory::CreateNestedGenericDefinition(Class* outer, const char* name, int32_t arity, uint32_t flags)
{
    ClassDesc desc = GenericDefinitionDesc(name, arity, flags);
    desc.declaringClass = outer;
    return Create(desc);
}

// Arguments are compared by record pointer and in order, so <Int32,String> and <String,Int32> are
// different instances. Null means that no such instance exists yet.
Class* ClassFactory::FindGenericInstance(Class* definition, Class* const* arguments, int32_t count)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    for (Class* instance : definition->m_GenericInstances)
    {
        // Also keeps the loop below from reading past the end of a shorter argument list.
        if (static_cast<int32_t>(instance->m_GenericArguments.size()) != count)
            continue;
        bool same = true;
        for (int32_t i = 0; i < count && same; ++i)
            same = instance->m_GenericArguments[i] == arguments[i];
        if (same)
            return instance;
    }
    return nullptr;
}

// Returns a copy, so the caller can iterate without the lock and even create further instances
// meanwhile; those do not appear in the copy.
MetaVector<Class*> ClassFactory::GetGenericInstances(const Class* definition)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return definition->m_GenericInstances;
}

// Slips a class in between klass and its current parent: with K and P both directly under Object,
// the result is Object, P, K. Only the parent link, depth and supertype table change; values
// inherited at creation stay as they were.
bool ClassFactory::InsertParent(Class* klass, Class* parent)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    // The new parent must be a sibling that adds no fields and no size, so the offsets already
    // recorded for klass remain correct. A root class has no parent to replace and is refused.
    if (!klass || !parent || !klass->m_Parent || parent->m_Parent != klass->m_Parent || !parent->m_Fields.empty() ||
        parent->m_InstanceSize != klass->m_Parent->m_InstanceSize)
    {
        ReportError("Tarnix: %s cannot take %s as its parent", klass ? klass->m_FullName : "(null)", parent ? parent->m_FullName : "(null)");
        return false;
    }
    // Subclasses hold their own copy of the path and their own depth, which would go stale. With
    // klass at depth 1, a class at depth 3 descends from it when its entry 1 is klass; the depth
    // test comes first so that the index is within that table.
    for (Class* other : s_AllClasses)
        if (other != klass && other->m_Depth > klass->m_Depth && other->m_Supertypes[klass->m_Depth] == klass)
        {
            ReportError("Tarnix: %s has subclasses; its parent cannot change", klass->m_FullName);
            return false;
        }
    const int32_t depth = parent->m_Depth + 1;
    Class** supertypes = static_cast<Class**>(MetaAllocate(sizeof(Class*) * (depth + 1), alignof(Class*), __FILE__, __LINE__));
    for (int32_t i = 0; i < depth; ++i)
        supertypes[i] = parent->m_Supertypes[i];
    supertypes[depth] = klass;
    // The old table is released at once, so no other thread may still be reading it.
    MetaFree(klass->m_Supertypes, __FILE__, __LINE__);
    klass->m_Supertypes = supertypes;
    klass->m_Depth = depth;
    klass->m_Parent = parent;
    return true;
}

// The lookup and the creation happen under one lock, so two threads asking for the same array
// class get the same record.
Class* ClassFactory::GetOrCreateArrayClass(Class* element, Class::EmplaceFunction emplace)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (Class* existing = element->m_ArrayClass.load(std::memory_order_acquire))
    {
        // An array class first requested without a C++ array type takes it from the first later
        // caller that supplies one; after that it no longer changes.
        if (!existing->m_Emplace)
            existing->m_Emplace = emplace;
        return existing;
    }
    ClassDesc desc;
    desc.image = element->m_Image;
    desc.nameSpace = element->m_Namespace;
    // Copied because the record keeps the pointer and the temporary string dies at the end of this
    // statement.
    desc.name = MetaCopyString((std::string(element->m_Name) + "[]").c_str());
    // Array's class must already be registered: s_Lock is held, and creating a class through
    // Create from here would deadlock.
    desc.parent = Array::StaticClass();
    desc.flags = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::Serializable;
    desc.kind = ClassKind::Array;
    desc.typeKind = ElementType::SzArray;
    desc.instanceSize = desc.nativeSize = Array::kElementsOffset;
    desc.elementClass = element;
    desc.runtimeLayout = true;
    desc.emplace = emplace ? emplace : element->m_ElementArrayEmplace;
    desc.elementArrayEmplace = nullptr; // jagged arrays come from ArrayOf<ArrayOf<T>*>
    // Cannot be null: creation fails only without an image, and the element's record could not
    // exist without one.
    Class* created = CreateLocked(desc);
    // Replaces the value inherited from Array, which says nothing about the elements. Int32[] gets
    // false, String[] true, and an array of structs takes the struct's flag as it is now, so the
    // struct's fields must be registered first.
    created->m_HasReferences = !element->IsValueType() || element->m_HasReferences;
    // Stored last, with release order, so a thread that loads the pointer with acquire order and
    // no lock sees a finished record.
    element->m_ArrayClass.store(created, std::memory_order_release);
    return created;
}

// The offset counts from the start of the object, header included, even for value types: a float
// at byte 4 of a struct is registered at 16 + 4 = 20. Static fields pass -1 and an address
// instead. The type must not be null when the class is not.
Field* ClassFactory::AddField(Class* klass, const char* name, const TypeRef* type, int32_t offset, int32_t nativeSize,
                              int32_t nativeAlignment, uint16_t flags, void* staticAddress)
{
    if (!klass)
        return nullptr; // the class failed to register; that was reported
    Field* field = TARNIX_META_NEW(Field);
    field->m_Name = name;
    field->m_Parent = klass;
    field->m_Type = type;
    field->m_Offset = offset;
    field->m_NativeSize = nativeSize;
    field->m_NativeAlignment = nativeAlignment;
    field->m_Flags = flags;
    field->m_StaticAddress = staticAddress;
    klass->m_Fields.push_back(field);
    const Class* fieldClass = type->klass;
    // Statics do not count because instances do not contain them. A reference field sets the flag,
    // an Int32 leaves it alone, and a struct field passes on its own flag, which is read now and
    // therefore must already be final.
    if (!(flags & FieldAttributes::Static) && (!fieldClass->IsValueType() || fieldClass->m_HasReferences))
        klass->m_HasReferences = true;
    return field;
}

// The parameter list is copied, so the caller's array may be temporary. The count leaves out the
// null that ClassBuilder appends to keep its array from being empty.
Method* ClassFactory::AddMethod(Class* klass, const char* name, uint16_t flags, const TypeRef* returnType,
                                const TypeRef* const* parameters, int32_t parameterCount)
{
    if (!klass)
        return nullptr;
    Method* method = TARNIX_META_NEW(Method);
    method->m_Name = name;
    method->m_Class = klass;
    method->m_Flags = flags;
    method->m_ReturnType = returnType;
    method->m_Parameters.assign(parameters, parameters + parameterCount);
    klass->m_Methods.push_back(method);
    return method;
}

void ClassFactory::MarkGenericDefinition(Method* method)
{
    method->m_GenericDefinition = true;
}

// Returns false and leaves the method unchanged when the index is out of range or the parameter is
// not by reference.
bool ClassFactory::MarkOutParameter(Method* method, int32_t index)
{
    if (index < 0 || index >= method->GetParameterCount() || !method->m_Parameters[index]->byRef)
        return false;
    // Points the parameter at the class's out variant instead of editing the TypeRef, which other
    // by-reference parameters of the same class share.
    method->m_Parameters[index] = method->m_Parameters[index]->klass->GetOutType();
    return true;
}

// A null method means its registration failed earlier, and the call does nothing. Plain function
// pointers and member function pointers differ in size, so the size is checked before copying; one
// that does not fit leaves the method without an invoker.
void ClassFactory::SetInvoker(Method* method, Method::Invoker invoker, const void* function, size_t size)
{
    if (!method)
        return;
    if (size > sizeof(method->m_Function))
    {
        ReportError("Tarnix: %s::%s: function pointer of %zu bytes", method->m_Class->GetFullName(), method->m_Name, size);
        return;
    }
    // Stores the raw bytes without their type. The invoker was instantiated for the exact pointer
    // type, so the two must be set together.
    std::memcpy(method->m_Function, function, size);
    method->m_Invoker = invoker;
}

// An interface that is not registered yet arrives as null and is reported with the same message as
// a class of the wrong kind.
void ClassFactory::AddInterface(Class* klass, Class* interfaceClass)
{
    if (!klass)
        return;
    if (!interfaceClass || !interfaceClass->IsInterface())
    {
        ReportError("Tarnix: %s implements a class that is not an interface", klass->m_FullName);
        return;
    }
    klass->m_Interfaces.push_back(interfaceClass);
}

void ClassFactory::SetRuntimeLayout(Class* klass)
{
    if (klass)
        klass->m_RuntimeLayout = true;
}

// Subclasses created after this call inherit the offset; 0 means the class has no such field.
void ClassFactory::SetClassFieldOffset(Class* klass, int32_t offset)
{
    if (klass)
        klass->m_ClassFieldOffset = offset;
}

namespace
{
// Keeps the form of the original reference: with T replaced by String, a plain T, a ref T and an
// out T become String's plain, by-reference and out types. Null passes on a failed substitution.
const TypeRef* SubstitutedRef(const TypeRef* type, Class* klass)
{
    if (!klass)
        return nullptr;
    if (!type->byRef)
        return klass->GetType();
    return type->IsOut() ? klass->GetOutType() : klass->GetByRefType();
}
} // namespace

// Makes the record of another instance that runs on the same C++ body as `shared`: layout, emplace
// functions and invokers are copied, and only the member types are replaced through `substitute`.
// The registration of `shared` must be complete, since later additions to it are not carried over.
// If a member type cannot be resolved, it returns null before this instance is created.
Class* ClassFactory::CreateSharedInstance(Class* shared, Class* const* arguments, int32_t count, Class* parent,
                                          Class* (*substitute)(Class*, const Class*, Class* const*))
{
    ClassDesc desc;
    desc.genericDefinition = shared->m_GenericDefinition;
    desc.genericArguments = arguments;
    desc.genericArgumentCount = count;
    desc.declaringClass = shared->m_DeclaringClass;
    desc.parent = parent;
    desc.flags = shared->m_Flags;
    desc.kind = shared->m_Kind;
    desc.typeKind = shared->m_Type.kind;
    desc.instanceSize = shared->m_InstanceSize;
    desc.valueSize = shared->m_ValueSize;
    desc.nativeSize = shared->m_NativeSize;
    desc.nativeAlignment = shared->m_NativeAlignment;
    desc.runtimeLayout = shared->m_RuntimeLayout;
    desc.emplace = shared->m_Emplace;
    desc.elementArrayEmplace = shared->m_ElementArrayEmplace;
    // Member types first: they may create further instances, which takes the lock.
    MetaVector<const TypeRef*> fieldTypes;
    // The lists built here run parallel to the shared class's members: entry i is used for field
    // or method i after the record exists.
    for (Field* field : shared->m_Fields)
    {
        fieldTypes.push_back(SubstitutedRef(field->GetType(), substitute(field->GetType()->klass, shared, arguments)));
        if (!fieldTypes.back())
            return nullptr;
    }
    MetaVector<MetaVector<const TypeRef*>> parameterTypes;
    MetaVector<const TypeRef*> returnTypes;
    for (Method* method : shared->m_Methods)
    {
        returnTypes.push_back(SubstitutedRef(method->m_ReturnType, substitute(method->m_ReturnType->klass, shared, arguments)));
        parameterTypes.emplace_back();
        for (const TypeRef* parameter : method->m_Parameters)
            parameterTypes.back().push_back(SubstitutedRef(parameter, substitute(parameter->klass, shared, arguments)));
        for (const TypeRef* type : parameterTypes.back())
            if (!type)
                return nullptr;
        if (!returnTypes.back())
            return nullptr;
    }
    Class* klass = Create(desc);
    if (!klass)
        return nullptr;
    for (size_t i = 0; i < shared->m_Fields.size(); ++i)
    {
        const Field* from = shared->m_Fields[i];
        // Offsets hold because the C++ layout is the same. Static addresses are copied too, so a
        // static field refers to the same storage in both instances.
        Field* field = AddField(klass, from->m_Name, fieldTypes[i], from->m_Offset, from->m_NativeSize, from->m_NativeAlignment,
                                from->m_Flags, from->m_StaticAddress);
        // The attribute set is shared by pointer, not copied, so an attribute appended to it later
        // shows up in both records.
        field->m_Attributes = from->m_Attributes;
    }
    for (size_t i = 0; i < shared->m_Methods.size(); ++i)
    {
        const Method* from = shared->m_Methods[i];
        Method* method = AddMethod(klass, from->m_Name, from->m_Flags, returnTypes[i], parameterTypes[i].data(),
                                   static_cast<int32_t>(parameterTypes[i].size()));
        method->m_Attributes = from->m_Attributes;
        method->m_GenericDefinition = from->m_GenericDefinition;
        method->m_Invoker = from->m_Invoker;
        std::memcpy(method->m_Function, from->m_Function, sizeof(method->m_Function));
    }
    klass->m_Interfaces = shared->m_Interfaces;
    klass->m_Attributes = shared->m_Attributes;
    klass->m_DefaultConstructor = shared->m_DefaultConstructor;
    // Replaces the finaliser that CreateLocked took from the parent.
    klass->m_Finalizer = shared->m_Finalizer;
    klass->m_TypeInitializer = shared->m_TypeInitializer;
    klass->m_ClassFieldOffset = shared->m_ClassFieldOffset;
    // Must follow the AddField calls, which can raise the flag themselves; the shared class's
    // value is the one that stays.
    klass->m_HasReferences = shared->m_HasReferences;
    return klass;
}

void ClassFactory::SetDefaultConstructor(Class* klass, Class::ConstructorFunction constructor)
{
    if (klass)
        klass->m_DefaultConstructor = constructor;
}

// Only stores the function; it runs on the first EnsureInitialized.
void ClassFactory::SetTypeInitializer(Class* klass, void (*initializer)())
{
    if (klass)
        klass->m_TypeInitializer = initializer;
}

// Overrides the inherited finaliser for this class and for subclasses created afterwards; existing
// subclasses keep the one they copied.
void ClassFactory::SetFinalizer(Class* klass, Class::ConstructorFunction finalizer)
{
    if (klass)
        klass->m_Finalizer = finalizer;
}

// The set is allocated with the first attribute, so a null set means there are none. A null
// `create` stands for building the attribute with its registered constructor.
void ClassFactory::AppendAttribute(AttributeSet*& set, Class* attributeClass, AttributeSet::CreateFunction create)
{
    if (!set)
        set = TARNIX_META_NEW(AttributeSet);
    set->m_Entries.push_back({attributeClass, create});
}

void ClassFactory::AddAttribute(Class* klass, Class* attributeClass, AttributeSet::CreateFunction create)
{
    if (klass)
        AppendAttribute(klass->m_Attributes, attributeClass, create);
}

// Unlike the class overload, this one and the method overload need a non-null member; ClassBuilder
// checks that before calling.
void ClassFactory::AddAttribute(Field* field, Class* attributeClass, AttributeSet::CreateFunction create)
{
    AppendAttribute(field->m_Attributes, attributeClass, create);
}

void ClassFactory::AddAttribute(Method* method, Class* attributeClass, AttributeSet::CreateFunction create)
{
    AppendAttribute(method->m_Attributes, attributeClass, create);
}

// Must not take s_Lock, because CreateLocked and InsertParent call it while holding it. Messages
// are cut at 511 characters.
void ClassFactory::ReportError(const char* format, ...)
{
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    s_ErrorCount.fetch_add(1);
    // The finished text goes through "%s" so that a percent sign in a name is not read as a
    // format.
    LogFormat(LogLevel::Error, __FILE__, __LINE__, "%s", message);
}

// The separator is "." for fields and "::" for methods, giving for example "Tarnix:
// Game.Player.speed: register Game::Speed before Game.Player".
void ClassFactory::ReportUnregisteredType(const std::type_info& type, const Class* klass, const char* member, const char* separator)
{
    ReportError("Tarnix: %s%s%s: register %s before %s", klass->m_FullName, separator, member, ReadableName(type).c_str(),
                klass->m_FullName);
}

// Takes the names as strings because the child has no record yet when its parent is missing.
void ClassFactory::ReportUnregisteredParent(const std::type_info& parent, const char* nameSpace, const char* name)
{
    ReportError("Tarnix: register %s before %s.%s", ReadableName(parent).c_str(), nameSpace, name);
}

// A running total for the process; nothing here resets it.
int32_t ClassFactory::GetErrorCount()
{
    return s_ErrorCount.load();
}

int32_t GetAllClassCount()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return static_cast<int32_t>(s_AllClasses.size());
}

// The index must be from 0 to GetAllClassCount() - 1. The two calls lock separately, but the list
// only grows, so an index below an earlier count stays valid.
Class* GetAllClass(int32_t index)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return s_AllClasses[index];
}
} // namespace Tarnix
