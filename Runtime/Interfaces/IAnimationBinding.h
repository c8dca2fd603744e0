#pragma once
// IAnimationBinding: a property that animation curves drive through code instead of a plain
// field (a behaviour's enabled flag, a rect transform's anchors). Classes below the animation
// module implement it; the module's binding cache keeps one per custom-type index (below 41)
// and calls it for every curve bound to that index. Main thread only.
//
// BoundCurve is where one bound curve writes: the samplers keep an array of them per animated
// object and hand each record back to the binding that filled it.

#include <cstdint>

class IAnimationBinding;
class Object;
struct GenericBinding;
struct TypeRecord;

struct BoundCurve
{
    // The field written, or what the binding keeps there instead (a material or property index).
    void* targetPtr = nullptr;
    IAnimationBinding* customBinding = nullptr;
    // The engine object that owns targetPtr.
    Object* targetObject = nullptr;
    // 0 unbound; 1-16 the built-in kinds; a custom binding's own custom-type index.
    int32_t bindType = 0;
    // Noticed when the target is destroyed between frames.
    int32_t targetInstanceID = 0;
};

// Two records a line: a sampler reads its object's array every frame.
static_assert(sizeof(BoundCurve) == 32, "a bound curve is 32 bytes");

class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    // Object-reference curves: the instance ID of the referenced object.
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // Whether this binding drives attribute; when it does the caller sets binding's custom type.
    virtual bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const = 0;
    // Fills bound (address, target) for target; the value type, or null when target has no such
    // property.
    virtual const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    // Names for authoring tools; nothing at run time.
    virtual const char* GetSerializedPropertyPath(const GenericBinding&) const { return ""; }
    virtual const char* GetCurveAttribute(const GenericBinding&) const { return ""; }

protected:
    ~IAnimationBinding() = default;
};
