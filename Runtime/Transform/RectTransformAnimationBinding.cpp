/*
 * Maps animated float channels onto a rect transform through a constant table of names, getters
 * and setters. BindProperty turns a name into a table index by comparing CRC-32 keys, and the
 * other calls take that index back. A write replaces one component of a stored vector and passes
 * the whole vector to the rect transform's setter. When the setter reports a change and the target
 * still exists, the driven properties are re-applied.
 */
#include "Runtime/Transform/RectTransformAnimationBinding.h"

#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

using UI::RectTransform;

namespace
{
    typedef float (*Getter)(RectTransform& target);
    // True when the setter changed the value.
    typedef bool (*Setter)(RectTransform& target, float value);

    struct FloatProperty
    {
        const char* name;
        Getter get;
        Setter set;
    };

    bool SetZ(RectTransform& t, float v)
    {
        // Its awake re-applies the driven properties itself.
        t.SetLocalPositionZ(v);
        // False even when z changed: SetFloatValue then skips its own re-apply, so one write gives
        // one re-apply.
        return false;
    }

    // The row number is the index BindProperty hands out, so moving a row changes what a stored
    // index means. Fewer rows than kPropertyCount would leave null names and function pointers at
    // the end. The anchored-position rows read the other component through the guarded getter; the
    // raw one could write back a value from before a pending move.
    const FloatProperty kProperties[RectTransformPropertyBinding::kPropertyCount] = {
        { "m_LocalPosition.z", [](RectTransform& t) { return t.GetLocalPositionZ(); }, &SetZ },
        { "m_AnchoredPosition.x", [](RectTransform& t) { return t.GetAnchoredPositionGuarded().x; },
            [](RectTransform& t, float v) { return t.SetAnchoredPosition(Vector2f(v, t.GetAnchoredPositionGuarded().y)); } },
        { "m_AnchoredPosition.y", [](RectTransform& t) { return t.GetAnchoredPositionGuarded().y; },
            [](RectTransform& t, float v) { return t.SetAnchoredPosition(Vector2f(t.GetAnchoredPositionGuarded().x, v)); } },
        { "m_AnchorMin.x", [](RectTransform& t) { return t.GetAnchorMin().x; }, [](RectTransform& t, float v) { return t.SetAnchorMin(Vector2f(v, t.GetAnchorMin().y)); } },
        { "m_AnchorMin.y", [](RectTransform& t) { return t.GetAnchorMin().y; }, [](RectTransform& t, float v) { return t.SetAnchorMin(Vector2f(t.GetAnchorMin().x, v)); } },
        { "m_AnchorMax.x", [](RectTransform& t) { return t.GetAnchorMax().x; }, [](RectTransform& t, float v) { return t.SetAnchorMax(Vector2f(v, t.GetAnchorMax().y)); } },
        { "m_AnchorMax.y", [](RectTransform& t) { return t.GetAnchorMax().y; }, [](RectTransform& t, float v) { return t.SetAnchorMax(Vector2f(t.GetAnchorMax().x, v)); } },
        { "m_SizeDelta.x", [](RectTransform& t) { return t.GetSizeDelta().x; }, [](RectTransform& t, float v) { return t.SetSizeDelta(Vector2f(v, t.GetSizeDelta().y)); } },
        { "m_SizeDelta.y", [](RectTransform& t) { return t.GetSizeDelta().y; }, [](RectTransform& t, float v) { return t.SetSizeDelta(Vector2f(t.GetSizeDelta().x, v)); } },
        { "m_Pivot.x", [](RectTransform& t) { return t.GetPivot().x; }, [](RectTransform& t, float v) { return t.SetPivot(Vector2f(v, t.GetPivot().y)); } },
        { "m_Pivot.y", [](RectTransform& t) { return t.GetPivot().y; }, [](RectTransform& t, float v) { return t.SetPivot(Vector2f(t.GetPivot().x, v)); } },
    };

    // Hashes the characters without the terminating zero; name must not be null, because strlen
    // reads it.
    uint32_t NameKey(const char* name) { return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, std::strlen(name))); }

    // Also turns away the -1 that BindProperty returns for an unknown name.
    bool IsProperty(int property) { return property >= 0 && property < RectTransformPropertyBinding::kPropertyCount; }

    const RectTransformPropertyBinding s_Binding{};
}

float RectTransformPropertyBinding::GetFloatValue(int property, RectTransform& target) const
{
    return IsProperty(property) ? kProperties[property].get(target) : 0.0f;
}

void RectTransformPropertyBinding::SetFloatValue(int property, RectTransform& target, float value) const
{
    if (!IsProperty(property))
        return;
    // The setter's notifications may destroy the target.
    const int32_t instanceID = target.GetInstanceID();
    // The lookup must follow the setter, and the id was read before it because target may be gone
    // afterwards.
    if (kProperties[property].set(target, value) && Object::StillExists(instanceID, &target))
        target.SendReapplyDrivenProperties();
}

int RectTransformPropertyBinding::BindProperty(const char* name) const
{
    const uint32_t key = NameKey(name);
    for (int i = 0; i < kPropertyCount; ++i)
    {
        // Only the keys are compared, so a new row needs a name whose CRC-32 differs from those
        // above it; the first match wins.
        if (NameKey(kProperties[i].name) == key)
            return i;
    }
    return -1;
}

const TypeRecord* RectTransformPropertyBinding::GetValueType(int property) const
{
    return IsProperty(property) ? &NonObjectTypes::Float : nullptr;
}

const char* RectTransformPropertyBinding::GetPropertyName(int property) const
{
    // An index out of range gives an empty string, not null.
    return IsProperty(property) ? kProperties[property].name : "";
}

const RectTransformPropertyBinding& GetRectTransformPropertyBinding()
{
    return s_Binding;
}
