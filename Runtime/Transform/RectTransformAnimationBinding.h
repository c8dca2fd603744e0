#pragma once
// The float properties through which animation drives a rect transform, found by name (keyed
// by the CRC-32 of the name). Writes go through the rect transform's setters: a value equal to
// the stored one sends nothing; a new one updates the rect (notified) and re-applies driven
// properties. Main thread only.

#include <cstdint>

struct TypeRecord;
namespace UI { class RectTransform; }

class RectTransformPropertyBinding
{
public:
    static constexpr int kPropertyCount = 11;

    virtual ~RectTransformPropertyBinding() {}
    // property: an index from BindProperty.
    virtual float GetFloatValue(int property, UI::RectTransform& target) const;
    virtual void SetFloatValue(int property, UI::RectTransform& target, float value) const;
    // "m_AnchoredPosition.x" and the others; -1 when the name is not a bound property.
    virtual int BindProperty(const char* name) const;
    // The value type of a bound property (float).
    virtual const TypeRecord* GetValueType(int property) const;
    const char* GetPropertyName(int property) const;
};

// The one binding of the rect transform type.
const RectTransformPropertyBinding& GetRectTransformPropertyBinding();
