#pragma once
// Method: one declared method of a class with its signature, in declaration order.
#include "Platform/Tarnix/MetaAllocator.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tarnix
{
class AttributeSet;
class Class;
class MethodInfo;
class Object;
struct TypeRef;

class Method
{
public:
    // Calls the C++ function behind the method: `self` is the target object (reference
    // classes), the address of the value (value types) or unused (static methods); argument i
    // is at arguments[i] in the runtime's convention (Invocation.h). Installed by ClassBuilder.
    using Invoker = Object* (*)(const Method* method, void* self, void* const* arguments);

    const char* GetName() const { return m_Name; }
    Class* GetClass() const { return m_Class; }
    uint16_t GetFlags() const { return m_Flags; } // MethodAttributes
    bool IsStatic() const;
    bool IsInstance() const { return !IsStatic(); }
    // An open generic method (Method<T>): metadata only, never invoked.
    bool IsGenericDefinition() const { return m_GenericDefinition; }
    const TypeRef* GetReturnType() const { return m_ReturnType; }
    int32_t GetParameterCount() const { return static_cast<int32_t>(m_Parameters.size()); }
    const TypeRef* GetParameterType(int32_t index) const { return m_Parameters[index]; }
    const AttributeSet* GetAttributes() const { return m_Attributes; }
    bool HasAttribute(const Class* attributeClass) const;

    // Null for methods without a body (interface and abstract methods).
    Invoker GetInvoker() const { return m_Invoker; }
    // The registered C++ function pointer (member pointers take two words), for the invoker.
    const void* GetFunction() const { return m_Function; }

    // The managed System.Reflection.MethodInfo of this method: one per method, made on first use
    // and kept for the process (MethodInfo.h). Null when the collector is out of memory.
    MethodInfo* GetMethodInfo() const;

private:
    friend class ClassFactory;
    const char* m_Name = "";
    Class* m_Class = nullptr;
    const TypeRef* m_ReturnType = nullptr;
    std::vector<const TypeRef*, MetaAllocator<const TypeRef*>> m_Parameters;
    AttributeSet* m_Attributes = nullptr;
    Invoker m_Invoker = nullptr;
    alignas(void*) unsigned char m_Function[2 * sizeof(void*)] = {};
    uint16_t m_Flags = 0;
    bool m_GenericDefinition = false;
    mutable std::atomic<MethodInfo*> m_Info{nullptr}; // kept alive by m_InfoHandle
    mutable uint32_t m_InfoHandle = 0;
};
} // namespace Tarnix
