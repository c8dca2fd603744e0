#pragma once
// GenericPropertyBindingT: the custom animation binding of up to Capacity float-valued
// properties of one class, each known by the CRC-32 of its attribute path, with a getter, a
// setter, the value type the curve animates and whether it is an integer curve. The bound
// curve's address field carries the property's index. Registered with the animation module by
// the class that owns the properties. Main thread.

#include "Runtime/Interfaces/IAnimationBinding.h"

#include <cstddef>
#include <cstdint>

class GenericPropertyBindingBase : public IAnimationBinding
{
public:
    typedef float (*Getter)(Object& target);
    typedef void (*Setter)(Object& target, float value);

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Refuses object-reference curves and paths of no property; stores the path's CRC-32 and
    // the property's integer flag.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;

protected:
    struct Property
    {
        uint32_t pathHash;
        Getter getter;
        Setter setter;
        const TypeRecord* valueType;
        bool isInteger;
    };

    GenericPropertyBindingBase(Property* properties, size_t capacity) : m_Properties(properties), m_Capacity(capacity) {}
    ~GenericPropertyBindingBase() = default;
    // False (a programming error, asserted) when full.
    bool AddPropertyEntry(const char* path, const TypeRecord* valueType, Getter getter, Setter setter, bool isInteger);
    int FindProperty(uint32_t pathHash) const;

private:
    Property* m_Properties;
    size_t m_Capacity;
    size_t m_Count = 0;
};

template<size_t Capacity>
class GenericPropertyBindingT final : public GenericPropertyBindingBase
{
public:
    GenericPropertyBindingT() : GenericPropertyBindingBase(m_Storage, Capacity) {}
    bool AddProperty(const char* path, const TypeRecord* valueType, Getter getter, Setter setter, bool isInteger)
    {
        return AddPropertyEntry(path, valueType, getter, setter, isInteger);
    }

private:
    Property m_Storage[Capacity] = {};
};
