#pragma once
// Method: one declared method of a class with its signature, in declaration order.
#include "Platform/Tarnix/MetaAllocator.h"

#include <cstdint>
#include <vector>

namespace Tarnix
{
class AttributeSet;
class Class;
struct TypeRef;

class Method
{
public:
    const char* GetName() const { return m_Name; }
    Class* GetClass() const { return m_Class; }
    uint16_t GetFlags() const { return m_Flags; } // MethodAttributes
    bool IsStatic() const;
    bool IsInstance() const { return !IsStatic(); }
    const TypeRef* GetReturnType() const { return m_ReturnType; }
    int32_t GetParameterCount() const { return static_cast<int32_t>(m_Parameters.size()); }
    const TypeRef* GetParameterType(int32_t index) const { return m_Parameters[index]; }
    const AttributeSet* GetAttributes() const { return m_Attributes; }
    bool HasAttribute(const Class* attributeClass) const;

private:
    friend class ClassFactory;
    const char* m_Name = "";
    Class* m_Class = nullptr;
    const TypeRef* m_ReturnType = nullptr;
    std::vector<const TypeRef*, MetaAllocator<const TypeRef*>> m_Parameters;
    AttributeSet* m_Attributes = nullptr;
    uint16_t m_Flags = 0;
};
} // namespace Tarnix
