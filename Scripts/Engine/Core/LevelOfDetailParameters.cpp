/*
 * Gives LevelOfDetailParameters value equality and a matching hash, and registers both with the
 * script runtime. Equals and GetHashCode cover the same seven numbers, so a new field has to enter
 * both as well as the registration.
 */
#include "Scripts/Engine/Core/LevelOfDetailParameters.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cmath>

namespace TrelmEngine::Rendering
{
namespace
{
// The class library's float equality: NaN equals NaN.
bool SameFloat(float a, float b)
{
    // Plain == is false for two NaNs, hence the second test; it also takes 0 and -0 as equal.
    return a == b || (std::isnan(a) && std::isnan(b));
}

int32_t Times397(int32_t value)
{
    // Multiplies unsigned because signed overflow is undefined, while this wraps: 10000000 * 397 =
    // 3970000000 comes back as -324967296.
    return static_cast<int32_t>(static_cast<uint32_t>(value) * 397u);
}
} // namespace

bool LevelOfDetailParameters::Equals(const LevelOfDetailParameters& other) const
{
    // The position is compared with plain ==, so a NaN coordinate makes two values unequal, unlike
    // a NaN in fieldOfView or orthoSize.
    return isOrthographic == other.isOrthographic && cameraPosition.x == other.cameraPosition.x && cameraPosition.y == other.cameraPosition.y &&
           cameraPosition.z == other.cameraPosition.z && SameFloat(fieldOfView, other.fieldOfView) && SameFloat(orthoSize, other.orthoSize) &&
           cameraPixelHeight == other.cameraPixelHeight;
}

bool LevelOfDetailParameters::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t LevelOfDetailParameters::GetHashCode() const
{
    // Multiplying before each XOR makes the order count, so exchanging two fields' values normally
    // changes the hash.
    int32_t hash = Times397(isOrthographic) ^ cameraPosition.GetHashCode();
    hash = Times397(hash) ^ HashOfFloat(fieldOfView);
    hash = Times397(hash) ^ HashOfFloat(orthoSize);
    return Times397(hash) ^ cameraPixelHeight;
}

void RegisterLevelOfDetailParameters(Tarnix::Image* core)
{
    using namespace RegistrationHelpers;
    typedef LevelOfDetailParameters L;
    // Only the Equals that takes an object overrides the base method; the typed one is an ordinary
    // overload.
    Tarnix::ClassBuilder<L>(core, "TrelmEngine.Rendering", "LevelOfDetailParameters", kValueType)
        .Field("isOrthographic", &L::isOrthographic, Tarnix::FieldAttributes::Private)
        .Field("cameraPosition", &L::cameraPosition, Tarnix::FieldAttributes::Private)
        .Field("fieldOfView", &L::fieldOfView, Tarnix::FieldAttributes::Private)
        .Field("orthoSize", &L::orthoSize, Tarnix::FieldAttributes::Private)
        .Field("cameraPixelHeight", &L::cameraPixelHeight, Tarnix::FieldAttributes::Private)
        .Method("Equals", Member<L, bool(Tarnix::Object*) const>(&L::Equals), kOverride)
        .Method("Equals", Member<L, bool(const L&) const>(&L::Equals))
        .Method("GetHashCode", &L::GetHashCode, kOverride);
}
} // namespace TrelmEngine::Rendering
