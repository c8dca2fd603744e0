/*
 * Builds the ray's text form and registers the type and its accessors for scripts.
 */
#include "Scripts/Engine/Core/Ray.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
Tarnix::String* Ray::ToString() const
{
    // Prints the stored direction, so a ray from Make shows the normalised vector and not the one
    // passed in.
    return InvariantText::Format("Origin: {0}, Dir: {1}", {m_Origin.ToString(), m_Direction.ToString()});
}

void RegisterRay(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    // Both fields are registered as private; scripts read them through get_origin and
    // get_direction.
    Tarnix::ClassBuilder<Ray>(coreModule, "TrelmEngine", "Ray", kValueType)
        .Field("m_Origin", &Ray::m_Origin, Tarnix::FieldAttributes::Private)
        .Field("m_Direction", &Ray::m_Direction, Tarnix::FieldAttributes::Private)
        .Method("get_origin", &Ray::GetOrigin)
        .Method("get_direction", &Ray::GetDirection)
        .Method("GetPoint", &Ray::GetPoint)
        .Method("ToString", &Ray::ToString, kOverride);
}
} // namespace TrelmEngine
