/*
 * Does the box arithmetic on a stored centre and half size, computing size, min and max afresh at
 * each call. SetMin, SetMax and both GrowToInclude overloads end in SetMinMax, which rewrites both
 * fields together. RegisterBounds publishes these functions to scripts under their script names.
 */
#include "Scripts/Engine/Core/Bounds.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
Bounds Bounds::FromCenterAndSize(Vector3 center, Vector3 size) { return {center, size * 0.5f}; }

Vector3 Bounds::GetSize() const { return extents * 2.0f; }
void Bounds::SetSize(Vector3 value) { extents = value * 0.5f; }
Vector3 Bounds::GetMin() const { return center - extents; }
Vector3 Bounds::GetMax() const { return center + extents; }
// The opposite face is read before SetMinMax writes anything, so it stays in place: with min 0 and
// max 4 on an axis, SetMin to 2 gives extents 1 and centre 3.
void Bounds::SetMin(Vector3 value) { SetMinMax(value, GetMax()); }
void Bounds::SetMax(Vector3 value) { SetMinMax(GetMin(), value); }

void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    extents = (max - min) * 0.5f;
    // Uses the extents just computed, so this line must come second. Min 2 and max 6 give extents
    // 2, then centre 4.
    center = min + extents;
}

void Bounds::GrowToInclude(Vector3 point) { SetMinMax(Vector3::Min(GetMin(), point), Vector3::Max(GetMax(), point)); }

// Two opposite corners are enough because Min and Max work per component. The argument is a copy,
// so it does not change while this box grows, even when a box is grown by itself.
void Bounds::GrowToInclude(Bounds bounds)
{
    GrowToInclude(bounds.center - bounds.extents);
    GrowToInclude(bounds.center + bounds.extents);
}

bool Bounds::Equals(const Bounds& other) const { return center.Equals(other.center) && extents.Equals(other.extents); }

bool Bounds::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t Bounds::GetHashCode() const { return CombineHashes(center.GetHashCode(), extents.GetHashCode()); }

Tarnix::String* Bounds::ToString() const
{
    return InvariantText::Format("center {0}, extents {1}", {center.ToString(), extents.ToString()});
}

bool operator==(Bounds a, Bounds b) { return a.center == b.center && a.extents == b.extents; }

void RegisterBounds(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Overloaded functions go through Member or Static, which name the one signature meant. Of the
    // two Equals, the one taking an object is the override.
    ClassBuilder<Bounds>(coreModule, "TrelmEngine", "Bounds", kValueType)
        .Field("center", &Bounds::center)
        .Field("extents", &Bounds::extents)
        .Method("get_center", &Bounds::GetCenter)
        .Method("set_center", &Bounds::SetCenter)
        .Method("get_extents", &Bounds::GetExtents)
        .Method("get_size", &Bounds::GetSize)
        .Method("set_size", &Bounds::SetSize)
        .Method("get_min", &Bounds::GetMin)
        .Method("set_min", &Bounds::SetMin)
        .Method("get_max", &Bounds::GetMax)
        .Method("set_max", &Bounds::SetMax)
        .Method("SetMinMax", &Bounds::SetMinMax)
        .Method("GrowToInclude", Member<Bounds, void(Vector3)>(&Bounds::GrowToInclude))
        .Method("GrowToInclude", Member<Bounds, void(Bounds)>(&Bounds::GrowToInclude))
        .Method("op_Equality", Static<bool(Bounds, Bounds)>(&operator==))
        .Method("op_Inequality", Static<bool(Bounds, Bounds)>(&operator!=))
        .Method("Equals", Member<Bounds, bool(Tarnix::Object*) const>(&Bounds::Equals), kOverride)
        .Method("Equals", Member<Bounds, bool(const Bounds&) const>(&Bounds::Equals))
        .Method("GetHashCode", &Bounds::GetHashCode, kOverride)
        .Method("ToString", &Bounds::ToString, kOverride);
}
} // namespace TrelmEngine
