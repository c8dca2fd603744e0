#pragma once
// Class: the runtime's record of one class, value type, enum, interface, array class or generic
// definition/instance. Records are created by registration (ClassBuilder.h) or lazily (array
// classes, generic instances), live until process exit and are read-only once published,
// except for the lazily filled array class, type object and the engine's user-data slot.
#include "Platform/Tarnix/MetaAllocator.h"
#include "Platform/Tarnix/TypeRef.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tarnix
{
class Field;
class Image;
class Method;
class Object;
class AttributeSet;
class TypeObject;

template<class T>
using MetaVector = std::vector<T, MetaAllocator<T>>;

enum class ClassKind : uint8_t
{
    Reference,
    ValueType, // also the primitives and System.Void
    Enum,
    Interface,
    Array,
    GenericDefinition,
};

class Class
{
public:
    // Installs the C++ vtable of this class's C++ type into zeroed object memory.
    using EmplaceFunction = void (*)(void* memory);
    using ConstructorFunction = void (*)(Object* object);

    const char* GetName() const { return m_Name; }
    const char* GetNamespace() const { return m_Namespace; }
    // "Namespace.Outer/Inner", "System.Int32[]", "System.Collections.Generic.List`1<System.Int32>".
    const char* GetFullName() const { return m_FullName; }
    Image* GetImage() const { return m_Image; }
    Class* GetParent() const { return m_Parent; }
    Class* GetDeclaringClass() const { return m_DeclaringClass; }
    // Array classes: the element class; enums: the underlying integer class; else null.
    Class* GetElementClass() const { return m_ElementClass; }
    // Enums: the underlying integer class; every other class is its own.
    const Class* GetUnderlyingClass() const { return m_Kind == ClassKind::Enum ? m_ElementClass : this; }
    uint32_t GetFlags() const { return m_Flags; }
    ClassKind GetKind() const { return m_Kind; }

    bool IsValueType() const { return m_Kind == ClassKind::ValueType || m_Kind == ClassKind::Enum; }
    bool IsEnum() const { return m_Kind == ClassKind::Enum; }
    bool IsInterface() const { return m_Kind == ClassKind::Interface; }
    bool IsArray() const { return m_Kind == ClassKind::Array; }
    bool IsAbstract() const;
    bool IsGenericDefinition() const { return m_Kind == ClassKind::GenericDefinition; }
    bool IsGenericInstance() const { return m_GenericDefinition != nullptr; }
    Class* GetGenericDefinition() const { return m_GenericDefinition; }
    const MetaVector<Class*>& GetGenericArguments() const { return m_GenericArguments; }
    int32_t GetGenericArity() const { return m_GenericArity; }

    // Bytes of an instance including the 16-byte header (strings and arrays: their fixed part).
    int32_t GetInstanceSize() const { return m_InstanceSize; }
    // Bytes one value of this class takes in a field or array element: 0 for void, the value's
    // size for value types, 8 for references; -1 for kinds without a size (generic definitions).
    int32_t GetValueSize() const { return m_ValueSize; }
    // Whether instances (for value types: values) hold references the collector must trace.
    bool HasReferences() const { return m_HasReferences; }
    // Byte offset of the field in which each instance records its own class, 0 when the class
    // word (the C++ vtable) answers it. Classes whose one C++ body serves several generic
    // instances have one (SharedGenerics.h).
    int32_t GetClassFieldOffset() const { return m_ClassFieldOffset; }

    const TypeRef* GetType() const { return &m_Type; }
    const TypeRef* GetByRefType() const { return &m_ByRefType; }
    const TypeRef* GetOutType() const { return &m_OutType; }

    // Declared members, in declaration order.
    const MetaVector<Field*>& GetFields() const { return m_Fields; }
    const MetaVector<Method*>& GetMethods() const { return m_Methods; }
    const MetaVector<Class*>& GetInterfaces() const { return m_Interfaces; }
    const MetaVector<Class*>& GetNestedClasses() const { return m_NestedClasses; }
    // Custom attributes; null when the class carries none.
    const AttributeSet* GetAttributes() const { return m_Attributes; }

    // The declared field of that name, else the nearest base class's; null when none.
    Field* FindField(const char* name) const;
    // First declared method of that name (and parameter count unless -1); own methods only.
    Method* FindOwnMethod(const char* name, int parameterCount) const;

    // The class itself or one of its parents; interfaces do not count.
    bool HasParent(const Class* ancestor) const;
    // HasParent, or (with interfaces) the class implements or extends the interface.
    bool IsSubclassOf(const Class* candidate, bool checkInterfaces) const;
    bool Implements(const Class* interfaceClass) const;
    // Whether an object of class `source` may be stored where this class is expected.
    bool IsAssignableFrom(const Class* source) const;
    bool HasAttribute(const Class* attributeClass) const;

    // The one-dimensional array class of this element class, created on first use. `emplace`
    // supplies the C++ array type when the caller has one (typed C++ code always does).
    Class* GetArrayClass(EmplaceFunction emplace = nullptr);

    // A new zeroed instance without running a constructor (for value types: a zeroed box).
    // Null for classes that cannot be instantiated, or when the collector is out of memory.
    Object* NewObject();
    bool HasDefaultConstructor() const { return m_DefaultConstructor != nullptr; }
    // Runs the registered parameterless .ctor on a fresh instance; false when there is none.
    bool RunDefaultConstructor(Object* object) const;

    // Runs the type initialiser (.cctor) unless it ran: once per process; a nested call on the
    // thread that runs it returns at once, other threads wait for it, unless that wait would
    // close a cycle of initialisers waiting for each other: then the thread goes on (logged). A failed initialiser
    // raises TypeInitializationException now and on every later call. Invoke calls this before
    // static methods and constructors; C++ script code calls it before touching statics that
    // the initialiser sets.
    void EnsureInitialized()
    {
        if (m_InitState.load(std::memory_order_acquire) != kInitDone)
            RunTypeInitializer();
    }
    bool HasTypeInitializer() const { return m_TypeInitializer != nullptr; }
    // Finalize of the class or its nearest parent that has one; null when none.
    ConstructorFunction GetFinalizer() const { return m_Finalizer; }

    // The managed System.Type object of this class: one per class, created on first use.
    TypeObject* GetTypeObject();

    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }
    // Byte offset of the user-data slot inside the record, for code that reads it directly.
    static uint32_t GetUserDataOffset();

private:
    friend class ClassFactory;
    Class() = default;
    void RunTypeInitializer();
    bool WaitWouldCloseCycle(uintptr_t self) const;

    static constexpr uint8_t kInitNotRun = 0;
    static constexpr uint8_t kInitRunning = 1;
    static constexpr uint8_t kInitDone = 2;
    static constexpr uint8_t kInitFailed = 3;

    void* m_UserData = nullptr; // owned by the engine (its native type record)
    const char* m_Name = "";
    const char* m_Namespace = "";
    const char* m_FullName = "";
    Image* m_Image = nullptr;
    Class* m_Parent = nullptr;
    Class* m_DeclaringClass = nullptr;
    Class* m_ElementClass = nullptr;
    Class* m_GenericDefinition = nullptr;
    uint32_t m_Flags = 0;
    ClassKind m_Kind = ClassKind::Reference;
    bool m_HasReferences = false;
    int32_t m_GenericArity = 0;
    int32_t m_InstanceSize = 0;
    int32_t m_ValueSize = -1;
    int32_t m_NativeSize = 0;
    int32_t m_NativeAlignment = 8;
    bool m_RuntimeLayout = false;
    int32_t m_ClassFieldOffset = 0;
    int32_t m_Depth = 0;             // number of parents
    Class** m_Supertypes = nullptr;  // root first; m_Supertypes[m_Depth] is the class itself
    TypeRef m_Type;
    TypeRef m_ByRefType;
    TypeRef m_OutType;
    EmplaceFunction m_Emplace = nullptr;
    EmplaceFunction m_ElementArrayEmplace = nullptr; // the C++ array type of this element class
    ConstructorFunction m_DefaultConstructor = nullptr;
    ConstructorFunction m_Finalizer = nullptr;
    void (*m_TypeInitializer)() = nullptr;
    std::atomic<uint8_t> m_InitState{kInitNotRun};
    uintptr_t m_InitThread = 0;      // the thread running the initialiser
    uint32_t m_InitFailureHandle = 0; // strong handle on the initialiser's exception
    AttributeSet* m_Attributes = nullptr;
    MetaVector<Class*> m_GenericArguments;
    MetaVector<Field*> m_Fields;
    MetaVector<Method*> m_Methods;
    MetaVector<Class*> m_Interfaces;
    MetaVector<Class*> m_NestedClasses;
    MetaVector<Class*> m_GenericInstances; // of a generic definition
    std::atomic<Class*> m_ArrayClass{nullptr};
    std::atomic<TypeObject*> m_TypeObject{nullptr}; // kept alive by m_TypeObjectHandle
    uint32_t m_TypeObjectHandle = 0;
};
} // namespace Tarnix
