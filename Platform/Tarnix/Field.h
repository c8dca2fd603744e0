#pragma once
// Field: one declared field of a class, in declaration order.
#include <cstdint>

namespace Tarnix
{
class AttributeSet;
class Class;
struct TypeRef;

class Field
{
public:
    const char* GetName() const { return m_Name; }
    const TypeRef* GetType() const { return m_Type; }
    Class* GetParent() const { return m_Parent; }
    uint16_t GetFlags() const { return m_Flags; } // FieldAttributes
    bool IsStatic() const;
    // Byte offset from the start of the object, header included (value types: of the boxed
    // value). Static fields have no offset (-1): their storage is GetStaticAddress().
    int32_t GetOffset() const { return m_Offset; }
    void* GetStaticAddress() const { return m_StaticAddress; }
    // Size of the C++ member the field was registered from.
    int32_t GetNativeSize() const { return m_NativeSize; }
    int32_t GetNativeAlignment() const { return m_NativeAlignment; }
    const AttributeSet* GetAttributes() const { return m_Attributes; }
    bool HasAttribute(const Class* attributeClass) const;

private:
    friend class ClassFactory;
    const char* m_Name = "";
    Class* m_Parent = nullptr;
    const TypeRef* m_Type = nullptr;
    int32_t m_Offset = -1;
    int32_t m_NativeSize = 0;
    int32_t m_NativeAlignment = 1;
    void* m_StaticAddress = nullptr;
    AttributeSet* m_Attributes = nullptr;
    uint16_t m_Flags = 0;
};
} // namespace Tarnix
