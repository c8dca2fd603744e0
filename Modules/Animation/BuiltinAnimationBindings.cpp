/*
 * Two stateless adapters forward curve reads and writes to the property rules of the runtime
 * classes and are registered in the binding cache. BindValue resolves a binding once into a
 * BoundCurve; the get and set calls then work from that curve alone, casting its target object
 * back to the concrete type without a check. A curve must therefore be used with the adapter that
 * bound it.
 */
#include "Modules/Animation/BuiltinAnimationBindings.h"

#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/MonoBehaviourAnimationBinding.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstdint>
#include <cstring>

namespace
{
// The rules take no property argument, so the target object is all a bound curve has to carry. The
// values are floats, which leaves the object reference accessors with nothing to do.
class BehaviourEnabledBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override { return m_Rules.GetFloatValue(Target(bound)); }
    void SetFloatValue(const BoundCurve& bound, float value) const override { m_Rules.SetFloatValue(Target(bound), value); }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding&) const override { return m_Rules.BindsAttribute(attribute, isPPtrCurve); }
    const TypeRecord* BindValue(Object& target, const GenericBinding&, BoundCurve& bound) const override
    {
        bound.targetObject = &target;
        return m_Rules.GetValueType();
    }

private:
    static Trelm::Component& Target(const BoundCurve& bound) { return *static_cast<Trelm::Component*>(bound.targetObject); }

    MonoBehaviourPropertyBinding m_Rules;
};

// The property index travels in the bound target's address field.
class RectTransformBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override { return Rules().GetFloatValue(Property(bound), Target(bound)); }
    void SetFloatValue(const BoundCurve& bound, float value) const override { Rules().SetFloatValue(Property(bound), Target(bound), value); }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding&) const override
    {
        // Object reference curves are refused before the name is looked up; a negative index means
        // the name is no known property.
        return !isPPtrCurve && Rules().BindProperty(attribute) >= 0;
    }
    // The binding holds a CRC of the property name, so the index is recovered by hashing each
    // known name until one matches. Without a match the result is null and bound is left
    // untouched.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        for (int property = 0; property < RectTransformPropertyBinding::kPropertyCount; ++property)
        {
            const char* name = Rules().GetPropertyName(property);
            if (CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, std::strlen(name))) == binding.attribute)
            {
                // Property 3 is stored as address 3, and Property() casts it back to 3. The
                // pointer is only a number here and must not be dereferenced.
                bound.targetPtr = reinterpret_cast<void*>(intptr_t(property));
                bound.targetObject = &target;
                return Rules().GetValueType(property);
            }
        }
        return nullptr;
    }

private:
    static const RectTransformPropertyBinding& Rules() { return GetRectTransformPropertyBinding(); }
    static int Property(const BoundCurve& bound) { return int(reinterpret_cast<intptr_t>(bound.targetPtr)); }
    static UI::RectTransform& Target(const BoundCurve& bound) { return *static_cast<UI::RectTransform*>(bound.targetObject); }
};

BehaviourEnabledBinding s_BehaviourEnabled;
RectTransformBinding s_RectTransform;
} // namespace

// The cache is handed the addresses of the two static adapters, which live until the program ends.
void RegisterBuiltinAnimationBindings(GenericAnimationBindingCache& cache)
{
    cache.RegisterIAnimationBinding(MonoBehaviour::GetTypeStatic(), MonoBehaviourPropertyBinding::kBindingKind, &s_BehaviourEnabled);
    cache.RegisterIAnimationBinding(UI::RectTransform::GetTypeStatic(), 28, &s_RectTransform);
}
