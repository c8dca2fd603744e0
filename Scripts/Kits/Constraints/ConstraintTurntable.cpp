/*
 * Adds a fixed turn about the local Y axis at each update of the base class's loop, which OnEnable
 * starts. That start already applies one step, so 89 further frames at the default speed make 90
 * degrees.
 */
#include "Scripts/Kits/Constraints/ConstraintTurntable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/Transform.h"

namespace Constraints
{
namespace TE = TrelmEngine;

void ConstraintTurntable::Ctor()
{
    m_DegreesPerUpdate = 1.0f;
}

void ConstraintTurntable::OnEnable()
{
    ConstraintBase::OnEnable();
    // The loop's first step ran inside; it may have destroyed us.
    if (!IsLive())
        return;
    // Runs at every enabling in play mode, so enabling again adds another random turn to the
    // rotation reached so far. A random value of 0.25 adds 90 degrees.
    if (TE::Application::GetIsPlaying() && m_RandomStartAngle)
        OwnTransform()->Rotate(0.0f, TE::Random::GetValue() * 360.0f, 0.0f);
}

void ConstraintTurntable::ApplyConstraint()
{
    OwnTransform()->Rotate(0.0f, m_DegreesPerUpdate, 0.0f);
}

void RegisterConstraintTurntable(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint16_t kOverride = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<ConstraintTurntable>(game, "", "ConstraintTurntable")
        .Field("degreesPerUpdate", &ConstraintTurntable::m_DegreesPerUpdate)
        .Field("randomStartAngle", &ConstraintTurntable::m_RandomStartAngle)
        .Constructor<&ConstraintTurntable::Ctor>()
        .Method("OnEnable", &ConstraintTurntable::OnEnable, kOverride)
        .Method("ApplyConstraint", &ConstraintTurntable::ApplyConstraint, kOverride);
}
} // namespace Constraints
