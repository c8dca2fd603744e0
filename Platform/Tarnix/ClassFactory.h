#pragma once
// ClassFactory: creates class records and appends their members. Used by ClassBuilder (the
// registration front end) and by the lazily created array classes and generic instances;
// nothing else writes metadata.
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Method.h"

#include <typeinfo>

namespace Tarnix
{
struct ClassDesc
{
    Image* image = nullptr; // null: the declaring class's or generic definition's image
    const char* nameSpace = "";
    const char* name = "";
    Class* parent = nullptr;
    Class* declaringClass = nullptr;
    uint32_t flags = TypeAttributes::Public;
    ClassKind kind = ClassKind::Reference;
    ElementType typeKind = ElementType::Class;
    int32_t instanceSize = 0;
    int32_t valueSize = 8;
    int32_t nativeSize = 0;      // sizeof the C++ type that emplace constructs
    int32_t nativeAlignment = 8; // alignof that type (value types: of the value)
    Class* elementClass = nullptr;
    Class* genericDefinition = nullptr;
    Class* const* genericArguments = nullptr;
    int32_t genericArgumentCount = 0;
    int32_t genericArity = 0;
    bool runtimeLayout = false; // fields not registered one by one (primitives, arrays)
    Class::EmplaceFunction emplace = nullptr;
    Class::EmplaceFunction elementArrayEmplace = nullptr;
};

class ClassFactory
{
public:
    // Creates and publishes a class: top-level classes are listed in their image, nested ones in
    // their declaring class, generic instances in their definition.
    static Class* Create(const ClassDesc& desc);
    static Class* CreateGenericDefinition(Image* image, const char* nameSpace, const char* name, int32_t arity, uint32_t flags);
    // A generic definition nested in outer (an enumerator or view of a generic collection).
    static Class* CreateNestedGenericDefinition(Class* outer, const char* name, int32_t arity, uint32_t flags);
    static Class* FindGenericInstance(Class* definition, Class* const* arguments, int32_t count);
    // The instances of a generic definition made so far, in the order they were made.
    static MetaVector<Class*> GetGenericInstances(const Class* definition);
    // Puts `parent` between a class and its parent: two classes whose generic parents name each
    // other (a kind and its descriptor) cannot both be created with their final parent. `parent`
    // must derive from the class's parent and add no fields, and the class must have no
    // subclasses yet; otherwise it is refused (reported) and false is answered.
    static bool InsertParent(Class* klass, Class* parent);
    static Class* GetOrCreateArrayClass(Class* element, Class::EmplaceFunction emplace);

    static Field* AddField(Class* klass, const char* name, const TypeRef* type, int32_t offset, int32_t nativeSize,
                           int32_t nativeAlignment, uint16_t flags, void* staticAddress);
    static Method* AddMethod(Class* klass, const char* name, uint16_t flags, const TypeRef* returnType,
                             const TypeRef* const* parameters, int32_t parameterCount);
    // Turns a by-reference parameter into an out parameter; false when it is not by-reference.
    static bool MarkOutParameter(Method* method, int32_t index);
    static void MarkGenericDefinition(Method* method);
    // `function` points at `size` bytes of a function or member-function pointer.
    static void SetInvoker(Method* method, Method::Invoker invoker, const void* function, size_t size);
    static void AddInterface(Class* klass, Class* interfaceClass);
    static void SetRuntimeLayout(Class* klass);
    // Instances record their class in the field at that offset (a shared generic body).
    static void SetClassFieldOffset(Class* klass, int32_t offset);
    // A generic instance of `shared`'s definition over `arguments` that runs `shared`'s C++ body:
    // its layout, invokers, constructors and finaliser, with the parent and every field and
    // parameter type given by `substitute`. Null when a substituted type is missing.
    static Class* CreateSharedInstance(Class* shared, Class* const* arguments, int32_t count, Class* parent,
                                       Class* (*substitute)(Class* type, const Class* shared, Class* const* arguments));
    static void SetDefaultConstructor(Class* klass, Class::ConstructorFunction constructor);
    static void SetTypeInitializer(Class* klass, void (*initializer)());
    static void SetFinalizer(Class* klass, Class::ConstructorFunction finalizer);
    static void AddAttribute(Class* klass, Class* attributeClass, AttributeSet::CreateFunction create);
    static void AddAttribute(Field* field, Class* attributeClass, AttributeSet::CreateFunction create);
    static void AddAttribute(Method* method, Class* attributeClass, AttributeSet::CreateFunction create);

    // "register X before Y" for a member (klass, "." or "::", member) or a parent whose C++ type
    // has no class yet.
    static void ReportUnregisteredType(const std::type_info& type, const Class* klass, const char* member, const char* separator);
    static void ReportUnregisteredParent(const std::type_info& parent, const char* nameSpace, const char* name);

    // Registration faults found so far (reported when found); VerifyMetadata fails when non-zero.
    static void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static int32_t GetErrorCount();

private:
    static Class* CreateLocked(const ClassDesc& desc);
    static void AppendAttribute(AttributeSet*& set, Class* attributeClass, AttributeSet::CreateFunction create);

public:
    static int32_t GetNativeSize(const Class* klass) { return klass->m_NativeSize; }
    static int32_t GetNativeAlignment(const Class* klass) { return klass->m_NativeAlignment; }
    static bool HasRuntimeLayout(const Class* klass) { return klass->m_RuntimeLayout; }
    static Class::EmplaceFunction GetEmplace(const Class* klass) { return klass->m_Emplace; }
};

// Every class of every image, generic instances and array classes included, in creation order.
int32_t GetAllClassCount();
Class* GetAllClass(int32_t index);
} // namespace Tarnix
